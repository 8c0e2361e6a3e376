#include "SnipAlignTool.h"

#include "SnipAlignSession.h"

#include "Canvas/CanvasController.h"

void SnipAlignTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}

void SnipAlignTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    cursor = point;
}

void SnipAlignTool::cancel()
{
    cursor.reset();
    snap.reset();
    if (SnipAlignSession* session = canvas()->session<SnipAlignSession>())
        session->pairs = 0;
    canvas()->refreshChrome();
}
