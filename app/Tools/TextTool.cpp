#include "TextTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "TextEditingSession.h"

void TextTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!page)
        return;
    canvas()->beginTextSession(std::make_unique<TextEditingSession>(canvas(), point, *page));
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool textToolRegistered = ToolRegistry::registerTool<TextTool>({ToolKind::text});
} // namespace
