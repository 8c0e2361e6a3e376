#include "Tools.h"

#include "Canvas/CanvasController.h"

void TextTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void CalloutTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void FreehandTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void PolyTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void TriangleTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void CloudTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void TableTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void FormatPainterTool::mouseDown(const PagePoint&, const PointerEvent&)
{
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
