#include "MeasureTools.h"

#include "Canvas/CanvasController.h"

void MeasureLengthTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void MeasurePathTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void MeasureAreaTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
void CountTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}

void CalibrateLineTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    anchor = point;
    current = point;
}

void CalibrateLineTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    current = point;
}

void CalibrateLineTool::cancel()
{
    anchor.reset();
    current.reset();
    canvas()->refreshChrome();
}
