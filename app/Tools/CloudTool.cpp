/*
 * Builds revision clouds one corner per click. A press first checks for closing on the first
 * corner, otherwise it adds an angle-constrained corner. Closing by click, double click or finish
 * turns three or more corners into a cloud markup, selects it and starts its note. The overlay
 * previews two corners as a line and three or more as the cloud.
 */
#include "CloudTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"
#include "Canvas/ToolDefaults.h"

#include <algorithm>
#include <cmath>

double CloudTool::closingDistance(double scaleFactor)
{
    // Example: scale 4 gives 2 page points. Scale 0 is treated as 0.0001.
    return 8 / std::max(scaleFactor, 0.0001);
}

void CloudTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    if (m_vertices.size() >= 3) {
        // The pointer as delivered: the angle lock must not carry a closing click away.
        const DrawingView* view = canvas()->pdfView();
        const double reach = view ? closingDistance(view->scaleFactor()) : 8;
        const PagePoint first = m_vertices.first();
        // Inclusive: a press exactly at the reach from the first corner closes the cloud.
        if (std::hypot(point.x - first.x, point.y - first.y) <= reach) {
            finish();
            return;
        }
    }
    place(constrained(point, event));
    canvas()->refreshChrome();
}

void CloudTool::doubleClick(const PagePoint&, const PointerEvent&)
{
    finish();
}

bool CloudTool::applyTypedDimension(const TypedDimension& dimension)
{
    const std::optional<PagePoint> corner = typedCorner(dimension);
    // Without a corner from the typed value it returns false and nothing is added.
    if (!corner)
        return false;
    m_vertices.append(*corner);
    canvas()->refreshChrome();
    return true;
}

void CloudTool::finish()
{
    // Vertices and page are read before reset(), so the markup is built from the state the click
    // ended.
    const QList<PagePoint> vertices = m_vertices;
    const std::optional<int> page = m_pageIndex;
    reset();
    CanvasController* canvas = this->canvas();
    // Fewer than three corners or no page adds nothing, but the chrome is still refreshed.
    if (vertices.size() >= 3 && page) {
        Markup markup;
        markup.pageIndex = *page;
        markup.kind = MarkupKind::cloud;
        markup.points = vertices;
        markup.style = style();
        markup.fontSize = transientFontSize().value_or(ToolDefaults::fontSize(ToolKind::cloud));
        canvas->addMarkup(markup, QStringLiteral("Add cloud"));
        // The note is started after the cloud is added, so it belongs to the new cloud.
        canvas->beginAddCloudNote();
    }
    canvas->refreshChrome();
}

void CloudTool::drawOverlay(QPainter& painter)
{
    const QList<PagePoint> points = previewPoints();
    if (!m_pageIndex || points.size() < 2)
        return;
    Markup preview;
    preview.pageIndex = *m_pageIndex;
    // Two corners preview as a polyline, since a cloud needs three.
    preview.kind = points.size() >= 3 ? MarkupKind::cloud : MarkupKind::polyline;
    preview.points = points;
    preview.style = style();
    drawPreview(preview, painter);
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool cloudToolRegistered = ToolRegistry::registerTool<CloudTool>({ToolKind::cloud});
} // namespace
