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
} // namespace
