// The sheet a pane works on and the conversions between page space, the sheet view and
// the overlay.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Rendering/MarkupRenderer.h"

#include <QPainter>

#include <algorithm>

bool CanvasController::isContinuous() const
{
    return m_pdfView && m_pdfView->displayMode() == DrawingView::DisplayMode::singlePageContinuous;
}

PdfDocument CanvasController::viewDocument() const
{
    return m_pdfView ? m_pdfView->document() : PdfDocument();
}

QPointF CanvasController::viewPointFromOverlay(const QPointF& point) const
{
    QWidget* viewport = m_pdfView->viewport();
    if (viewport->isAncestorOf(m_overlay))
        return m_overlay->mapTo(viewport, point);
    return viewport->mapFromGlobal(m_overlay->mapToGlobal(point));
}

QPointF CanvasController::overlayPointFromView(const QPointF& point) const
{
    QWidget* viewport = m_pdfView->viewport();
    if (viewport->isAncestorOf(m_overlay))
        return m_overlay->mapFrom(viewport, point);
    return m_overlay->mapFromGlobal(viewport->mapToGlobal(point));
}

std::optional<int> CanvasController::currentPageIndex() const
{
    if (!m_pdfView || m_pdfView->document().isNull())
        return std::nullopt;
    if (isContinuous() && !m_pointerPage.isNull() && m_pointerPage.document() == m_pdfView->document()) {
        const int index = m_pointerPage.index();
        if (index >= 0 && index < m_pdfView->pageCount())
            return index;
    }
    return displayedPageIndex();
}

std::optional<int> CanvasController::displayedPageIndex() const
{
    if (!m_pdfView || m_pdfView->document().isNull())
        return std::nullopt;
    const int index = m_pdfView->currentPageIndex();
    if (index < 0 || index >= m_pdfView->pageCount())
        return std::nullopt;
    return index;
}

void CanvasController::notePointerPage(const QPointF& overlayPoint, bool fromMove)
{
    if (!m_pdfView || !isContinuous() || !m_overlay)
        return;
    if (fromMove && (!m_selectedIDs.isEmpty() || m_textSession))
        return;
    // A tool half way through a markup keeps the sheet it began on: its points are in that
    // sheet's space, so a click over the next sheet must not move them onto another.
    if (activeTool()->hasWorkInProgress())
        return;
    const int index = m_pdfView->pageAt(viewPointFromOverlay(overlayPoint), true);
    if (index < 0)
        return;
    try {
        m_pointerPage = m_pdfView->document().page(index);
    } catch (...) {
        // A page that cannot be loaded is not remembered.
    }
}

QList<int> CanvasController::pagesOnScreen() const
{
    if (!m_pdfView)
        return {};
    if (isContinuous()) {
        const QList<int> visible = m_pdfView->visiblePages();
        if (!visible.isEmpty())
            return visible;
    }
    if (const std::optional<int> current = displayedPageIndex())
        return {*current};
    return {};
}

bool CanvasController::showsSheet(int pageIndex) const
{
    if (!m_pdfView || m_pdfView->document().isNull())
        return false;
    const QList<int> visible = m_pdfView->visiblePages();
    if (visible.isEmpty())
        return displayedPageIndex() == pageIndex;
    return visible.contains(pageIndex);
}

std::optional<QPointF> CanvasController::overlayPoint(const PagePoint& point, std::optional<int> pageIndex) const
{
    if (!m_pdfView || !m_overlay)
        return std::nullopt;
    std::optional<int> page = pageIndex;
    if (!page || *page < 0 || *page >= m_pdfView->pageCount())
        page = currentPageIndex();
    if (!page)
        return std::nullopt;
    return overlayPointFromView(m_pdfView->convertToView(point.qPointF(), *page));
}

std::optional<QRectF> CanvasController::overlayRect(const PageRect& rect, int pageIndex) const
{
    if (!m_pdfView || !m_overlay || pageIndex < 0 || pageIndex >= m_pdfView->pageCount())
        return std::nullopt;
    const QRectF view = m_pdfView->pageToView(pageIndex).mapRect(rect.qRectF());
    const QPointF topLeft = overlayPointFromView(view.topLeft());
    return QRectF(topLeft, view.size());
}

QTransform CanvasController::pageToOverlayTransform(int pageIndex) const
{
    if (!m_pdfView || !m_overlay)
        return QTransform();
    const QTransform toView = m_pdfView->pageToView(pageIndex);
    const QPointF o = overlayPointFromView(toView.map(QPointF(0, 0)));
    const QPointF x = overlayPointFromView(toView.map(QPointF(1, 0)));
    const QPointF y = overlayPointFromView(toView.map(QPointF(0, 1)));
    return QTransform(x.x() - o.x(), x.y() - o.y(), y.x() - o.x(), y.y() - o.y(), o.x(), o.y());
}

std::optional<PagePoint> CanvasController::pagePoint(const QPointF& overlayPoint) const
{
    if (!m_pdfView || !m_overlay)
        return std::nullopt;
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return std::nullopt;
    return PagePoint::fromQPointF(m_pdfView->convertToPage(viewPointFromOverlay(overlayPoint), *page));
}

void CanvasController::drawGhost(const Markup& markup, QPainter& painter) const
{
    if (!m_pdfView || markup.pageIndex < 0 || markup.pageIndex >= m_pdfView->pageCount())
        return;
    painter.save();
    painter.setTransform(pageToOverlayTransform(int(markup.pageIndex)), true);
    PdfPage page;
    try {
        page = m_pdfView->document().page(int(markup.pageIndex));
    } catch (const PdfError&) {
    }
    MarkupRenderer::draw(painter, markup, pageRotation(int(markup.pageIndex)), page, false);
    painter.restore();
}

void CanvasController::drawGhosts(const QList<Markup>& markups, QPainter& painter) const
{
    if (!m_pdfView)
        return;
    std::optional<qint64> shownPage;
    PdfPage page;
    int rotation = 0;
    QTransform transform;
    const QTransform base = painter.transform();
    for (const Markup& markup : markups) {
        if (markup.pageIndex < 0 || markup.pageIndex >= m_pdfView->pageCount())
            continue;
        if (shownPage != markup.pageIndex) {
            shownPage = markup.pageIndex;
            transform = pageToOverlayTransform(int(markup.pageIndex));
            rotation = pageRotation(int(markup.pageIndex));
            page = PdfPage();
            try {
                page = m_pdfView->document().page(int(markup.pageIndex));
            } catch (const PdfError&) {
            }
        }
        painter.save();
        painter.setTransform(transform * base);
        MarkupRenderer::draw(painter, markup, rotation, page, false);
        painter.restore();
    }
}

double CanvasController::pageDistance(double viewPoints) const
{
    if (!m_pdfView)
        return viewPoints;
    return viewPoints / std::max(m_pdfView->scaleFactor(), 0.0001);
}
