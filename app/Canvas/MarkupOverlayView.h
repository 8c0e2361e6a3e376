#pragma once

#include "ClickCounter.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class CanvasController;
class ChromePanel;
class DrawingView;
class PaneSession;
class PaneBarContent;
class QMimeData;

// The transparent view laid exactly over a pane's sheet view (a child of its viewport, with
// the viewport's geometry). It is the pane's drawing surface for what lies over the sheet
// and the receiver of the mouse: a press, drag or release goes to the canvas controller,
// or, while Space is held, to the sheet view's hand pan; middle-button events go to the
// sheet view. Wheel events and keys are not its business: wheel events pass on to the
// sheet view, and the sheet view keeps the keyboard focus. It keeps the cursor right for
// the tool or session at work, ends the sessions whose sheet has scrolled out of sight,
// places the pane's floating bars and takes dropped PDF files and images. The bars are
// children of the window, so that they may reach past the pane, but they show only while
// the pane does: a bar not shown is disabled as well.
class MarkupOverlayView : public QWidget
{
    Q_OBJECT

public:
    // The pane's own floating bars, in the order they are made; each running session that
    // has a panel gets one of its own besides (sessionPanel()).
    enum class Bar { properties, moveCopy, capture };
    static constexpr int barCount = 3;

    // Opens a dropped PDF file as a drawing of its own; installed by the application. The
    // outcome of opening is the document layer's business.
    static std::function<void(const QString& path)> openDroppedDocument;
    // Places dropped image bytes as an image snip centred at an overlay point on the
    // canvas's current sheet; answers whether it was placed. Installed by the snips; while
    // it is absent a dropped image is not taken. (A function, so that it exists before any
    // library's static registrations run.)
    static std::function<bool(CanvasController& canvas, const QByteArray& bytes, const QPointF& overlayPoint)>&
    placeDroppedImage();

    explicit MarkupOverlayView(DrawingView* pdfView);
    ~MarkupOverlayView() override;

    // Wires the overlay to its sheet view and canvas: the floating bars are made and the
    // overlay follows the sheet view's scrolling, zooming and page changes. Done once;
    // setCanvas() with the overlay's own sheet view does the same.
    void attach(DrawingView* pdfView, CanvasController* controller);
    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas);
    // The canvas is going while the overlay stays: a value being typed in one of its bars is
    // committed while the canvas can still take it, and the bars, which act on that canvas,
    // go with it. A later attach makes new ones.
    void releaseCanvas();
    DrawingView* pdfView() const;

    // Shows, hides and places the floating bars for the canvas's state.
    void layoutChrome();
    // Sets the cursor for the tool or session at work.
    void refreshCursor();
    // The pane scrolled, zoomed or changed page.
    void canvasDidMove();

    ChromePanel* panel(Bar bar) const;
    // The floating panel of a running session; null when it has none or it is not made yet.
    ChromePanel* sessionPanel(const PaneSession* session) const;
    // The content of the pane's properties panel; null while none is made.
    PaneBarContent* propertiesBar() const;
    // Where the properties bar is placed against, in overlay coordinates; absent when none.
    std::optional<QRectF> barAnchorRect() const;
    // The PDF files of a drag, in order: local files whose extension, in any case, is "pdf".
    static QStringList droppedPDFs(const QMimeData* data);
    // The image bytes of a drag: PNG or TIFF data, else an image file; empty when none.
    static QByteArray droppedImageData(const QMimeData* data);

    // How often the bars were laid out (for tests).
    int chromeLayouts() const { return m_chromeLayouts; }
    bool routingPanToPDFView() const { return m_routingPanToPDFView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void makePanels();
    // Hides every bar of the pane, the running sessions' too.
    void hidePanels();
    // Hides one bar and keeps its controls from acting until it is placed again.
    static void stowPanel(ChromePanel* panel);
    void leftMouseDown(QMouseEvent* event);
    void passToPDFView(QMouseEvent* event);
    void finishPan();
    // Shows or hides one bar; at places it at its wanted top-left corner (window
    // coordinates) for its size, before clamping into the window.
    void placeBar(Bar bar, bool shown, const std::function<QPointF(const QSizeF& size)>& at);
    QRectF paneRectInWindow() const;
    QRectF windowRectOf(const QRectF& overlayRect) const;
    std::optional<QPointF> moveCopyAnchor() const;
    // Shows and places the running sessions' panels; drops those of sessions that ended.
    void layoutSessionPanels();
    void place(ChromePanel* panel, bool shown, const std::function<QPointF(const QSizeF& size)>& at);

    QPointer<DrawingView> m_pdfView;
    QPointer<CanvasController> m_canvas;
    std::array<QPointer<ChromePanel>, barCount> m_panels{};
    struct SessionPanel
    {
        const PaneSession* session = nullptr;
        QPointer<ChromePanel> panel;
    };
    QList<SessionPanel> m_sessionPanels;
    QList<QMetaObject::Connection> m_observers;
    bool m_attached = false;
    bool m_routingPanToPDFView = false;
    ClickCounter m_clicks;
    int m_chromeLayouts = 0;
};
