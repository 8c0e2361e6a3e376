// The overlay view: attachment, pointer routing, cursors, following the sheet view, the
// floating bars and dropped files.
#include "MarkupOverlayView.h"

#include "CanvasController.h"
#include "SheetView/DrawingView.h"
#include "ToolLibrary/SavedTool.h"
#include "PaneTextEdit.h"
#include "Widgets/ChromePanel.h"

#include "SnipEngine/SystemClipboard.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

std::function<void(const QString&)> MarkupOverlayView::openDroppedDocument;
std::function<bool(CanvasController&, const QByteArray&, const QPointF&)>& MarkupOverlayView::placeDroppedImage()
{
    static std::function<bool(CanvasController&, const QByteArray&, const QPointF&)> place;
    return place;
}

MarkupOverlayView::MarkupOverlayView(DrawingView* pdfView) : QWidget(pdfView->viewport()), m_pdfView(pdfView)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // The sheet view keeps the keyboard: keys reach the canvas through it.
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setGeometry(pdfView->viewport()->rect());
    pdfView->viewport()->installEventFilter(this);
    // The sheet moved under the overlay: what lies over it moves too.
    connect(pdfView, &DrawingView::viewChanged, this, &MarkupOverlayView::canvasDidMove);
    show();
}

MarkupOverlayView::~MarkupOverlayView()
{
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        disconnect(observer);
    // The bars live in the window, not in the overlay; they go with the pane.
    for (const QPointer<ChromePanel>& panel : m_panels)
        delete panel.data();
}

void MarkupOverlayView::releaseCanvas()
{
    QWidget* focused = QApplication::focusWidget();
    for (const QPointer<ChromePanel>& panel : m_panels) {
        if (panel && focused && panel->isAncestorOf(focused)) {
            focused->clearFocus();
            break;
        }
    }
    for (QPointer<ChromePanel>& panel : m_panels) {
        delete panel.data();
        panel = nullptr;
    }
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    m_attached = false;
    m_canvas = nullptr;
}

// Out of line: a reader of this header need not know the sheet view's class.
DrawingView* MarkupOverlayView::pdfView() const
{
    return m_pdfView;
}

void MarkupOverlayView::setCanvas(CanvasController* canvas)
{
    attach(m_pdfView, canvas);
}

void MarkupOverlayView::attach(DrawingView* pdfView, CanvasController* controller)
{
    m_pdfView = pdfView;
    m_canvas = controller;
    if (m_attached || !pdfView)
        return;
    m_attached = true;
    makePanels();
    // A snip capture offer belongs to one sheet: another page hides it.
    m_observers.append(connect(pdfView, &DrawingView::currentPageChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_canvas || !m_pdfView || m_pdfView->document().isNull() || m_pdfView->currentPageIndex() < 0)
                return;
            const auto& offer = m_canvas->snipCaptureOffer();
            if (offer && offer->pageIndex != m_pdfView->currentPageIndex())
                m_canvas->dismissSnipCaptureOffer();
        });
    }));
}

bool MarkupOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    // The watched viewport is matched through its own parent, found by a checked cast: while the
    // sheet view is being destroyed its viewport still gets events, and reading the guarded
    // pointer would cast an object that is no longer a sheet view.
    if (event->type() == QEvent::Resize && !m_pdfView.isNull()) {
        auto* view = qobject_cast<DrawingView*>(watched->parent());
        if (view && view == m_pdfView && watched == view->viewport())
            setGeometry(view->viewport()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

bool MarkupOverlayView::event(QEvent* event)
{
    // The bars live in the window, which the pane shares with the other tabs, so they do not
    // follow the pane's visibility by themselves: they go when the pane leaves the screen
    // (its tab goes behind another, its split closes, it moves to another window) and come
    // back, placed in the window the pane is in now, when it shows again.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Hide)
        hidePanels();
    else if (event->type() == QEvent::Show)
        layoutChrome();
    return handled;
}

void MarkupOverlayView::paintEvent(QPaintEvent* event)
{
    if (!m_canvas)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_canvas->drawOverlayContent(painter, event->region());
}

// --- Following the sheet view ---------------------------------------------------------

void MarkupOverlayView::canvasDidMove()
{
    update();
    if (CanvasController* canvas = m_canvas) {
        // A session ends once the sheet it works on is out of sight.
        canvas->endSessionsWhere([canvas](const PaneSession& session) {
            const std::optional<int> sheet = session.boundSheet();
            return sheet && !canvas->showsSheet(*sheet);
        });
    }
    layoutChrome();
    if (m_canvas && m_canvas->textSession())
        m_canvas->textSession()->layout();
}

// --- Pointer ----------------------------------------------------------------------------

void MarkupOverlayView::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        leftMouseDown(event);
        break;
    case Qt::RightButton:
        if (!m_canvas)
            break;
        if (m_canvas->onFocusClaim)
            m_canvas->onFocusClaim();
        if (m_canvas)
            m_canvas->rightMouseDown(event->position(),
                                     PointerEvent::from(event, m_clicks.press(event->button(), event->position())));
        break;
    default:
        passToPDFView(event);
        break;
    }
    event->accept();
}

void MarkupOverlayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The sheet view fits the sheet on a middle double click; every other double click is
    // a press like any other, counted by the click counter.
    if (event->button() == Qt::MiddleButton) {
        passToPDFView(event);
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void MarkupOverlayView::leftMouseDown(QMouseEvent* event)
{
    if (!m_pdfView || !m_canvas)
        return;
    if (m_canvas->onFocusClaim)
        m_canvas->onFocusClaim();
    if (!m_pdfView || !m_canvas)
        return;
    if (m_pdfView->spaceIsDown()) {
        m_routingPanToPDFView = true;
        m_pdfView->beginPan(event);
        return;
    }
    m_pdfView->setFocus(Qt::MouseFocusReason);
    m_canvas->mouseDown(event->position(),
                        PointerEvent::from(event, m_clicks.press(event->button(), event->position())));
}

void MarkupOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (event->buttons() & Qt::LeftButton) {
        if (m_routingPanToPDFView)
            passToPDFView(event);
        else if (m_canvas)
            m_canvas->mouseDragged(event->position(), PointerEvent::from(event, 1));
        return;
    }
    if (event->buttons() & Qt::MiddleButton) {
        passToPDFView(event);
        return;
    }
    if (m_canvas) {
        m_canvas->mouseMoved(event->position(), PointerEvent::from(event, 1));
        // The select tool sets its own cursor while the pointer moves.
        if (m_canvas && m_canvas->activeToolKind() == ToolKind::select && !m_canvas->armedStamp())
            return;
    }
    refreshCursor();
    // A tool may change its mind about the cursor once the move is through.
    QTimer::singleShot(0, this, [overlay = QPointer<MarkupOverlayView>(this)] {
        if (overlay && overlay->window() && overlay->rect().contains(overlay->mapFromGlobal(QCursor::pos())))
            overlay->refreshCursor();
    });
}

void MarkupOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (!m_routingPanToPDFView) {
            if (m_canvas)
                m_canvas->mouseUp(event->position(), PointerEvent::from(event, 1));
            return;
        }
        m_routingPanToPDFView = false;
        passToPDFView(event);
        return;
    }
    if (event->button() == Qt::MiddleButton)
        passToPDFView(event);
}

void MarkupOverlayView::passToPDFView(QMouseEvent* event)
{
    if (!m_pdfView)
        return;
    // The overlay lies exactly over the viewport: positions need no conversion.
    const std::unique_ptr<QMouseEvent> copy(static_cast<QMouseEvent*>(event->clone()));
    QCoreApplication::sendEvent(m_pdfView->viewport(), copy.get());
}

void MarkupOverlayView::wheelEvent(QWheelEvent* event)
{
    // Not the overlay's: handed to the viewport beneath, that is to the sheet view, which
    // scrolls (its wheel monitor has already taken the zooming ones).
    if (!m_pdfView) {
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(m_pdfView->viewport(), event);
}

void MarkupOverlayView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    refreshCursor();
}

// --- Cursor -----------------------------------------------------------------------------

void MarkupOverlayView::refreshCursor()
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const CanvasController* canvas = m_canvas;
    if (m_pdfView && m_pdfView->isPanning())
        shape = Qt::ClosedHandCursor; // the overlay's cursor covers the sheet view's
    else if (m_pdfView && m_pdfView->spaceIsDown())
        shape = Qt::OpenHandCursor;
    else if (!canvas)
        shape = Qt::CrossCursor;
    else if (canvas->sessionWantsCrosshair() || canvas->formatPainter() || canvas->armedStamp())
        shape = Qt::CrossCursor;
    else if (canvas->activeToolKind() == ToolKind::textHighlight)
        shape = Qt::IBeamCursor;
    else if (canvas->activeToolKind() != ToolKind::select)
        shape = Qt::CrossCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

// --- Dropped files ----------------------------------------------------------------------

QStringList MarkupOverlayView::droppedPDFs(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("pdf"))
            paths.append(url.toLocalFile());
    }
    return paths;
}

QByteArray MarkupOverlayView::droppedImageData(const QMimeData* data)
{
    if (!data)
        return {};
    // The drag's data read as the system clipboard's is: image files by their extension
    // (so that one no reader here takes still says why), else image data.
    struct DraggedData : SystemClipboard
    {
        const QMimeData* mime;
        explicit DraggedData(const QMimeData* dragged) : mime(dragged) {}
        QList<QUrl> urls() const override { return mime->hasUrls() ? mime->urls() : QList<QUrl>(); }
        QByteArray data(const QString& type) const override { return mime->data(type); }
        bool hasFormat(const QString& type) const override { return mime->hasFormat(type); }
        qint64 changeCount() const override { return 0; }
    };
    return SystemImagePasteboard::imageData(DraggedData(data)).value_or(QByteArray());
}

void MarkupOverlayView::dragEnterEvent(QDragEnterEvent* event)
{
    // The answer on entering stands for the whole drag.
    if (!droppedPDFs(event->mimeData()).isEmpty()
        || (m_canvas && placeDroppedImage() && !droppedImageData(event->mimeData()).isEmpty())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void MarkupOverlayView::dropEvent(QDropEvent* event)
{
    const QStringList pdfs = droppedPDFs(event->mimeData());
    if (!pdfs.isEmpty()) {
        // Images in the same drag are left alone.
        for (const QString& path : pdfs) {
            if (openDroppedDocument)
                openDroppedDocument(path);
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const QByteArray bytes = m_canvas ? droppedImageData(event->mimeData()) : QByteArray();
    if (bytes.isEmpty() || !placeDroppedImage() || !placeDroppedImage()(*m_canvas, bytes, event->position())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
