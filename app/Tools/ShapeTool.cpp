/*
 * Turns pointer input into a two-point markup draft and commits it through the canvas. mouseDown
 * sets the anchor and the draft; mouseDragged (in press-drag mode) or mouseMoved (after a first
 * click) moves the far point through follow. mouseUp, a second press or a double click ends in
 * commitFinalEnd, which goes back to waiting when the end lies within the click threshold of the
 * anchor. commitReplacingPoints clears the anchor, the draft and the waiting flag before adding
 * the markup, and typed dimensions finish the shape through the same two methods. Every far point
 * passes through constrained, which applies Shift squaring or the angle lock against the anchor.
 */
#include "ShapeTool.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/AngleConstraint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// Converts 3 view points to page points by dividing by the scale; the floor of 0.0001 keeps a zero
// or negative scale from dividing by zero. At scale 2 the threshold is 1.5 page points, at scale 0
// it is 30000.
double ShapeTool::clickThreshold(double scaleFactor)
{
    return 3 / std::max(scaleFactor, 0.0001);
}

bool ShapeTool::withinClickThreshold(const PagePoint& a, const PagePoint& b) const
{
    const DrawingView* view = canvas()->pdfView();
    // With no view, the threshold falls back to 3 page points.
    const double threshold = view ? clickThreshold(view->scaleFactor()) : 3;
    return distance(a, b) <= threshold;
}

PagePoint ShapeTool::constrained(const PagePoint& point, const PointerEvent& event) const
{
    if (!m_anchor)
        return point;
    const PagePoint& a = *m_anchor;
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    if (isBox()) {
        if (!shift)
            return point;
        // Squares the box on the larger extent and keeps each axis's direction: anchor (0,0) and
        // point (5,-2) give side 5 and corner (5,-5).
        const double side = std::max(std::abs(point.x - a.x), std::abs(point.y - a.y));
        return PagePoint{a.x + (point.x < a.x ? -side : side), a.y + (point.y < a.y ? -side : side)};
    }
    // The angle is constrained only when exactly one of lock and Shift holds, so Shift inverts the
    // lock; when both are equal the point is returned as is.
    if (CanvasController::angleLockIsOn() == shift)
        return point;
    // A point the snapper chose wins over the angle.
    if (canvas()->currentSnapTarget() == point)
        return point;
    return AngleConstraint::constrain(point, a, CanvasController::angleLockStep());
}

void ShapeTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    // A press while waiting for the far end finishes the shape, unless it lands within the
    // threshold of the anchor, in which case the tool keeps waiting.
    if (m_awaitingSecondPoint) {
        if (m_anchor)
            commitFinalEnd(constrained(point, event));
        return;
    }
    const std::optional<int> page = canvas()->currentPageIndex();
    const std::optional<MarkupKind> markupKind = ToolKindInfo::markupKind(m_kind);
    // With no current page, or a tool kind that has no markup kind, nothing starts, so the later
    // events find no draft and do nothing.
    if (!page || !markupKind)
        return;
    Markup draft;
    draft.pageIndex = *page;
    draft.kind = *markupKind;
    // Both points start at the press, so the draft has no size until the pointer moves.
    draft.points = {point, point};
    const auto& transient = canvas()->transientStyle();
    // A transient style is used only when it was set for this same tool kind.
    draft.style = transient && transient->tool == m_kind ? transient->style : ToolDefaults::style(m_kind);
    m_anchor = point;
    m_draft = draft;
}

void ShapeTool::follow(const PagePoint& point, const PointerEvent& event)
{
    if (!m_draft || !m_anchor)
        return;
    // The draft is rebuilt from the anchor on each move, so it always holds exactly two points.
    m_draft->points = {*m_anchor, constrained(point, event)};
    canvas()->refreshChrome();
}

void ShapeTool::mouseDragged(const PagePoint& point, const PointerEvent& event)
{
    // Only in press-drag mode; after a click, mouseMoved does the following.
    if (!m_awaitingSecondPoint)
        follow(point, event);
}

void ShapeTool::mouseMoved(const PagePoint& point, const PointerEvent& event)
{
    if (m_awaitingSecondPoint)
        follow(point, event);
}

void ShapeTool::mouseUp(const PagePoint& point, const PointerEvent& event)
{
    if (!m_draft || !m_anchor)
        return;
    const PagePoint end = constrained(point, event);
    if (m_awaitingSecondPoint) {
        commitFinalEnd(end);
        return;
    }
    // A release near the anchor counts as a click: the tool switches to click, move, click instead
    // of making a tiny shape.
    if (withinClickThreshold(end, *m_anchor)) {
        m_awaitingSecondPoint = true;
        return;
    }
    commitFinalEnd(end);
}

void ShapeTool::doubleClick(const PagePoint& point, const PointerEvent& event)
{
    if (m_awaitingSecondPoint && m_anchor)
        commitFinalEnd(constrained(point, event));
}

void ShapeTool::commitFinalEnd(const PagePoint& end)
{
    if (!m_anchor)
        return;
    // The same check applies to the second click, so a click back on the first point keeps the
    // tool waiting.
    if (withinClickThreshold(end, *m_anchor)) {
        m_awaitingSecondPoint = true;
        return;
    }
    commitReplacingPoints({*m_anchor, end});
}

void ShapeTool::commitReplacingPoints(const QList<PagePoint>& points)
{
    if (!m_draft)
        return;
    Markup markup = *m_draft;
    markup.points = points;
    // The state is cleared before addMarkup, so the tool is already idle when the markup is added;
    // the undo label is "Add " plus the lowercased display name.
    m_draft.reset();
    m_anchor.reset();
    m_awaitingSecondPoint = false;
    CanvasController* canvas = this->canvas();
    canvas->addMarkup(markup, QStringLiteral("Add ") + ToolKindInfo::displayName(m_kind).toLower());
    canvas->refreshChrome();
}

std::optional<TypedDimensionRequest> ShapeTool::typedDimensionRequest() const
{
    if (!m_draft || !m_anchor)
        return std::nullopt;
    return TypedDimensionRequest{*m_anchor, isBox(), m_kind == ToolKind::ellipse};
}

bool ShapeTool::applyTypedDimension(const TypedDimension& dimension)
{
    if (!m_draft || !m_anchor)
        return false;
    const PagePoint anchor = *m_anchor;
    // If the draft has fewer than two points, the anchor serves as the current far point.
    const PagePoint current = m_draft->points.size() >= 2 ? m_draft->points[1] : anchor;
    const int page = CanvasController::sheetIndex(*m_draft);
    if (const auto* length = std::get_if<TypedDimension::Length>(&dimension.value)) {
        if (isBox())
            return false;
        const std::optional<PagePoint> direction = canvas()->typedAimDirection(anchor, current, page);
        if (!direction)
            return false;
        // The end is the anchor plus the length along the aimed direction: anchor (10,10),
        // direction (1,0) and length 50 give (60,10).
        commitFinalEnd(PagePoint{anchor.x + length->value * direction->x, anchor.y + length->value * direction->y});
    } else if (const auto* size = std::get_if<TypedDimension::Size>(&dimension.value)) {
        if (!isBox())
            return false;
        const std::optional<CanvasController::DisplayAxes> axes = canvas()->displayAxes(page);
        if (!axes)
            return false;
        // Each sign keeps the side of the anchor that the drag is on along a display axis: with
        // right (1,0), down (0,1), a drag of (-3,4) and size 20×10, the end is the anchor plus
        // (-20,10).
        const double dx = current.x - anchor.x, dy = current.y - anchor.y;
        const double sx = dx * axes->right.x + dy * axes->right.y < 0 ? -1 : 1;
        const double sy = dx * axes->down.x + dy * axes->down.y < 0 ? -1 : 1;
        commitFinalEnd(PagePoint{anchor.x + axes->right.x * size->width * sx + axes->down.x * size->height * sy,
                                 anchor.y + axes->right.y * size->width * sx + axes->down.y * size->height * sy});
    } else if (const auto* radius = std::get_if<TypedDimension::Radius>(&dimension.value)) {
        if (m_kind != ToolKind::ellipse)
            return false;
        const double r = radius->value;
        // The anchor becomes the centre of a square of side 2r: anchor (50,50) and r 10 give
        // (40,40) to (60,60). A radius of pageDistance(2) or less does nothing.
        if (r > canvas()->pageDistance(2))
            commitReplacingPoints({PagePoint{anchor.x - r, anchor.y - r}, PagePoint{anchor.x + r, anchor.y + r}});
    }
    return false;
}

void ShapeTool::drawOverlay(QPainter& painter)
{
    if (!m_draft)
        return;
    CanvasController* canvas = this->canvas();
    canvas->drawGhost(*m_draft, painter);
    if (m_draft->points.size() < 2 || !m_anchor)
        return;
    const PagePoint far = m_draft->points[1];
    // A far point within 0.01 of the anchor gets no readout.
    if (distance(far, *m_anchor) <= 0.01)
        return;
    const int page = CanvasController::sheetIndex(*m_draft);
    const std::optional<QPointF> at = canvas->overlayPoint(far, page);
    if (!at)
        return;
    const std::optional<QString> text =
        isBox() ? canvas->boxSizeReadout(*m_anchor, far, page) : canvas->dimensionReadout(distance(*m_anchor, far));
    if (text)
        canvas->drawDistanceReadout(*text, *at, painter);
}

void ShapeTool::cancel()
{
    // Clearing all three fields and repainting removes the ghost and leaves the tool ready for a
    // new mouseDown.
    m_draft.reset();
    m_anchor.reset();
    m_awaitingSecondPoint = false;
    canvas()->refreshChrome();
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
[[maybe_unused]] const bool shapeToolRegistered =
    ToolRegistry::registerTool<ShapeTool>({ToolKind::line, ToolKind::arrow, ToolKind::rectangle, ToolKind::ellipse});
} // namespace
