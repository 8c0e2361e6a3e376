#include "PlainSheetWindow.h"

#include "Pdf/PdfPage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

PlainSheetWindow::PlainSheetWindow(PdfDocument document, QWidget* parent)
    : QMainWindow(parent), m_document(std::move(document))
{
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel(m_scroll);
    m_scroll->setWidget(m_image);
    m_scroll->viewport()->installEventFilter(this);
    setCentralWidget(m_scroll);
    setWindowTitle(m_document.displayName() + QStringLiteral(" — Ambrelith"));
    refresh();
}

void PlainSheetWindow::showSheet(int index)
{
    // std::max keeps the upper bound at 0 for an empty document, so the clamp's bounds stay
    // ordered. With 12 sheets, index 15 becomes 11 and index -1 becomes 0. The same sheet again
    // returns early without rendering.
    const int clamped = std::clamp(index, 0, std::max(0, m_document.pageCount() - 1));
    if (clamped == m_sheet)
        return;
    m_sheet = clamped;
    refresh();
}

void PlainSheetWindow::setZoom(double zoom)
{
    // Unlike showSheet, this has no early return: the same zoom renders again.
    m_zoom = std::clamp(zoom, 0.05, 8.0);
    refresh();
}

void PlainSheetWindow::refresh()
{
    if (m_document.pageCount() == 0) {
        m_image->setText(tr("This drawing has no sheets."));
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Rendering at zoom × device ratio keeps the image sharp on dense screens. At zoom 0.5 and
    // ratio 2, the page renders at scale 1, and resize() then gives the label half the pixel size
    // in logical units.
    QImage image = m_document.page(m_sheet).render(m_zoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->resize(image.size() / ratio);
    // For example "Sheet 3 of 12 · 50%".
    statusBar()->showMessage(tr("Sheet %1 of %2 · %3%").arg(m_sheet + 1).arg(m_document.pageCount()).arg(std::lround(m_zoom * 100)));
}

void PlainSheetWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: showSheet(m_sheet + 1); break;
    case Qt::Key_PageUp: showSheet(m_sheet - 1); break;
    default: QMainWindow::keyPressEvent(event); return;
    }
}

bool PlainSheetWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // One wheel notch is 120 units. A finer device gives fractions of a notch, and a purely
        // horizontal scroll gives 0.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0) {
            // Keep the point under the pointer where it is.
            const QPointF pos = wheel->position();
            const QPointF content = pos - QPointF(m_image->pos());
            const double old = m_zoom;
            // Each notch multiplies by 1.08, so two notches give 1.1664.
            setZoom(m_zoom * std::pow(1.08, notches));
            // The factor comes from the zoom after clamping, so at a limit it stays 1 and the
            // scroll position keeps still.
            const double f = m_zoom / old;
            // The content point under the pointer is scaled by f, less the pointer's viewport
            // offset. An image at -200 and a pointer at 100 give content 300. With f 1.08 that is
            // 324, so the scroll value becomes 224.
            m_scroll->horizontalScrollBar()->setValue(int(content.x() * f - pos.x()));
            m_scroll->verticalScrollBar()->setValue(int(content.y() * f - pos.y()));
        }
        // The wheel event is consumed even with zero notches, so the scroll area never scrolls by
        // wheel, horizontally either.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
