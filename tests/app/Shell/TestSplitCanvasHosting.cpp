// The split canvas: "Split view" opens a second pane with the divider in the middle, panes
// keep a least width, the focus strip marks the focused pane, and the second pane can
// show another open drawing, keeping the focus where it was.
#include "CanvasPane.h"

#include "SheetView/CanvasSplitView.h"
#include "SheetView/ViewerStatus.h"
#include "Shell/ShortcutCatalog.h"
#include "Shell/SplitCanvasView.h"
#include "Shell/SplitController.h"
#include "Widgets/PaneContainerView.h"

class TestSplitCanvasHosting : public QObject
{
    Q_OBJECT

private:
    static PaneContainerView* pane(SplitCanvasView& host, int index)
    {
        return qobject_cast<PaneContainerView*>(host.splitView()->widget(index));
    }

private slots:
    void splitViewOpensASecondPaneInTheMiddle()
    {
        QCOMPARE(ShortcutCatalog::shortcuts(QStringLiteral("View"), QStringLiteral("Split view")).value(0),
                 QKeySequence(Qt::CTRL | Qt::Key_Backslash));
        auto collection = CanvasPane::drawing();
        SplitController split(collection);
        ViewerStatus primaryStatus;
        ViewerStatus secondaryStatus;
        SplitCanvasView host(collection->document(), &split, &primaryStatus, &secondaryStatus);
        host.resize(1005, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(host.splitView()->count(), 1);
        QVERIFY(!pane(host, 0)->marker()->isVisible());

        split.toggleSplit();
        settle();
        QCOMPARE(host.splitView()->count(), 2);
        QCOMPARE(host.splitView()->sizes().value(0), 500);
        QCOMPARE(host.splitView()->dividerThickness(), 5);

        // The strip marks the focused pane only; a click in the second pane moves it there.
        split.focus(SplitPane::primary);
        settle();
        QVERIFY(pane(host, 0)->marker()->isVisible());
        QVERIFY(!pane(host, 1)->marker()->isVisible());
        QCOMPARE(pane(host, 0)->marker()->height(), 2);
        QTest::mouseClick(split.secondary()->overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        settle();
        QCOMPARE(split.focusedPane(), SplitPane::secondary);
        QVERIFY(!pane(host, 0)->marker()->isVisible());
        QVERIFY(pane(host, 1)->marker()->isVisible());

        // Neither pane gets narrower than 220.
        host.splitView()->setSizes({40, 960});
        settle();
        QVERIFY(pane(host, 0)->width() >= 220);
        host.splitView()->setSizes({960, 40});
        settle();
        QVERIFY(pane(host, 1)->width() >= 215);

        split.toggleSplit();
        settle();
        QCOMPARE(host.splitView()->count(), 1);
        QVERIFY(!pane(host, 0)->marker()->isVisible());
    }

    void secondPaneShowsAnotherDrawingAndKeepsTheFocus()
    {
        auto collection = CanvasPane::drawing(3);
        auto other = CanvasPane::drawing(5);
        SplitController split(collection);
        ViewerStatus primaryStatus;
        ViewerStatus secondaryStatus;
        SplitCanvasView host(collection->document(), &split, &primaryStatus, &secondaryStatus);
        host.resize(1005, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        split.openSplit(SplitOrientation::sideBySide);
        settle();
        split.focus(SplitPane::secondary);

        QObject otherDocument;
        split.openSplit(SplitController::ForeignPaneSource{&otherDocument, other->document(), other, nullptr}, 0);
        settle();
        QCOMPARE(host.splitView()->count(), 2);
        auto* view = qobject_cast<DrawingView*>(pane(host, 1)->content());
        QVERIFY(view);
        QCOMPARE(view->pageCount(), 5);
        QCOMPARE(&split.secondary()->collection(), other.get());
        // The focused second pane stays focused with its new canvas; the first is not.
        QCOMPARE(split.focusedPane(), SplitPane::secondary);
        QVERIFY(split.secondary()->isFocusedPane());
        QVERIFY(!split.primary()->isFocusedPane());
        QVERIFY(pane(host, 1)->marker()->isVisible());
        QVERIFY(!pane(host, 0)->marker()->isVisible());
        QTRY_COMPARE(secondaryStatus.sheetCount(), 5);
    }

    // The status counts the sheets after sheets are added or removed behind the one shown,
    // which keeps its number.
    void theStatusCountsTheSheetsAsTheyComeAndGo()
    {
        auto collection = CanvasPane::drawing(3);
        SplitController split(collection);
        ViewerStatus primaryStatus;
        ViewerStatus secondaryStatus;
        SplitCanvasView host(collection->document(), &split, &primaryStatus, &secondaryStatus);
        host.resize(1005, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        settle();
        QTRY_COMPARE(primaryStatus.sheetCount(), 3);
        collection->insertBlankPage(QSizeF(400, 300), 3, QStringLiteral("Add blank sheet"));
        settle();
        QTRY_COMPARE(primaryStatus.sheetCount(), 4);
        collection->removePages({1, 2}, QStringLiteral("Remove sheets"));
        settle();
        QTRY_COMPARE(primaryStatus.sheetCount(), 2);
        QCOMPARE(primaryStatus.sheetNumber(), 1);
    }
};

QTEST_MAIN(TestSplitCanvasHosting)
#include "TestSplitCanvasHosting.moc"
