// The second pane: the same drawing or another open drawing, the focus between the panes,
// and the panes on screen (kept per canvas, the divider, the focus strip, the status).
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "SheetView/CanvasSplitView.h"
#include "SheetView/DrawingView.h"
#include "SheetView/ViewerStatus.h"
#include "Shell/DocumentWindowView.h"
#include "Shell/SplitCanvasView.h"
#include "Shell/SplitController.h"
#include "Tools/TextEditingSession.h"
#include "Widgets/PaneContainerView.h"

#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

class TestSplitController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    AmbrelithDocument* openDrawing(const QString& name, int pages = 4) { return m_env->openNew(name, pages); }

    static SplitController::ForeignPaneSource sourceOf(AmbrelithDocument* document)
    {
        SplitController::ForeignPaneSource source;
        source.id = document;
        source.pdfDocument = document->pdfDocument();
        source.collection = document->collection();
        source.window = document->window();
        return source;
    }

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup() { ShellEnvironment::clear(); }

    void toggledTwiceThenAgainReusesTheSecondCanvas()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        SplitController* split = plan->split();
        QVERIFY(!split->isSplit());
        QVERIFY(!split->secondary());
        split->primary()->pdfView()->goToPage(2);
        split->toggleSplit();
        QVERIFY(split->isSplit());
        CanvasController* second = split->secondary();
        QVERIFY(second);
        QCOMPARE(second, split->ownSecondary());
        QCOMPARE(second->pendingInitialPageIndex, std::optional<int>(2));
        ShellEnvironment::settle();
        // The pane built for it took the page.
        QCOMPARE(second->pdfView()->currentPageIndex(), 2);
        QVERIFY(!second->pendingInitialPageIndex);

        split->toggleSplit();
        QVERIFY(!split->isSplit());
        QCOMPARE(split->secondary(), second);
        QCOMPARE(split->focused(), split->primary());

        split->primary()->pdfView()->goToPage(3);
        split->toggleSplit();
        QCOMPARE(split->secondary(), second);
        QCOMPARE(second->pendingInitialPageIndex, std::optional<int>(3));
        // The same pane comes back, and follows the drawing again.
        ShellEnvironment::settle();
        QVERIFY(second->hasWiredCollection());
    }

    // Each pane keeps showing its sheet while sheets are moved or removed before it; a pane
    // whose sheet is removed shows the sheet now at its place, or the last one.
    void eachPaneFollowsItsSheetThroughPageChanges()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 5);
        SplitController* split = plan->split();
        split->openSplit(SplitOrientation::sideBySide);
        ShellEnvironment::settle();
        DrawingView* first = split->primary()->pdfView();
        DrawingView* second = split->secondary()->pdfView();
        const PdfDocument document = plan->pdfDocument();
        const PdfPage sheet2 = document.page(1);
        const PdfPage sheet5 = document.page(4);
        first->goToPage(1);
        second->goToPage(4);
        const auto shows = [](DrawingView* view, const PdfPage& sheet) {
            return view->document().page(view->currentPageIndex()) == sheet;
        };
        MarkupCollection& collection = *plan->collection();

        collection.removePages({0}, QStringLiteral("Delete sheet"));
        ShellEnvironment::settle();
        QVERIFY(shows(first, sheet2));
        QVERIFY(shows(second, sheet5));
        QCOMPARE(first->currentPageIndex(), 0);

        collection.movePages({3}, 0, QStringLiteral("Move sheet")); // sheet 5 to the front
        ShellEnvironment::settle();
        QVERIFY(shows(first, sheet2));
        QVERIFY(shows(second, sheet5));
        QCOMPARE(second->currentPageIndex(), 0);
        QCOMPARE(split->secondary()->lastKnownPageIndex(), 0);

        // Undo brings the sheets back where they were, and the panes go with them.
        plan->undoManager()->undo();
        plan->undoManager()->undo();
        ShellEnvironment::settle();
        QVERIFY(shows(first, sheet2));
        QVERIFY(shows(second, sheet5));
        QCOMPARE(second->currentPageIndex(), 4);

        // The second pane's sheet is the last; removed, the pane shows the new last sheet.
        collection.removePages({4}, QStringLiteral("Delete sheet"));
        ShellEnvironment::settle();
        QCOMPARE(second->currentPageIndex(), 3);
        QVERIFY(shows(first, sheet2));
    }

    void changingTheOrientationKeepsTheSecondPane()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        SplitController* split = plan->split();
        split->openSplit(SplitOrientation::sideBySide);
        CanvasController* second = split->secondary();
        split->openSplit(SplitOrientation::stacked);
        QCOMPARE(split->secondary(), second);
        QCOMPARE(split->orientation(), SplitOrientation::stacked);
        ShellEnvironment::settle();
        QCOMPARE(plan->window()->splitCanvas()->splitView()->orientation(), Qt::Vertical);
    }

    void anotherDrawingReplacesTheOwnSecondPane()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        SplitController* split = plan->split();
        split->openSplit(SplitOrientation::sideBySide);
        ShellEnvironment::settle();
        CanvasController* own = split->ownSecondary();
        QVERIFY(own->hasWiredCollection());

        split->openSplit(sourceOf(other), 1);
        QVERIFY(split->foreignSource());
        CanvasController* foreign = split->secondary();
        QVERIFY(foreign != own);
        QCOMPARE(&foreign->collection(), other->collection().get());
        QCOMPARE(split->secondaryPDFDocument(), other->pdfDocument());
        // The own second canvas stood down and follows its drawing no more.
        QVERIFY(!own->hasWiredCollection());
        QCOMPARE(split->ownSecondary(), own);

        // The same drawing again changes nothing, not even the page.
        split->openSplit(sourceOf(other), 0);
        QCOMPARE(split->secondary(), foreign);
        QCOMPARE(foreign->pendingInitialPageIndex, std::optional<int>(1));

        ShellEnvironment::settle();
        QCOMPARE(foreign->pdfView()->document(), other->pdfDocument());
        QCOMPARE(foreign->pdfView()->currentPageIndex(), 1);

        // Back to the own drawing: the other drawing's canvas goes.
        QPointer<CanvasController> gone(foreign);
        split->openSplit(SplitOrientation::sideBySide);
        QCOMPARE(split->secondary(), own);
        QVERIFY(!split->foreignSource());
        ShellEnvironment::settle();
        QVERIFY(!gone);
    }

    // Only the canvas of the focused pane counts as focused, also when the own second canvas
    // comes back after another drawing had its pane.
    void theReusedSecondCanvasFollowsTheFocusedPane()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        SplitController* split = plan->split();
        split->openSplit(SplitOrientation::sideBySide);
        CanvasController* own = split->ownSecondary();
        split->focus(SplitPane::secondary);
        QVERIFY(own->isFocusedPane());

        split->openSplit(sourceOf(other), std::nullopt);
        split->closeSplit();
        QCOMPARE(split->focusedPane(), SplitPane::primary);
        split->openSplit(SplitOrientation::stacked);
        QCOMPARE(split->secondary(), own);
        QVERIFY(split->primary()->isFocusedPane());
        QVERIFY(!own->isFocusedPane());

        split->focus(SplitPane::secondary);
        split->openSplit(sourceOf(other), std::nullopt);
        QVERIFY(split->secondary()->isFocusedPane());
        split->openSplit(SplitOrientation::sideBySide);
        QCOMPARE(split->focused(), own);
        QVERIFY(own->isFocusedPane());
        QVERIFY(!split->primary()->isFocusedPane());
    }

    void closingTheOtherDrawingClosesTheSplit()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        SplitController* split = plan->split();
        plan->showInSplit(other);
        split->focus(SplitPane::secondary);
        QCOMPARE(split->focused(), split->secondary());
        other->close();
        ShellEnvironment::settle();
        QVERIFY(!split->isSplit());
        QVERIFY(!split->secondary());
        QCOMPARE(split->focusedPane(), SplitPane::primary);
        QCOMPARE(split->focused(), split->primary());
        QCOMPARE(plan->window()->splitCanvas()->splitView()->count(), 1);
    }

    void focusingTheOtherPaneCommitsTheTextAndClearsTheSelection()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        SplitController* split = plan->split();
        split->openSplit(SplitOrientation::sideBySide);
        ShellEnvironment::settle();
        // The new pane took the keyboard, and with it the focus.
        QCOMPARE(split->focusedPane(), SplitPane::secondary);
        split->focus(SplitPane::primary);
        Markup stored = rectangleMarkup(0, 100, 100, 100, 60);
        stored.kind = MarkupKind::text;
        stored.text = QStringLiteral("Old");
        plan->collection()->add(stored, QStringLiteral("Add text"));
        CanvasController* first = split->primary();
        first->select({stored.id});
        Markup draft = stored;
        draft.text = QStringLiteral("New");
        first->beginTextSession(std::make_unique<TextEditingSession>(first, stored, draft));
        QVERIFY(first->isFocusedPane());

        split->focus(SplitPane::secondary);
        QCOMPARE(split->focusedPane(), SplitPane::secondary);
        QVERIFY(!first->isFocusedPane());
        QVERIFY(split->secondary()->isFocusedPane());
        QVERIFY(!first->textSession());
        QCOMPARE(plan->collection()->markup(stored.id)->text, draft.text);
        QVERIFY(first->selectedIDs().isEmpty());

        // A pane claims the focus through its canvas.
        first->onFocusClaim();
        QCOMPARE(split->focusedPane(), SplitPane::primary);
    }

    void thePanesOnScreen()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        SplitController* split = plan->split();
        SplitCanvasView* host = plan->window()->splitCanvas();
        CanvasSplitView* view = host->splitView();
        QCOMPARE(view->count(), 1);
        QCOMPARE(view->dividerThickness(), 0);
        // Wide enough that the status bar's chips of an open split do not widen the window
        // after the divider was placed.
        plan->window()->window()->resize(1400, 900);
        ShellEnvironment::settle();

        split->openSplit(SplitOrientation::sideBySide);
        ShellEnvironment::settle();
        QCOMPARE(view->count(), 2);
        QCOMPARE(view->dividerThickness(), 5);
        // The divider in the middle.
        QCOMPARE(view->sizes().value(0), (view->width() - 5) / 2);
        QWidget* secondPane = view->widget(1);

        // The focus strip marks the focused pane while two are open.
        auto* firstPane = qobject_cast<PaneContainerView*>(view->widget(0));
        auto* other = qobject_cast<PaneContainerView*>(secondPane);
        split->focus(SplitPane::primary);
        ShellEnvironment::settle();
        QVERIFY(firstPane->showsFocusMarker());
        QVERIFY(!other->showsFocusMarker());
        split->focus(SplitPane::secondary);
        ShellEnvironment::settle();
        QVERIFY(!firstPane->showsFocusMarker());
        QVERIFY(other->showsFocusMarker());

        // Closed and opened again: the same pane, with its sheet; a moved divider stays.
        split->secondary()->pdfView()->goToPage(3);
        split->closeSplit();
        ShellEnvironment::settle();
        QCOMPARE(view->count(), 1);
        QVERIFY(!firstPane->showsFocusMarker());
        QCOMPARE(host->cachedPaneCount(), 2);
        split->openSplit(SplitOrientation::sideBySide);
        ShellEnvironment::settle();
        QCOMPARE(view->widget(1), secondPane);
        QCOMPARE(split->secondary()->pdfView()->currentPageIndex(), 3);
        QCOMPARE(plan->window()->secondaryStatus()->sheetNumber(), 4);

        // Neither pane can be pushed below its least extent.
        view->setSizes({10, 995});
        QVERIFY(view->sizes().value(0) >= SplitCanvasView::kMinimumPaneExtent);
        view->setSizes({995, 10});
        QVERIFY(view->sizes().value(1) >= SplitCanvasView::kMinimumPaneExtent);
    }

    void aPaneOfAnotherDrawingIsDroppedWhenItGoes()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"));
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 2);
        SplitCanvasView* host = plan->window()->splitCanvas();
        plan->showInSplit(other);
        ShellEnvironment::settle();
        QCOMPARE(host->cachedPaneCount(), 2);
        QCOMPARE(plan->window()->secondaryStatus()->sheetCount(), 2);
        plan->split()->closeSplit();
        ShellEnvironment::settle();
        QCOMPARE(host->cachedPaneCount(), 1);
    }

    void aPendingPageBeyondTheDrawingStays()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 2);
        AmbrelithDocument* other = openDrawing(QStringLiteral("Other.pdf"), 5);
        plan->split()->openSplit(sourceOf(other), 4);
        other->split()->primary()->pendingInitialPageIndex.reset();
        // Shown in this drawing's window, a page 4 of a 2-sheet drawing cannot be gone to.
        CanvasController* canvas = plan->split()->secondary();
        canvas->pendingInitialPageIndex = 7;
        ShellEnvironment::settle();
        QCOMPARE(canvas->pendingInitialPageIndex, std::optional<int>(7));
        QCOMPARE(canvas->pdfView()->currentPageIndex(), 0);
    }

    void theStatusReportsSheetCountAndZoom()
    {
        AmbrelithDocument* plan = openDrawing(QStringLiteral("Plan.pdf"), 4);
        ViewerStatus* status = plan->window()->primaryStatus();
        DrawingView* view = plan->split()->primary()->pdfView();
        view->goToPage(1);
        view->setScaleFactor(0.125);
        ShellEnvironment::settle();
        QCOMPARE(status->sheetNumber(), 2);
        QCOMPARE(status->sheetCount(), 4);
        QCOMPARE(status->zoomPercent(), 13);
    }
};

QTEST_MAIN(TestSplitController)
#include "TestSplitController.moc"
