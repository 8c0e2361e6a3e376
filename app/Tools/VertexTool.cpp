/*
 * Shared corner-by-corner machinery for figure tools. place takes the page with the first corner
 * and appends corners. mouseMoved keeps m_hover as the constrained pointer; previewPoints appends
 * it for the rubber band, and drawPreview measures it for the distance readout. typedCorner turns
 * a typed length into the next corner, aimed through the canvas. reset clears corners, hover and
 * page together.
 */
#include "VertexTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/AngleConstraint.h"

#include <cmath>

PagePoint VertexTool::constrained(const PagePoint& point, const PointerEvent& event) const
{
    if (m_vertices.isEmpty())
        return point;
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    // The lock applies when exactly one of angle lock and Shift is on: lock on without Shift, or
    // lock off with Shift. A point equal to the current snap target is left where the snapper put
    // it.
    if (CanvasController::angleLockIsOn() == shift || canvas()->currentSnapTarget() == point)
        return point;
    return AngleConstraint::constrain(point, m_vertices.last(), CanvasController::angleLockStep());
}

void VertexTool::place(const PagePoint& corner)
{
    if (m_vertices.isEmpty())
        m_pageIndex = canvas()->currentPageIndex();
    m_vertices.append(corner);
    // Cleared so no stale rubber band end shows until the next move.
    m_hover.reset();
}

void VertexTool::mouseMoved(const PagePoint& point, const PointerEvent& event)
{
    // Before the first corner, moves draw no rubber band.
    if (m_vertices.isEmpty())
        return;
    m_hover = constrained(point, event);
    canvas()->refreshChrome();
}

std::optional<TypedDimensionRequest> VertexTool::typedDimensionRequest() const
{
    if (m_vertices.isEmpty())
        return std::nullopt;
    return TypedDimensionRequest{m_vertices.last(), false, false};
}

std::optional<PagePoint> VertexTool::typedCorner(const TypedDimension& dimension) const
{
    const auto* length = std::get_if<TypedDimension::Length>(&dimension.value);
    if (!length || m_vertices.isEmpty() || !m_pageIndex)
        return std::nullopt;
    const PagePoint last = m_vertices.last();
    // From last at (10, 20), a length of 50 and a direction of (0.6, 0.8) give (40, 60).
    const std::optional<PagePoint> direction = canvas()->typedAimDirection(last, m_hover, *m_pageIndex);
    if (!direction)
        return std::nullopt;
    return PagePoint{last.x + length->value * direction->x, last.y + length->value * direction->y};
}

MarkupStyle VertexTool::style() const
{
    const auto& transient = canvas()->transientStyle();
    // The one-off style counts only when it was armed for this tool's kind.
    return transient && transient->tool == m_kind ? transient->style : ToolDefaults::style(m_kind);
}

std::optional<double> VertexTool::transientFontSize() const
{
    const auto& transient = canvas()->transientStyle();
    // None for any other kind, so the caller falls back to the defaults.
    if (transient && transient->tool == m_kind)
        return transient->fontSize;
    return std::nullopt;
}

void VertexTool::reset()
{
    m_vertices.clear();
    m_hover.reset();
    m_pageIndex.reset();
}

void VertexTool::cancel()
{
    reset();
    // Refreshes so the preview disappears.
    canvas()->refreshChrome();
}

QList<PagePoint> VertexTool::previewPoints() const
{
    QList<PagePoint> points = m_vertices;
    if (m_hover)
        points.append(*m_hover);
    return points;
}

void VertexTool::drawPreview(const Markup& preview, QPainter& painter) const
{
    CanvasController* canvas = this->canvas();
    canvas->drawGhost(preview, painter);
    // The length readout needs a hover point, a corner and a page.
    if (!m_hover || m_vertices.isEmpty() || !m_pageIndex)
        return;
    const PagePoint last = m_vertices.last();
    // The length from the last corner to the hover point, in page units.
    const std::optional<QString> text = canvas->dimensionReadout(std::hypot(m_hover->x - last.x, m_hover->y - last.y));
    const std::optional<QPointF> at = canvas->overlayPoint(*m_hover, *m_pageIndex);
    if (text && at)
        canvas->drawDistanceReadout(*text, *at, painter);
}
