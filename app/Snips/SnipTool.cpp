#include "SnipTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"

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

// Enters the tools in the tool registry as the library loads; the canvas makes them from there.
namespace {
[[maybe_unused]] const bool snipToolRegistered = ToolRegistry::registerTool<SnipTool>({ToolKind::snip});
[[maybe_unused]] const bool polygonSnipToolRegistered =
    ToolRegistry::registerTool<PolygonSnipTool>({ToolKind::snipPolygon});
// The pane arms the snip tool with a remembered snip only once a snip can be placed.
[[maybe_unused]] const bool snipPlacingRegistered = [] {
    if constexpr (SnipTool::placesSnips) {
        CanvasController::placeSnip() = [](CanvasController& canvas, const SnipClipboard::Entry& entry) {
            if (auto* snip = dynamic_cast<SnipTool*>(canvas.tool(ToolKind::snip)))
                snip->armPaste(entry);
        };
    }
    return true;
}();
} // namespace
