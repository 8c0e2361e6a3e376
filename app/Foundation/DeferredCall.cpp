/*
 * Queues one run of the function on a zero-delay timer tied to this object, however often
 * schedule() was called.
 */
#include "DeferredCall.h"

#include <QTimer>

DeferredCall::DeferredCall(std::function<void()> function, QObject* owner)
    : QObject(owner), m_function(std::move(function))
{
}

void DeferredCall::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call so the function can schedule a further run for the following
        // turn.
        m_scheduled = false;
        m_function();
    });
}
