// Pointer event routing: from overlay points to page points for the active tool, and the
// rotation grab's place.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include "ToolLibrary/SavedTool.h"

#include <cmath>

namespace {

// The event with the page point it happened at.
PointerEvent at(const PointerEvent& event, const PagePoint& point)
{
    // Copies the event and gives it the page point, leaving the other fields as they came.
    PointerEvent located = event;
    located.pagePoint = point;
    return located;
}

} // namespace

void CanvasController::mouseDown(const QPointF& point, const PointerEvent& event)
{
    notePointerPage(point, false);
    dismissSnipCaptureOffer();
    // An open text session is committed and the click consumed, so the click neither selects nor
    // reaches the tool.
    if (m_textSession) {
        m_textSession->commit();
        return;
    }
    // Dimension labels are hit-tested only on a single click with the select tool and no format
    // painter. A click on the rotation grab skips them, so the grab wins over a label under it.
    if (m_activeToolKind == ToolKind::select && !m_formatPainter && event.clickCount == 1 && !isOnRotationGrab(point)) {
        for (const DimensionLabelHit& hit : std::as_const(m_dimensionLabelHitRects)) {
            // Each label's hit area is grown by 3 overlay units on every side.
            if (hit.rect.adjusted(-3, -3, 3, 3).contains(point)) {
                const ShapeDimension dimension = hit.dimension;
                // Any open dimension edit is closed before the new one begins, even when it is the
                // same dimension.
                endDimensionEdit();
                beginDimensionEdit(dimension);
                return;
            }
        }
    }
    // Every other click closes a dimension edit before the tool sees it.
    endDimensionEdit();
    const std::optional<PagePoint> page = pagePoint(point);
    if (!page)
        return;
    ToolController* tool = activeTool();
    // A double click goes to the tool with the page point unsnapped, and repaints no feedback.
    if (event.clickCount == 2) {
        tool->doubleClick(*page, at(event, *page));
        return;
    }
    const PointerEvent located = at(event, *page);
    // The tool gets the snapped point as its position, while located keeps the raw page point.
    tool->mouseDown(applyingSnap(*page, located), located);
    repaintPointerFeedback();
}

// Drag, up and move share this path through a member-function pointer: off-page points are
// dropped, the point is snapped, then the feedback is repainted.
void CanvasController::forwardSnapped(const QPointF& point, const PointerEvent& event,
                                      void (ToolController::*handler)(const PagePoint&, const PointerEvent&))
{
    const std::optional<PagePoint> page = pagePoint(point);
    if (!page)
        return;
    const PointerEvent located = at(event, *page);
    (activeTool()->*handler)(applyingSnap(*page, located), located);
    repaintPointerFeedback();
}

void CanvasController::mouseDragged(const QPointF& point, const PointerEvent& event)
{
    if (!m_textSession)
        forwardSnapped(point, event, &ToolController::mouseDragged);
}

void CanvasController::mouseUp(const QPointF& point, const PointerEvent& event)
{
    if (!m_textSession)
        forwardSnapped(point, event, &ToolController::mouseUp);
}

void CanvasController::mouseMoved(const QPointF& point, const PointerEvent& event)
{
    // The pointer's page is noted even while a text session swallows the move.
    notePointerPage(point, true);
    if (!m_textSession)
        forwardSnapped(point, event, &ToolController::mouseMoved);
}

void CanvasController::rightMouseDown(const QPointF& point, const PointerEvent& event)
{
    notePointerPage(point, false);
    if (m_textSession)
        return;
    const std::optional<PagePoint> page = pagePoint(point);
    if (!page)
        return;
    // A right click reaches the tool unsnapped and repaints nothing.
    activeTool()->rightMouseDown(*page, at(event, *page));
}

std::optional<PagePoint> CanvasController::rotationHandlePoint(const QList<Markup>& markups) const
{
    if (markups.isEmpty())
        return std::nullopt;
    for (const Markup& markup : markups) {
        // A selection holding any pinned or text-highlight markup gets no grab.
        if (markup.isPinned() || markup.kind == MarkupKind::textHighlight)
            return std::nullopt;
    }
    // The page comes from the first markup.
    const std::optional<QRectF> rect = overlayRect(SavedTool::combinedBounds(markups), int(markups.first().pageIndex));
    if (!rect)
        return std::nullopt;
    // The grab sits 34 overlay units beyond the bounds, on the side away from the properties bar,
    // at the bounds' horizontal centre.
    const double y = propertiesBarPrefersBelow() ? rect->top() - 34 : rect->bottom() + 34;
    return pagePoint(QPointF(rect->center().x(), y));
}

bool CanvasController::isOnRotationGrab(const QPointF& overlayPoint) const
{
    const QList<Markup> selected = selectedMarkupsOnCurrentSheet();
    if (selected.isEmpty())
        return false;
    const std::optional<PagePoint> grab = rotationHandlePoint(selected);
    if (!grab)
        return false;
    const std::optional<QPointF> centre = this->overlayPoint(*grab, int(selected.first().pageIndex));
    if (!centre)
        return false;
    // A hit is anything within 8 overlay units of the grab's centre.
    return std::hypot(centre->x() - overlayPoint.x(), centre->y() - overlayPoint.y()) <= 8;
}

bool CanvasController::propertiesBarPrefersBelow() const
{
    const std::optional<Markup> markup = selectedMarkup();
    if (!markup || !markup->measurement)
        return false;
    // Only a selected markup whose measurement is not a legend puts the bar below.
    return markup->measurement->type != MeasurementType::legend;
}
