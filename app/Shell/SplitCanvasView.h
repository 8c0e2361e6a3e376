#pragma once

#include "Pdf/PdfDocument.h"
#include "SplitController.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class CanvasController;
class CanvasSplitView;
class DrawingView;
class PaneContainerView;
class ViewerStatus;

// The canvas panes of one drawing window: a split view showing the first pane, and the
// second one while the split controller has it open. Each pane is a pane container holding
// a drawing view with the overlay over it, both attached to the pane's canvas. Panes are
// kept per canvas, so closing and reopening the split brings back the same second pane
// with its sheet and zoom; a pane that showed another drawing is dropped when it goes.
// Each pane reports its sheet, sheet count and zoom to its status.
class SplitCanvasView : public QWidget
{
    Q_OBJECT

public:
    // The least distance of a divider from either end of the split view.
    static constexpr int kMinimumPaneExtent = 220;

    SplitCanvasView(const PdfDocument& pdfDocument, SplitController* split, ViewerStatus* primaryStatus,
                    ViewerStatus* secondaryStatus, QWidget* parent = nullptr);
    ~SplitCanvasView() override;

    CanvasSplitView* splitView() const { return m_splitView; }

    // Brings the split view in line with the split controller.
    void updateFromSplit();

    // The pane of a canvas, built on first request.
    PaneContainerView* paneView(CanvasController* canvas, SplitPane pane, ViewerStatus* status,
                                const PdfDocument& document);
    bool paneShows(QWidget* view, const CanvasController* canvas) const;
    void updateFocusMarkers();
    // Forgets the panes of every canvas not in the list.
    void pruneCache(const QList<const CanvasController*>& keeping);
    // How many panes are kept (for tests).
    int cachedPaneCount() const { return int(m_paneViews.size()); }

private:
    void watch(DrawingView* view, ViewerStatus* status, CanvasController* canvas);
    static void report(DrawingView* view, ViewerStatus* status, CanvasController* canvas);
    void centreDivider();

    PdfDocument m_pdfDocument;
    QPointer<SplitController> m_split;
    QPointer<ViewerStatus> m_primaryStatus;
    QPointer<ViewerStatus> m_secondaryStatus;
    CanvasSplitView* m_splitView;
    QHash<const CanvasController*, QPointer<PaneContainerView>> m_paneViews;
    QHash<SplitPane, const CanvasController*> m_paneFor;
};
