#include "TextHighlightTool.h"

void TextHighlightTool::mouseDown(const PagePoint&, const PointerEvent&)
{
}
