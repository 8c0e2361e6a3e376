/*
 * Builds polylines and polygons from vertices kept in VertexTool's state (m_vertices, m_pageIndex,
 * m_kind). Presses pass a constrained point to place(), and typed lengths append a corner. The
 * overlay previews the vertices as an open line. finish() turns them into one markup on the canvas
 * and then resets the tool.
 */
#include "PolyTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"

void PolyTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    // The point is constrained by the pointer event's modifiers before placing, and the chrome is
    // refreshed so the preview follows the new vertex.
    place(constrained(point, event));
    canvas()->refreshChrome();
}

void PolyTool::doubleClick(const PagePoint&, const PointerEvent&)
{
    finish();
}

bool PolyTool::applyTypedDimension(const TypedDimension& dimension)
{
    const std::optional<PagePoint> corner = typedCorner(dimension);
    if (!corner)
        return false;
    m_vertices.append(*corner);
    canvas()->refreshChrome();
    return true;
}

void PolyTool::finish()
{
    // These are copied before reset() clears the tool, so the markup is built from the copies. The
    // tool is reset even when the figure is dropped.
    const QList<PagePoint> vertices = m_vertices;
    const std::optional<int> page = m_pageIndex;
    const std::optional<MarkupKind> markupKind = ToolKindInfo::markupKind(m_kind);
    reset();
    CanvasController* canvas = this->canvas();
    // A figure is dropped, with no undo step, when it has too few vertices (a polygon with two
    // fails the minimum of three) or lacks a page or a markup kind.
    if (vertices.size() >= minimumVertexCount() && page && markupKind) {
        Markup markup;
        markup.pageIndex = *page;
        markup.kind = *markupKind;
        markup.points = vertices;
        markup.style = style();
        canvas->addMarkup(markup, QStringLiteral("Add ") + ToolKindInfo::displayName(m_kind).toLower());
    }
    canvas->refreshChrome();
}

void PolyTool::drawOverlay(QPainter& painter)
{
    const QList<PagePoint> points = previewPoints();
    // Fewer than two points give no segment to draw.
    if (!m_pageIndex || points.size() < 2)
        return;
    // A polygon in progress shows open; it closes when committed.
    Markup preview;
    preview.pageIndex = *m_pageIndex;
    preview.kind = MarkupKind::polyline;
    preview.points = points;
    preview.style = style();
    drawPreview(preview, painter);
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool polyToolRegistered =
    ToolRegistry::registerTool<PolyTool>({ToolKind::polyline, ToolKind::polygon});
} // namespace
