#include "SnipTool.h"

#include "Canvas/CanvasController.h"

void SnipTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}

void SnipTool::cancel()
{
    m_armedEntry.reset();
}
void PolygonSnipTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void SnipCropTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}

void SnipCropTool::cancel()
{
    canvas()->refreshChrome();
}
