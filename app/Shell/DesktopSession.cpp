/*
 * Passes each of the three answers straight on to the Qt session manager it holds by reference.
 */
#include "DesktopSession.h"

#include <QSessionManager>

bool QtDesktopSession::allowsInteraction()
{
    return m_manager.allowsInteraction();
}

void QtDesktopSession::release()
{
    m_manager.release();
}

void QtDesktopSession::cancel()
{
    m_manager.cancel();
}
