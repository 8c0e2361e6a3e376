/*
 * Keeps a split view of one or two drawing panes in line with a SplitController. The constructor
 * builds the first pane. The controller's changed signal is gathered into one queued
 * updateFromSplit per event-loop turn, which swaps, adds or takes away the second pane. Panes are
 * cached per canvas in m_paneViews, while m_paneFor records which canvas each pane slot last
 * showed; focus markers are set from that record. pruneCache and a canvas's destruction remove
 * entries from both tables. Each drawing view reports its sheet, sheet count and zoom to its
 * status through a call queued for the next turn.
 */
#include "SplitCanvasView.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/CanvasSplitView.h"
#include "SheetView/DrawingView.h"
#include "SheetView/ViewerStatus.h"
#include "Widgets/PaneContainerView.h"

#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

SplitCanvasView::SplitCanvasView(const PdfDocument& pdfDocument, SplitController* split, ViewerStatus* primaryStatus,
                                 ViewerStatus* secondaryStatus, QWidget* parent)
    : QWidget(parent), m_pdfDocument(pdfDocument), m_split(split), m_primaryStatus(primaryStatus),
      m_secondaryStatus(secondaryStatus)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A stacked split puts the panes one above the other, so it maps to Qt::Vertical; side by side
    // maps to Qt::Horizontal.
    m_splitView =
        new CanvasSplitView(split->orientation() == SplitOrientation::stacked ? Qt::Vertical : Qt::Horizontal, this);
    // Neither pane can be dragged away; each keeps its minimum extent.
    m_splitView->setChildrenCollapsible(false);
    layout->addWidget(m_splitView);
    // paneView caches the first pane under the primary canvas, so later lookups for that canvas
    // find this same widget.
    m_splitView->addWidget(paneView(split->primary(), SplitPane::primary, primaryStatus, pdfDocument));

    // The controller announces a change before it makes it: follow on the next turn, once
    // for every change of that turn.
    connect(split, &SplitController::changed, this, [this] {
        // The dynamic property marks an update as already queued: with three changed signals in
        // one turn, only the first schedules a call and the other two return here.
        if (property("updatePending").toBool())
            return;
        setProperty("updatePending", true);
        // A zero-delay single shot runs after control goes back to the event loop; since the
        // controller sends changed before it changes, the queued call reads the new state.
        QTimer::singleShot(0, this, [this] {
            setProperty("updatePending", false);
            updateFromSplit();
        });
    });
}

SplitCanvasView::~SplitCanvasView() = default;

void SplitCanvasView::updateFromSplit()
{
    // m_split is a QPointer and is null once the controller has been destroyed.
    if (!m_split)
        return;
    m_splitView->setOrientation(m_split->orientation() == SplitOrientation::stacked ? Qt::Vertical : Qt::Horizontal);
    CanvasController* second = m_split->secondary();
    // The second-drawing canvas is not in this list, so its pane is dropped once the second slot
    // stops showing it; the own second canvas's pane stays cached.
    const QList<const CanvasController*> keep{m_split->primary(), m_split->ownSecondary()};
    if (m_split->isSplit() && second) {
        // The second slot holds a pane of another canvas, for example the own canvas's pane when
        // another drawing has just been chosen, so it is taken out first.
        if (m_splitView->count() == 2 && !paneShows(m_splitView->widget(1), second)) {
            QWidget* old = m_splitView->widget(1);
            // The old pane is hidden and handed to this view instead of being deleted: pruneCache
            // then decides whether it stays cached.
            old->hide();
            old->setParent(this);
            pruneCache(keep);
        }
        // Only the first pane is shown now, either from the start or after the step above, so the
        // second canvas's pane is added.
        if (m_splitView->count() <= 1) {
            // A null foreign document means the second pane shows this drawing, so the pane is set
            // up with this view's own document.
            const PdfDocument foreign = m_split->secondaryPDFDocument();
            PaneContainerView* pane =
                paneView(second, SplitPane::secondary, m_secondaryStatus, foreign.isNull() ? m_pdfDocument : foreign);
            m_splitView->addWidget(pane);
            pane->show();
            // The divider is centred on the next turn, so its position is worked out from the
            // split view's extent after this update.
            QTimer::singleShot(0, this, [this] { centreDivider(); });
        }
    } else if (m_splitView->count() == 2) {
        QWidget* old = m_splitView->widget(1);
        old->hide();
        old->setParent(this);
        pruneCache(keep);
    }
    // Markers are set on every pass, because the focused pane can change while the panes stay the
    // same.
    updateFocusMarkers();
}

void SplitCanvasView::centreDivider()
{
    if (m_splitView->count() != 2)
        return;
    const int extent = m_splitView->orientation() == Qt::Horizontal ? m_splitView->width() : m_splitView->height();
    // Half of what the divider leaves over: an extent of 1000 with a divider 5 thick gives
    // int(497.5) = 497 for the first pane and 498 for the second.
    const int first = int((extent - m_splitView->dividerThickness()) * 0.5);
    m_splitView->setSizes({first, extent - m_splitView->dividerThickness() - first});
}

PaneContainerView* SplitCanvasView::paneView(CanvasController* canvas, SplitPane pane, ViewerStatus* status,
                                             const PdfDocument& document)
{
    // The slot is recorded even when the cache already holds the pane, so m_paneFor always names
    // the canvas the slot last showed.
    m_paneFor.insert(pane, canvas);
    // value() gives a null pointer for a missing canvas, and so does a QPointer whose pane is
    // gone, so in both cases a new pane is built.
    if (PaneContainerView* cached = m_paneViews.value(canvas))
        return cached;

    auto* container = new PaneContainerView(this);
    // Together with the split view's uncollapsible children, this minimum keeps each pane at least
    // kMinimumPaneExtent wide and high.
    container->setMinimumSize(kMinimumPaneExtent, kMinimumPaneExtent);
    auto* view = new DrawingView(container);
    view->configure(document);
    auto* overlay = new MarkupOverlayView(view);
    canvas->attach(view, overlay);
    // A pending start page is used once, and only when it lies in [0, pageCount); it is cleared
    // before the view moves to it.
    if (canvas->pendingInitialPageIndex && *canvas->pendingInitialPageIndex >= 0 &&
        *canvas->pendingInitialPageIndex < document.pageCount()) {
        const int page = *canvas->pendingInitialPageIndex;
        canvas->pendingInitialPageIndex.reset();
        view->goToPage(page);
    }
    // watch reports at once and again on every page, reload or scale change.
    watch(view, status, canvas);
    container->setContent(view);
    // Markers start off; updateFocusMarkers turns one on while split.
    container->setShowsFocusMarker(false);
    m_paneViews.insert(canvas, container);
    // A canvas that goes takes its pane with it, so that a new canvas at the same address
    // never finds it.
    connect(canvas, &QObject::destroyed, this, [this, canvas] {
        if (QPointer<PaneContainerView> pane = m_paneViews.take(canvas))
            pane->deleteLater();
        for (auto it = m_paneFor.begin(); it != m_paneFor.end();) {
            if (it.value() == canvas)
                it = m_paneFor.erase(it);
            else
                ++it;
        }
    });
    return container;
}

bool SplitCanvasView::paneShows(QWidget* view, const CanvasController* canvas) const
{
    // A pane counts only when it is the very widget cached for that canvas.
    const auto it = m_paneViews.constFind(canvas);
    return it != m_paneViews.constEnd() && it.value() == view;
}

void SplitCanvasView::updateFocusMarkers()
{
    for (auto it = m_paneFor.constBegin(); it != m_paneFor.constEnd(); ++it) {
        PaneContainerView* pane = m_paneViews.value(it.value());
        if (!pane)
            continue;
        // Only the slot that has the focus shows a marker, and only while split; with a single
        // pane no marker shows.
        pane->setShowsFocusMarker(m_split && m_split->isSplit() && m_split->focusedPane() == it.key());
    }
}

void SplitCanvasView::pruneCache(const QList<const CanvasController*>& keeping)
{
    for (auto it = m_paneViews.begin(); it != m_paneViews.end();) {
        if (keeping.contains(it.key())) {
            ++it;
            continue;
        }
        // The QPointer may already be null when the pane was deleted elsewhere.
        if (it.value())
            it.value()->deleteLater();
        it = m_paneViews.erase(it);
    }
    // Slot records that name a dropped canvas go as well, so updateFocusMarkers does not look them
    // up.
    for (auto it = m_paneFor.begin(); it != m_paneFor.end();) {
        if (keeping.contains(it.value()))
            ++it;
        else
            it = m_paneFor.erase(it);
    }
}

void SplitCanvasView::watch(DrawingView* view, ViewerStatus* status, CanvasController* canvas)
{
    report(view, status, canvas);
    // Weak pointers are used because the view, the status or the canvas may go before the
    // connection is cut.
    QPointer<DrawingView> weakView(view);
    QPointer<ViewerStatus> weakStatus(status);
    QPointer<CanvasController> weakCanvas(canvas);
    auto again = [weakView, weakStatus, weakCanvas] {
        if (weakView && weakStatus && weakCanvas)
            report(weakView, weakStatus, weakCanvas);
    };
    connect(view, &DrawingView::currentPageChanged, this, again);
    // Sheets added or removed elsewhere than before the one shown leave its index as it
    // was: the count is told afresh all the same.
    connect(view, &DrawingView::pagesReloaded, this, again);
    connect(view, &DrawingView::scaleChanged, this, again);
}

void SplitCanvasView::report(DrawingView* view, ViewerStatus* status, CanvasController* canvas)
{
    // A view without a document reports nothing.
    if (view->document().isNull())
        return;
    const int count = view->document().pageCount();
    const int page = view->currentPageIndex();
    // Page index -1 gives no sheet number, and index 0 gives sheet 1.
    const std::optional<int> number = page >= 0 ? std::optional<int>(page + 1) : std::nullopt;
    // At once, so that the canvas knows its sheet before the status does.
    if (number && canvas)
        canvas->rememberCurrentPage(page);
    // A scale factor of 1.25 gives a zoom of 125.
    const int zoom = int(std::round(view->scaleFactor() * 100));
    QPointer<ViewerStatus> weak(status);
    // The status is set on the next turn from values taken now; the weak pointer skips a status
    // that has gone in between.
    QTimer::singleShot(0, status, [weak, count, number, zoom] {
        if (!weak)
            return;
        weak->setSheetCount(count);
        if (number)
            weak->setSheetNumber(*number);
        weak->setZoomPercent(zoom);
    });
}
