/*
 * Drives a DrawingView over generated PDF pages and checks its fitting, zooming, sheet navigation,
 * back and forward history, page-to-view transform, calls to its sheet client and page display
 * modes. Each test builds a fresh view through makeView, which loads the pages, shows the window
 * and settles it before any geometry is read. cleanup destroys that view and resets AppSettings,
 * so a display mode one test sets does not carry into the next. Most expected scale factors come
 * from the 800 x 600 viewport and the 600 x 400 sheets: fitting a sheet takes min(800/600,
 * 600/400) = 4/3.
 */
#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"
#include "Near.h"
#include "RecordingSheetClient.h"
#include "Settle.h"
#include "SheetView/DrawingView.h"
#include "TestPdfs.h"
#include "TestSettingsStore.h"

#include "Pdf/PdfDocument.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Six sheets: five of 600 x 400 points, the last 400 x 600 turned by 90 degrees.
QList<TestPage> sixSheets()
{
    // Five landscape sheets of 600 x 400 points.
    QList<TestPage> pages(5, TestPage{QSizeF(600, 400)});
    // Stored upright and turned 90 degrees, so the view reports this sheet as 600 x 400.
    pages.append(TestPage{QSizeF(400, 600), 90});
    return pages;
}

// Formats a point for the failure messages of QVERIFY2.
QString text(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

class TestDrawingView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;
    // Owned by the fixture so that cleanup can destroy it between tests; each makeView replaces
    // it.
    std::unique_ptr<DrawingView> m_view;

    // The default size of 800 x 600 is the one the expected scale factors are worked from.
    DrawingView& makeView(const QList<TestPage>& pages, QSize size = QSize(800, 600))
    {
        m_view = std::make_unique<DrawingView>();
        m_view->resize(size);
        m_view->configure(PdfDocument::openBytes(makeTestPdf(pages), QStringLiteral("test.pdf")));
        m_view->show();
        // A view that never gets exposed would give meaningless geometry, so the test fails here
        // instead.
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            QTest::qFail("the view's window was not exposed", __FILE__, __LINE__);
        // Lets the first fit and layout run before the test reads scales or rectangles.
        settle();
        return *m_view;
    }

    // Centre of the viewport in viewport coordinates; the tests convert it to page points to check
    // that navigation keeps the place under it.
    QPointF middle() const { return QPointF(m_view->viewport()->width() / 2.0, m_view->viewport()->height() / 2.0); }

private slots:
    // Created once, before any test runs, and kept for the whole run.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void cleanup()
    {
        m_view.reset();
        // Undoes any page display mode a test has set.
        AppSettings::instance().resetToDefaults();
    }

    // A fresh view fits the sheet and refits when resized until the user zooms.
    void freshViewFitsAndFollowsResizeUntilZoomed()
    {
        DrawingView& view = makeView(sixSheets());
        QVERIFY(!view.userOwnsView());
        QCOMPARE(view.currentPageIndex(), 0);
        QCOMPARE(view.scaleFactor(), 800.0 / 600.0);
        QVERIFY(near(view.pageRectInView(0).center(), middle(), 1));

        // At 1200 x 600 the fit becomes min(1200/600, 600/400) = 1.5.
        view.resize(1200, 600);
        settle();
        QCOMPARE(view.scaleFactor(), 600.0 / 400.0);
        QVERIFY(near(view.pageRectInView(0).center(), middle(), 1));

        view.zoomIn();
        QVERIFY(view.userOwnsView());
        const double zoomed = view.scaleFactor();
        // zoomIn multiplies the scale by 1.25: 1.5 × 1.25 = 1.875.
        QCOMPARE(zoomed, 1.5 * 1.25);
        view.resize(800, 600);
        settle();
        QCOMPARE(view.scaleFactor(), zoomed);
    }

    // fitPage after a zoom restores 4/3 but leaves the view owned, so widening to 1200 keeps 4/3
    // instead of refitting to 1.5.
    void fitPageAfterZoomLeavesViewOwned()
    {
        DrawingView& view = makeView(sixSheets());
        view.zoomIn();
        view.fitPage();
        settle();
        QCOMPARE(view.scaleFactor(), 800.0 / 600.0);
        QVERIFY(view.userOwnsView());
        view.resize(1200, 600);
        settle();
        QCOMPARE(view.scaleFactor(), 800.0 / 600.0);
    }

    void fitWidthPutsTheTopEdgeAtTheTop()
    {
        // A 400 x 600 sheet fitted to width at 2 is 1200 points tall, so a vertical scroll bar may
        // appear and take its width from the space.
        DrawingView& view = makeView({TestPage{QSizeF(400, 600)}}, QSize(800, 600));
        view.fitWidth();
        settle();
        QVERIFY(view.userOwnsView());
        const double bar = view.verticalScrollBar()->isVisible() ? view.verticalScrollBar()->width() : 0;
        QCOMPARE(view.scaleFactor(), (800.0 - bar) / 400.0);
        QVERIFY(std::abs(view.pageRectInView(0).top()) <= 1);
    }

    // Indices that change nothing: the current sheet, below zero and one past the last.
    void goToSheetIgnoresNoPageButOwnsTheView_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("current") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("page count") << 6;
    }

    // None of these moves the view or records history, yet each takes the view from fitting, so
    // widening to 1200 keeps 4/3.
    void goToSheetIgnoresNoPageButOwnsTheView()
    {
        QFETCH(int, index);
        DrawingView& view = makeView(sixSheets());
        const QRectF before = view.pageRectInView(0);
        view.goToSheet(index);
        QCOMPARE(view.currentPageIndex(), 0);
        QCOMPARE(view.pageRectInView(0), before);
        QVERIFY(view.backHistory().isEmpty());
        QVERIFY(view.userOwnsView());
        view.resize(1200, 600);
        settle();
        QCOMPARE(view.scaleFactor(), 800.0 / 600.0);
    }

    // Going to another sheet keeps the scale and the page point at the view's middle, within half
    // a point, at once and after settling.
    void goToSheetKeepsZoomAndMiddlePoint()
    {
        DrawingView& view = makeView(sixSheets());
        view.goToSheet(2);
        view.setScaleFactor(2.5);
        view.scrollContent(QPointF(-120, 75));
        const QPointF point = view.convertToPage(middle(), 2);
        QSignalSpy pageSpy(&view, &DrawingView::currentPageChanged);
        view.goToSheet(4);
        QCOMPARE(view.currentPageIndex(), 4);
        QCOMPARE(pageSpy.count(), 1);
        QCOMPARE(view.scaleFactor(), 2.5);
        QVERIFY2(near(view.convertToPage(middle(), 4), point, 0.5), qPrintable(text(view.convertToPage(middle(), 4))));
        settle();
        QVERIFY(near(view.convertToPage(middle(), 4), point, 0.5));
        // One entry for sheet 0, left by goToSheet(2), and one for sheet 2, left by goToSheet(4).
        QCOMPARE(view.backHistory().size(), 2);
        QCOMPARE(view.backHistory().last().pageIndex, 2);
    }

    // Sheet 5 is turned, so the transform maps its unturned coordinates (0,0) and (400,600) to
    // opposite corners and the centre back to (200,300).
    void theTransformMapsTheRotatedSheet()
    {
        DrawingView& view = makeView(sixSheets());
        view.goToSheet(5);
        QCOMPARE(view.pageSize(5), QSizeF(600, 400));
        const QRectF rect = view.pageRectInView(5);
        // Turned clockwise: the lower left corner of the unturned page is at the top left.
        QVERIFY2(near(view.convertToView(QPointF(0, 0), 5), rect.topLeft(), 0.01),
                 qPrintable(text(view.convertToView(QPointF(0, 0), 5))));
        QVERIFY(near(view.convertToView(QPointF(400, 600), 5), rect.bottomRight(), 0.01));
        QVERIFY(near(view.convertToPage(rect.center(), 5), QPointF(200, 300), 0.01));
        QCOMPARE(view.pageAt(rect.center(), false), 5);
        // Outside every sheet pageAt gives -1 unless asked for the nearest, which is sheet 5.
        QCOMPARE(view.pageAt(QPointF(-50, -50), false), -1);
        QCOMPARE(view.pageAt(QPointF(-50, -50), true), 5);

        // The tiles agree with the transform: the filled square near the page's origin
        // shows where the transform puts it.
        QTRY_COMPARE_WITH_TIMEOUT((view.viewport()->grab(), view.pendingTileCount()), 0, 5000);
        // The comma expression grabs again on each retry, so tiles keep being requested until none
        // is pending.
        const QImage image = view.viewport()->grab().toImage();
        const QPoint square = view.convertToView(QPointF(40, 40), 5).toPoint();
        const QPoint blank = view.convertToView(QPointF(200, 300), 5).toPoint();
        // Pixels near page point (40,40) are dark and those at the page centre stay near white.
        QVERIFY(qGray(image.pixel(square)) < 60);
        QVERIFY(qGray(image.pixel(blank)) > 200);
    }

    // Recording the same view twice adds one entry, while 6 view pixels at scale 3, that is 2 page
    // points, already make a distinct view.
    void historyRecordsDistinctViews()
    {
        DrawingView& view = makeView(sixSheets());
        view.setScaleFactor(3);
        view.recordViewForHistory();
        view.recordViewForHistory();
        QCOMPARE(view.backHistory().size(), 1);
        view.scrollContent(QPointF(2 * 3, 0)); // 2 page points
        view.recordViewForHistory();
        QCOMPARE(view.backHistory().size(), 2);

        view.previousView();
        QCOMPARE(view.forwardHistory().size(), 1);
        // A new record after going back clears the forward history.
        view.recordViewForHistory();
        QVERIFY(view.forwardHistory().isEmpty());
    }

    // At scale 20 each step scrolls 60 pixels, 3 page points; of 61 records the oldest is dropped
    // and the rest are kept in order.
    void historyKeepsTheLastSixty()
    {
        DrawingView& view = makeView(sixSheets());
        view.setScaleFactor(20);
        QList<DrawingView::ViewSnapshot> recorded;
        for (int i = 0; i < 61; ++i) {
            view.scrollContent(QPointF(0, 3 * 20));
            recorded.append(*view.currentViewSnapshot());
            view.recordViewForHistory();
        }
        QCOMPARE(view.backHistory().size(), DrawingView::maxHistory);
        QCOMPARE(view.backHistory().first(), recorded[1]);
        QCOMPARE(view.backHistory().last(), recorded[60]);
    }

    void backAndForthReturnsToTheView()
    {
        DrawingView& view = makeView(sixSheets());
        // With empty history previousView changes nothing.
        view.previousView(); // nothing to go back to
        QCOMPARE(view.currentPageIndex(), 0);
        QVERIFY(view.forwardHistory().isEmpty());

        view.setScaleFactor(2);
        view.scrollContent(QPointF(50, -30));
        const DrawingView::ViewSnapshot first = *view.currentViewSnapshot();
        view.goToSheet(3);
        view.zoomIn();
        const DrawingView::ViewSnapshot second = *view.currentViewSnapshot();

        // Going back returns to the view left by goToSheet(3), and going forward to the zoomed
        // view on sheet 3.
        view.previousView();
        settle();
        QVERIFY(view.currentViewSnapshot()->isSameView(first));
        QCOMPARE(view.forwardHistory().size(), 1);
        view.nextView();
        settle();
        QVERIFY(view.currentViewSnapshot()->isSameView(second));
        QVERIFY(view.forwardHistory().isEmpty());
    }

    // The recorded entry is on sheet 5, but the new document has three sheets, so going back lands
    // on the last, index 2.
    void historyEntryPastTheLastSheetShowsTheLastSheet()
    {
        DrawingView& view = makeView(sixSheets());
        view.goToSheet(5);
        view.recordViewForHistory();
        view.configure(PdfDocument::openBytes(makeTestPdf(QList<TestPage>(3, TestPage{QSizeF(600, 400)})),
                                              QStringLiteral("fewer.pdf")));
        view.previousView();
        QCOMPARE(view.currentPageIndex(), 2);
    }

    // With a canvas as the sheet client, each of the three navigations emits willChange once.
    void historyChangesAreAnnounced()
    {
        DrawingView& view = makeView(sixSheets());
        CanvasController canvas(std::make_shared<MarkupCollection>(view.document()));
        view.setClient(CanvasSheetClient::of(&canvas));
        QSignalSpy spy(&canvas, &CanvasController::willChange);
        view.goToSheet(1);
        view.previousView();
        view.nextView();
        QCOMPARE(spy.count(), 3);
    }

    // A paint sets the markup tiles going before it asks for the sheet's own, waits for them
    // after, and then has the client draw on each page it reaches.
    void aPaintHandsUpToTheClientInOrder()
    {
        DrawingView& view = makeView(sixSheets());
        RecordingSheetClient client;
        view.setClient(&client);
        // repaint paints at once, so the calls are recorded before the comparison; only sheet 0 is
        // drawn in single page display.
        view.viewport()->repaint();
        QCOMPARE(client.calls, (QList<QByteArray>{"startMarkupTiles", "finishMarkupTiles", "drawSheetAnnotations 0"}));
    }

    // The client's tints lie on the sheets on screen, multiplied with the page: white turns
    // the tint's colour at its alpha, and nothing outside the box changes.
    void highlightsTintTheSheetsOnScreen()
    {
        DrawingView& view = makeView(sixSheets());
        RecordingSheetClient client;
        // Over white, yellow at alpha 0.6 gives blue 255 × (1 − 0.6) = 102 with full red and
        // green; opaque orange (1, 0.5, 0) gives #ff8000.
        client.highlights[0] = {{QRectF(100, 100, 200, 100), QColor::fromRgbF(1, 1, 0, 0.6f)},
                                {QRectF(400, 300, 50, 50), QColor::fromRgbF(1, 0.5f, 0, 1)}};
        // Sheet 1 has a tint too, but only sheet 0 is on screen, so only sheet 0 is asked for.
        client.highlights[1] = {{QRectF(0, 0, 600, 400), Qt::red}};
        view.setClient(&client);
        const QImage picture = view.viewport()->grab().toImage();
        QCOMPARE(client.highlightsAsked, QList<int>{0});
        const auto pixel = [&](const QPointF& page) {
            return picture.pixelColor(view.convertToView(page, 0).toPoint());
        };
        const QColor yellow = pixel(QPointF(200, 150));
        QVERIFY2(yellow.red() > 250 && yellow.green() > 250 && std::abs(yellow.blue() - 102) < 4,
                 qPrintable(yellow.name()));
        QCOMPARE(pixel(QPointF(425, 325)).name(), QStringLiteral("#ff8000"));
        // Page point (50,50) lies outside both boxes and stays white.
        QCOMPARE(pixel(QPointF(50, 50)).name(), QStringLiteral("#ffffff"));
    }

    // Showing a part of a sheet: another sheet is gone to at the same scale and the part
    // centred; a part in view already leaves the view as it is; no history either way.
    void showPageRectKeepsTheScale()
    {
        DrawingView& view = makeView(sixSheets());
        // Takes the view from fitting so that scale 3 holds through settling.
        view.takeViewFromFitting();
        view.setScaleFactor(3);
        settle();
        view.showPageRect(2, QRectF(280, 180, 40, 10));
        QCOMPARE(view.currentPageIndex(), 2);
        QCOMPARE(view.scaleFactor(), 3.0);
        // The rectangle's centre, (300,185), comes to the view's middle.
        QVERIFY(near(view.convertToPage(middle(), 2), QPointF(300, 185), 0.5));
        const QPointF before = view.convertToPage(middle(), 2);
        // At scale 3 the view spans about 267 x 200 page points around (300,185), so this
        // rectangle is already visible and nothing moves.
        view.showPageRect(2, QRectF(310, 190, 10, 6));
        settle();
        QCOMPARE(view.convertToPage(middle(), 2), before);
        QVERIFY(view.backHistory().isEmpty());
    }

    void linksFitOrCentreTheTarget()
    {
        DrawingView& view = makeView(sixSheets());
        view.zoomIn();
        // A link without a point fits the target sheet at 4/3 even after a zoom, and records the
        // view it leaves.
        view.followLink(3, std::nullopt);
        QCOMPARE(view.currentPageIndex(), 3);
        QCOMPARE(view.scaleFactor(), 800.0 / 600.0);
        QCOMPARE(view.backHistory().size(), 1);

        view.setScaleFactor(4);
        // A link with a point keeps the scale and centres that point.
        view.followLink(1, QPointF(100, 300));
        QCOMPARE(view.currentPageIndex(), 1);
        QCOMPARE(view.scaleFactor(), 4.0);
        QVERIFY(near(view.convertToPage(middle(), 1), QPointF(100, 300), 0.5));
        settle();
        QVERIFY(near(view.convertToPage(middle(), 1), QPointF(100, 300), 0.5));

        view.followLink(9, std::nullopt); // no such page
        QCOMPARE(view.currentPageIndex(), 1);
    }

    void switchingPageDisplayKeepsThePlace()
    {
        DrawingView& view = makeView(sixSheets());
        view.goToSheet(4);
        view.setScaleFactor(3);
        view.scrollContent(QPointF(90, -60));
        const QPointF point = view.convertToPage(middle(), 4);

        // The display mode is read from AppSettings; changing the key switches the view while
        // keeping the sheet, the scale and the middle point.
        AppSettings::instance().setValue(AppSettings::pageDisplayModeKey, QStringLiteral("continuous"));
        QCOMPARE(view.displayMode(), DrawingView::DisplayMode::singlePageContinuous);
        QVERIFY(view.displaysPageBreaks());
        settle();
        QCOMPARE(view.currentPageIndex(), 4);
        QCOMPARE(view.scaleFactor(), 3.0);
        QVERIFY2(near(view.convertToPage(middle(), 4), point, 0.5), qPrintable(text(view.convertToPage(middle(), 4))));

        // Removing the key returns the view to single page display.
        AppSettings::instance().remove(AppSettings::pageDisplayModeKey);
        settle();
        QCOMPARE(view.displayMode(), DrawingView::DisplayMode::singlePage);
        QCOMPARE(view.currentPageIndex(), 4);
        QVERIFY(near(view.convertToPage(middle(), 4), point, 0.5));
    }

    void continuousDisplayStacksPagesAndFollowsTheMiddle()
    {
        // Set before the view is made, so it starts in continuous display.
        AppSettings::instance().setValue(AppSettings::pageDisplayModeKey, QStringLiteral("continuous"));
        DrawingView& view = makeView(sixSheets());
        QCOMPARE(view.currentPageIndex(), 0);
        const double scale = view.scaleFactor();
        QVERIFY(scale > 0);
        const double gap = view.pageRectInView(1).top() - view.pageRectInView(0).bottom();
        // The gap between stacked pages is pageGap page points scaled, within a pixel.
        QVERIFY2(std::abs(gap - DrawingView::pageGap * scale) <= 1, qPrintable(QString::number(gap)));
        QCOMPARE(view.visiblePages().first(), 0);

        // Scrolling by one page and a half puts the middle of the view on sheet 2.
        const double step = view.pageRectInView(1).top() - view.pageRectInView(0).top();
        view.scrollContent(QPointF(0, step * 1.5));
        QCOMPARE(view.currentPageIndex(), 2);
        QVERIFY(view.visiblePages().contains(2));

        // The scroll bar moves the view the same way.
        view.verticalScrollBar()->setValue(0);
        // Moving the scroll bar back to 0 makes sheet 0 current again.
        QCOMPARE(view.currentPageIndex(), 0);

        // Going to the turned last sheet puts it under the view's middle.
        view.goToSheet(5);
        QCOMPARE(view.currentPageIndex(), 5);
        QCOMPARE(view.pageAt(middle(), false), 5);
    }
};

QTEST_MAIN(TestDrawingView)
#include "TestDrawingView.moc"
