/*
 * Triangle tool built on VertexTool: presses, double clicks and typed lengths add corners, and the
 * third corner makes finish commit a triangle markup to the canvas. triangle builds both the
 * committed markup and the three-point preview, taking the style and font size from an armed
 * one-off style or the tool defaults. It also adds the side and angle spec, scaled by the page's
 * calibration when one exists. With only two points, the preview is a plain polyline.
 */
#include "TriangleTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "Canvas/ToolDefaults.h"

#include "Persistence/MarkupCollection.h"

void TriangleTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    // Checked before place, which appends the corner this press adds.
    const bool third = m_vertices.size() >= 2;
    place(constrained(point, event));
    if (third)
        finish();
    canvas()->refreshChrome();
}

void TriangleTool::doubleClick(const PagePoint& point, const PointerEvent& event)
{
    if (m_vertices.size() <= 2)
        mouseDown(point, event);
}

bool TriangleTool::applyTypedDimension(const TypedDimension& dimension)
{
    const std::optional<PagePoint> corner = typedCorner(dimension);
    if (!corner)
        return false;
    m_vertices.append(*corner);
    // The third corner commits at once; false closes the typed entry.
    if (m_vertices.size() >= 3) {
        finish();
        return false;
    }
    canvas()->refreshChrome();
    return true;
}

Markup TriangleTool::triangle(const QList<PagePoint>& corners, int pageIndex) const
{
    Markup markup;
    markup.pageIndex = pageIndex;
    markup.kind = MarkupKind::triangle;
    // Only the first three points are used, whatever the list holds.
    markup.points = corners.mid(0, 3);
    markup.style = style();
    markup.fontSize = transientFontSize().value_or(ToolDefaults::fontSize(ToolKind::triangle));
    // Without page sides the markup gets no side and angle spec.
    if (const auto sides = markup.trianglePageSides()) {
        std::optional<double> mmPerPoint;
        // Only a calibrated page passes millimetres per point; otherwise none is passed.
        if (const std::optional<PageCalibration> calibration = canvas()->collection().calibration(pageIndex))
            mmPerPoint = calibration->mmPerPoint;
        markup.triangle = Markup::triangleInitialSpec(*sides, mmPerPoint);
    }
    return markup;
}

void TriangleTool::finish()
{
    // Copied first because reset clears the corners and the page.
    const QList<PagePoint> vertices = m_vertices;
    const std::optional<int> page = m_pageIndex;
    reset();
    CanvasController* canvas = this->canvas();
    // With fewer than three corners or no page, nothing is added, but the chrome is still
    // refreshed.
    if (vertices.size() >= 3 && page)
        canvas->addMarkup(triangle(vertices, *page), QStringLiteral("Add triangle"));
    canvas->refreshChrome();
}

void TriangleTool::drawOverlay(QPainter& painter)
{
    const QList<PagePoint> points = previewPoints();
    // A single corner with no hover point draws nothing.
    if (!m_pageIndex || points.size() < 2)
        return;
    Markup preview;
    if (points.size() >= 3) {
        preview = triangle(points, *m_pageIndex);
    } else {
        preview.pageIndex = *m_pageIndex;
        preview.kind = MarkupKind::polyline;
        preview.points = points;
        preview.style = style();
    }
    drawPreview(preview, painter);
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool triangleToolRegistered = ToolRegistry::registerTool<TriangleTool>({ToolKind::triangle});
} // namespace
