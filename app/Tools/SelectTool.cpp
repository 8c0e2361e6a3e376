#include "SelectTool.h"

void SelectTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
