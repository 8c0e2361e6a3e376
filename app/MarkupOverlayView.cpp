/*
 * Keeps a transparent child widget sized to a sheet view's viewport and lets the attached canvas
 * paint over it. The constructor parents it to the viewport and watches the viewport's resizes,
 * while the view's viewChanged signal repaints it. paintEvent hands the canvas an antialiased
 * painter and paints nothing while no canvas is set.
 */
#include "MarkupOverlayView.h"

#include "CanvasController.h"
#include "DrawingView.h"

#include <QEvent>
#include <QPainter>

MarkupOverlayView::MarkupOverlayView(DrawingView* pdfView) : QWidget(pdfView->viewport()), m_pdfView(pdfView)
{
    // Clicks and drags fall through to the sheet view underneath, so the overlay never takes the
    // pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(pdfView->viewport()->rect());
    pdfView->viewport()->installEventFilter(this);
    // The sheet moved under the overlay: what lies over it moves too.
    connect(pdfView, &DrawingView::viewChanged, this, qOverload<>(&QWidget::update));
    show();
}

bool MarkupOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pdfView && watched == m_pdfView->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_pdfView->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

void MarkupOverlayView::layoutChrome()
{
    ++m_chromeLayouts;
}

void MarkupOverlayView::refreshCursor()
{
}

void MarkupOverlayView::paintEvent(QPaintEvent*)
{
    if (!m_canvas)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_canvas->drawOverlayContent(painter);
}
