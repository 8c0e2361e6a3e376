#include "Tools.h"

#include "Canvas/CanvasController.h"

void FormatPainterTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    canvas()->paintFormat(point);
}

bool FormatPainterTool::hasWorkInProgress() const
{
    return canvas()->formatPainter().has_value();
}

void FormatPainterTool::cancel()
{
    canvas()->endFormatPainter();
}

void StampTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    anchor = point;
    current = point;
}

void StampTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    current = point;
}

void StampTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    hover = point;
}

void StampTool::cancel()
{
    hover.reset();
    anchor.reset();
    current.reset();
    canvas()->disarmStamp();
    canvas()->refreshChrome();
}
