#include "OverlaySession.h"

#include "Canvas/CanvasController.h"

void OverlaySession::clearAlignmentClicks()
{
    if (alignment)
        alignment->pairs = 0;
    if (m_canvas)
        m_canvas->refreshChrome();
}

void OverlaySession::cancelAlignment()
{
    alignment.reset();
    if (m_canvas) {
        m_canvas->refreshChrome();
        m_canvas->invalidateCanvasCursor();
    }
}
