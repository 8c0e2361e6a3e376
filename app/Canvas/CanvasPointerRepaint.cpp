// What a pointer event repaints: only the places of the snap marker and of the tool's
// preview, before and after the event, never the whole overlay with every markup under it.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

namespace {

// The marker's ring has a radius of 7 points, its ticks reach 11 and its halo is 3 wide.
constexpr double snapMarkerReach = 13;

} // namespace

QRectF CanvasController::snapMarkerRect(const PagePoint& at) const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return QRectF();
    const std::optional<QPointF> centre = overlayPoint(at, *page);
    if (!centre)
        return QRectF();
    return QRectF(*centre - QPointF(snapMarkerReach, snapMarkerReach), QSizeF(2, 2) * snapMarkerReach);
}

void CanvasController::repaintPointerFeedback()
{
    if (!m_overlay)
        return;
    QList<QRectF> rects;
    ToolController* tool = activeTool();
    const bool showsSnapMarker = m_currentSnapTarget && tool && tool->wantsLineworkSnapping() && snapsToLinework();
    const QRectF marker = showsSnapMarker ? snapMarkerRect(*m_currentSnapTarget) : QRectF();
    if (marker != m_paintedSnapMarker)
        rects << m_paintedSnapMarker << marker;
    // The preview may change inside the same bounds: its place is always repainted.
    rects << m_paintedPreview << (tool ? tool->previewBounds() : QRectF());
    repaintOverlayRects(rects);
}

void CanvasController::repaintOverlayRects(const QList<QRectF>& rects)
{
    m_lastPointerRepaint.clear();
    if (!m_overlay)
        return;
    const QRect bounds = m_overlay->rect();
    for (const QRectF& rect : rects) {
        if (rect.isEmpty())
            continue;
        // A pixel more on each side for antialiased edges.
        const QRect area = rect.toAlignedRect().adjusted(-1, -1, 1, 1) & bounds;
        if (area.isEmpty())
            continue;
        m_lastPointerRepaint.append(area);
        m_overlay->update(area);
    }
}
