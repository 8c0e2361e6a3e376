// The sheet a pane works on (its mapping is PaneCoordinates') and markups drawn that are not
// stored.
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfError.h"
#include "Pdf/PdfPage.h"
#include "Rendering/MarkupRenderer.h"

#include <QPainter>

#include <algorithm>

void CanvasController::notePointerPage(const QPointF& overlayPoint, bool fromMove)
{
    if (!m_pdfView || !isContinuous() || !m_overlay)
        return;
    if (fromMove && (!m_selection.isEmpty() || m_textSession))
        return;
    // A tool half way through a markup keeps the sheet it began on: its points are in that
    // sheet's space, so a click over the next sheet must not move them onto another.
    if (activeTool()->hasWorkInProgress())
        return;
    m_coordinates.noteSheetUnder(overlayPoint);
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
