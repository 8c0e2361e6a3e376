#include "OverlayTools.h"

#include "Canvas/CanvasController.h"
#include "OverlaySession.h"

void OverlayAlignTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}

void OverlayAlignTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    cursor = point;
}

void OverlayAlignTool::cancel()
{
    if (OverlaySession* session = canvas()->session<OverlaySession>())
        session->clearAlignmentClicks();
    cursor.reset();
    snap.reset();
}

void OverlayRegionTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    m_dragStart = point;
}

void OverlayRegionTool::mouseDragged(const PagePoint&, const PointerEvent&)
{
}

void OverlayRegionTool::cancel()
{
    m_dragStart.reset();
    if (OverlaySession* session = canvas()->session<OverlaySession>()) {
        session->sweepingRegion = false;
        canvas()->refreshChrome();
        canvas()->invalidateCanvasCursor();
    }
}
