/*
 * Translates points between a sheet's page space, the sheet view's viewport and the overlay, and
 * decides which sheet the pane works on. Both views are read through references to the pane's own
 * guarded pointers, so each call sees their present state and returns nullopt or an empty list
 * once either is gone. In continuous display the page last noted under the pointer by
 * noteSheetUnder is preferred; otherwise the view's current page is used. Page points reach the
 * overlay through the view's page-to-viewport mapping, then a viewport-to-overlay mapping.
 */
#include "PaneCoordinates.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include <algorithm>

PaneCoordinates::PaneCoordinates(const QPointer<DrawingView>& view, const QPointer<MarkupOverlayView>& overlay)
    : m_view(view), m_overlay(overlay)
{
}

bool PaneCoordinates::isContinuous() const
{
    return m_view && m_view->displayMode() == DrawingView::DisplayMode::singlePageContinuous;
}

PdfDocument PaneCoordinates::viewDocument() const
{
    return m_view ? m_view->document() : PdfDocument();
}

QPointF PaneCoordinates::viewPointFromOverlay(const QPointF& point) const
{
    // When the overlay sits inside the viewport a direct widget mapping is used; otherwise both
    // ends are mapped through global screen coordinates.
    QWidget* viewport = m_view->viewport();
    if (viewport->isAncestorOf(m_overlay))
        return m_overlay->mapTo(viewport, point);
    return viewport->mapFromGlobal(m_overlay->mapToGlobal(point));
}

QPointF PaneCoordinates::overlayPointFromView(const QPointF& point) const
{
    QWidget* viewport = m_view->viewport();
    if (viewport->isAncestorOf(m_overlay))
        return m_overlay->mapFrom(viewport, point);
    return m_overlay->mapFromGlobal(viewport->mapToGlobal(point));
}

std::optional<int> PaneCoordinates::currentPageIndex() const
{
    if (!m_view || m_view->document().isNull())
        return std::nullopt;
    // The remembered page counts only if it belongs to the view's present document and its index
    // is still below the page count, since the document may have been swapped or shortened after
    // it was noted.
    if (isContinuous() && !m_pointerPage.isNull() && m_pointerPage.document() == m_view->document()) {
        const int index = m_pointerPage.index();
        if (index >= 0 && index < m_view->pageCount())
            return index;
    }
    return displayedPageIndex();
}

std::optional<int> PaneCoordinates::displayedPageIndex() const
{
    if (!m_view || m_view->document().isNull())
        return std::nullopt;
    const int index = m_view->currentPageIndex();
    if (index < 0 || index >= m_view->pageCount())
        return std::nullopt;
    return index;
}

void PaneCoordinates::noteSheetUnder(const QPointF& overlayPoint)
{
    if (!m_view || !isContinuous() || !m_overlay)
        return;
    const int index = m_view->pageAt(viewPointFromOverlay(overlayPoint), true);
    if (index < 0)
        return;
    try {
        m_pointerPage = m_view->document().page(index);
    } catch (...) {
        // A page that cannot be loaded is not remembered.
    }
}

QList<int> PaneCoordinates::pagesOnScreen() const
{
    if (!m_view)
        return {};
    if (isContinuous()) {
        const QList<int> visible = m_view->visiblePages();
        if (!visible.isEmpty())
            return visible;
    }
    if (const std::optional<int> current = displayedPageIndex())
        return {*current};
    return {};
}

bool PaneCoordinates::showsSheet(int pageIndex) const
{
    if (!m_view || m_view->document().isNull())
        return false;
    const QList<int> visible = m_view->visiblePages();
    // Without a list of visible pages only the displayed page counts as shown.
    if (visible.isEmpty())
        return displayedPageIndex() == pageIndex;
    return visible.contains(pageIndex);
}

std::optional<QPointF> PaneCoordinates::overlayPoint(const PagePoint& point, std::optional<int> pageIndex) const
{
    if (!m_view || !m_overlay)
        return std::nullopt;
    std::optional<int> page = pageIndex;
    if (!page || *page < 0 || *page >= m_view->pageCount())
        page = currentPageIndex();
    if (!page)
        return std::nullopt;
    return overlayPointFromView(m_view->convertToView(point.qPointF(), *page));
}

std::optional<QRectF> PaneCoordinates::overlayRect(const PageRect& rect, int pageIndex) const
{
    if (!m_view || !m_overlay || pageIndex < 0 || pageIndex >= m_view->pageCount())
        return std::nullopt;
    // Only the top-left corner is mapped to the overlay and the size is kept from viewport space,
    // as the widget mappings used here only translate.
    const QRectF view = m_view->pageToView(pageIndex).mapRect(rect.qRectF());
    const QPointF topLeft = overlayPointFromView(view.topLeft());
    return QRectF(topLeft, view.size());
}

QTransform PaneCoordinates::pageToOverlayTransform(int pageIndex) const
{
    if (!m_view || !m_overlay)
        return QTransform();
    // The affine transform comes from the overlay images of the page origin and of the unit x and
    // y points: origin at (100,50), (1,0) at (102,50) and (0,1) at (100,52) give scale 2 on each
    // axis with offset (100,50).
    const QTransform toView = m_view->pageToView(pageIndex);
    const QPointF o = overlayPointFromView(toView.map(QPointF(0, 0)));
    const QPointF x = overlayPointFromView(toView.map(QPointF(1, 0)));
    const QPointF y = overlayPointFromView(toView.map(QPointF(0, 1)));
    return QTransform(x.x() - o.x(), x.y() - o.y(), y.x() - o.x(), y.y() - o.y(), o.x(), o.y());
}

std::optional<PagePoint> PaneCoordinates::pagePoint(const QPointF& overlayPoint) const
{
    if (!m_view || !m_overlay)
        return std::nullopt;
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return std::nullopt;
    return PagePoint::fromQPointF(m_view->convertToPage(viewPointFromOverlay(overlayPoint), *page));
}

double PaneCoordinates::pageDistance(double viewPoints) const
{
    if (!m_view)
        return viewPoints;
    // The scale is floored at 0.0001 so a zero or negative factor cannot divide by zero; at scale
    // 2, 10 view points become 5 page points.
    return viewPoints / std::max(m_view->scaleFactor(), 0.0001);
}
