#include "MoveCopyTool.h"

#include "Canvas/CanvasController.h"

void MoveCopyTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    const auto& session = canvas()->moveCopySession();
    if (session && !session->basePoint)
        canvas()->setMoveCopyBasePoint(point);
}
