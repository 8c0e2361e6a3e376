// The drawing view's wheel zoom, zoom commands, hand panning, keys and focus.
#include "DrawingView.h"

#include "Foundation/AppSettings.h"
#include "SheetViewClient.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// --- Wheel ---------------------------------------------------------------------------------

// The wheel monitor is an application-wide event filter: it sees a wheel event before the
// widget under the pointer does (the overlay lies on top of the viewport), so each pane's
// view takes exactly the wheel events over itself.
void DrawingView::installWheelMonitorIfNeeded()
{
    if (m_wheelMonitor)
        return;
    qApp->installEventFilter(this);
    m_wheelMonitor = true;
}

void DrawingView::removeWheelMonitor()
{
    if (!m_wheelMonitor)
        return;
    qApp->removeEventFilter(this);
    m_wheelMonitor = false;
}

bool DrawingView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_wheelMonitor && event->type() == QEvent::Wheel && watched->isWidgetType()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QWidget* receiver = static_cast<QWidget*>(watched);
        // Another window (a floating panel, another document) keeps its own wheel events,
        // and so does a widget of this window that lies over the sheet without being part
        // of it (a floating bar): only the viewport and what lies in it are the sheet's.
        if (receiver->window() != window())
            return false;
        if (receiver != viewport() && !viewport()->isAncestorOf(receiver))
            return false;
        const QPointF point = viewport()->mapFromGlobal(wheel->globalPosition());
        if (!QRectF(viewport()->rect()).contains(point))
            return false;
        if (AppSettings::instance().wheelAction() == AppSettings::WheelAction::zoom
            || (wheel->modifiers() & Qt::ControlModifier)) {
            scrollWheel(wheel);
            wheel->accept();
            return true; // swallowed: delivered nowhere else
        }
        m_userOwnsView = true;
        return false;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void DrawingView::wheelEvent(QWheelEvent* event)
{
    // Reached in scroll mode (the monitor let the event pass), or without a monitor.
    if (AppSettings::instance().wheelAction() == AppSettings::WheelAction::scroll
        && !(event->modifiers() & Qt::ControlModifier)) {
        m_userOwnsView = true;
        QAbstractScrollArea::wheelEvent(event); // the scroll bars scroll the sheet
        return;
    }
    scrollWheel(event);
    event->accept();
}

void DrawingView::scrollWheel(QWheelEvent* event)
{
    // One notch of a wheel is 120 eighths of a degree.
    const double dy = event->angleDelta().y() / 120.0;
    if (dy == 0)
        return;
    const AppSettings& settings = AppSettings::instance();
    const bool reversed = settings.wheelZoomReversed();
    m_userOwnsView = true;
    const double step = settings.wheelZoomStepPercent();
    const double delta = std::clamp(reversed ? -dy : dy, -3.0, 3.0);
    const double factor = std::pow(1 + step / 100, delta);
    zoom(factor, viewport()->mapFromGlobal(event->globalPosition()));
}

void DrawingView::zoom(double factor, const QPointF& anchor)
{
    const int page = pageAt(anchor, true);
    if (page < 0)
        return;
    const QPointF point = convertToPage(anchor, page);
    const double scale = std::clamp(m_scale * factor, minScaleFactor(), maxScaleFactor());
    if (scale == m_scale || !std::isfinite(scale))
        return;
    setScaleFactor(scale);
    // The point of the sheet under the pointer stays under the pointer.
    scrollContent(convertToView(point, page) - anchor);
}

void DrawingView::zoomIn()
{
    m_userOwnsView = true;
    zoom(1.25, viewMiddle());
}

void DrawingView::zoomOut()
{
    m_userOwnsView = true;
    zoom(0.8, viewMiddle());
}

// --- Panning -------------------------------------------------------------------------------

void DrawingView::setCursorShape(Qt::CursorShape shape)
{
    viewport()->setCursor(shape);
    // What covers the viewport (the canvas's overlay) shows its own cursor: it is told
    // to show the hand while the sheet pans, and its own rules otherwise.
    if (m_client)
        m_client->showPanCursor(shape);
}

void DrawingView::beginPan(const QMouseEvent* event)
{
    if (m_client)
        m_client->claimFocus();
    m_userOwnsView = true;
    m_isPanning = true;
    m_lastDragLocation = event->globalPosition();
    setCursorShape(Qt::ClosedHandCursor);
}

void DrawingView::panStep(const QMouseEvent* event)
{
    const QPointF delta = event->globalPosition() - m_lastDragLocation;
    m_lastDragLocation = event->globalPosition();
    m_userOwnsView = true;
    // The sheet moves with the pointer.
    scrollContent(-delta);
}

void DrawingView::endPan()
{
    m_isPanning = false;
    setCursorShape(m_spaceIsDown ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void DrawingView::mousePressEvent(QMouseEvent* event)
{
    if ((event->button() == Qt::LeftButton && m_spaceIsDown) || event->button() == Qt::MiddleButton) {
        beginPan(event);
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // A middle double click fits the sheet; it leaves the view's ownership as it was.
        m_isPanning = false;
        setCursorShape(m_spaceIsDown ? Qt::OpenHandCursor : Qt::ArrowCursor);
        fitPage();
        event->accept();
        return;
    }
    // The second press of a double click: the same as any press.
    mousePressEvent(event);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isPanning) {
        panStep(event);
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_isPanning) {
        endPan();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// --- Keys and focus ------------------------------------------------------------------------

void DrawingView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Space && m_client && m_client->handleKey(event)) {
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Space:
        // X11 auto-repeat sends release and press pairs while the key is held.
        if (!event->isAutoRepeat() && !m_spaceIsDown) {
            m_spaceIsDown = true;
            if (!m_isPanning)
                setCursorShape(Qt::OpenHandCursor);
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_isPanning)
            endPan();
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        if (!m_document.isNull() && m_currentPage >= 0)
            goToSheet(m_currentPage - 1);
        event->accept();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        if (!m_document.isNull() && m_currentPage >= 0)
            goToSheet(m_currentPage + 1);
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void DrawingView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            m_spaceIsDown = false;
            if (!m_isPanning)
                setCursorShape(Qt::ArrowCursor);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void DrawingView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_client)
        m_client->claimFocus();
}

void DrawingView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    installWheelMonitorIfNeeded();
    // On entering a window, this view takes the keyboard focus.
    if (window() != m_focusedInWindow) {
        m_focusedInWindow = window();
        setFocus(Qt::OtherFocusReason);
    }
}

void DrawingView::hideEvent(QHideEvent* event)
{
    removeWheelMonitor();
    QAbstractScrollArea::hideEvent(event);
}
