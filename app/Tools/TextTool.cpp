#include "TextTool.h"

#include "Canvas/CanvasController.h"
#include "TextEditingSession.h"

void TextTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!page)
        return;
    canvas()->beginTextSession(std::make_unique<TextEditingSession>(canvas(), point, *page));
}
