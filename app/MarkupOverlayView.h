#pragma once

#include <QPointer>
#include <QWidget>

class CanvasController;
class DrawingView;

// The transparent view laid exactly over a pane's sheet view, in which the canvas draws
// what lies over the sheet. So far it covers the sheet view's viewport, draws other
// programs' annotations and the active tool's preview, and lets the pointer through to
// the sheet view; pointer routing, cursors and the floating bars come with the overlay
// view itself.
class MarkupOverlayView : public QWidget
{
    Q_OBJECT

public:
    explicit MarkupOverlayView(DrawingView* pdfView);

    CanvasController* canvas() const { return m_canvas; }
    void setCanvas(CanvasController* canvas) { m_canvas = canvas; }

    // Places the floating bars for the canvas's state.
    void layoutChrome();
    // Sets the cursor for the pointer's place now.
    void refreshCursor();

    // How often each was asked for (for tests).
    int chromeLayouts() const { return m_chromeLayouts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<DrawingView> m_pdfView;
    QPointer<CanvasController> m_canvas;
    int m_chromeLayouts = 0;
};
