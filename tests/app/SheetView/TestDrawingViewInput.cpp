/*
 * Drives a DrawingView with made-up wheel, mouse and key events and then checks its scale, its
 * scroll position, whether it is panning, its cursor shape and its current page. Each test builds
 * a fresh view with makeView, over a generated PDF of equal 600 × 400 point sheets. Some tests
 * also attach a Canvas, whose controller sees key presses before the view and counts its focus
 * claims. Tests that depend on a setting write it before building the view. cleanup destroys the
 * view and restores the default settings, so a setting written by one data row never reaches the
 * next.
 */
#include "Canvas/CanvasController.h"
#include "Canvas/CanvasSheetClient.h"
#include "Near.h"
#include "Settle.h"
#include "SheetView/DrawingView.h"
#include "TestPdfs.h"
#include "TestSettingsStore.h"

#include "Pdf/PdfDocument.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// The pane's canvas controller over the view's drawing, counting its focus claims.
struct Canvas
{
    // Built over a new MarkupCollection of the view's document for each Canvas, so what one test
    // draws never reaches another.
    CanvasController controller;
    // Counts the controller's onFocusClaim calls. Tests expect exactly 1 after a middle-button
    // press, or wait until it is above 0 after focusing the view.
    int focusClaims = 0;

    explicit Canvas(DrawingView& view) : controller(std::make_shared<MarkupCollection>(view.document()))
    {
        controller.onFocusClaim = [this] { ++focusClaims; };
        // Makes the controller the view's client. This is the path by which Escape and tool
        // letters reach the canvas before the view in the tests below.
        view.setClient(CanvasSheetClient::of(&controller));
    }
};

} // namespace

class TestDrawingViewInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;
    // Kept between calls so that makeView can return a reference. It is reset in cleanup before
    // the settings are restored.
    std::unique_ptr<DrawingView> m_view;

    // Resizes the view to 800 × 600, shows it, waits until it is exposed and settles it. This
    // makes layout-dependent values, such as the fit scale and page rects, final before a test
    // reads them. A failed exposure records a failure and still returns the view.
    DrawingView& makeView(int pages = 4)
    {
        m_view = std::make_unique<DrawingView>();
        m_view->resize(800, 600);
        // Builds `pages` identical sheets. The default of four lets the page keys move both ways
        // and stop at each end.
        m_view->configure(PdfDocument::openBytes(makeTestPdf(QList<TestPage>(pages, TestPage{QSizeF(600, 400)})),
                                                 QStringLiteral("test.pdf")));
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            QTest::qFail("the view's window was not exposed", __FILE__, __LINE__);
        settle();
        return *m_view;
    }

    // Sends a wheel event the way the window system does: to the widget under the pointer.
    static bool wheel(QWidget* target, const QPointF& position, QPoint angle,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Carries only an angle delta and no pixel delta, as a notched mouse wheel does. The final
        // false is the event's inverted flag.
        QWheelEvent event(position, target->mapToGlobal(position), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        // Returns whether the receiver accepted the event. Tests assert this where the view must
        // claim the wheel, even when it then does nothing with it.
        return event.isAccepted();
    }

    // Pass text only where the receiver reads the typed character, as the tool-letter test does.
    // Pass autoRepeat for the repeated release-and-press pairs of a held key.
    static void key(QWidget* target, QEvent::Type type, int key, bool autoRepeat = false,
                    const QString& text = QString())
    {
        QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
        QApplication::sendEvent(target, &event);
    }

    static void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPointF& position)
    {
        // A release reports no buttons held. A press or a move reports just the given button,
        // matching the state the window system gives after each kind of event.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

private slots:
    // One settings store for the whole run; between tests only its values are reset.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void cleanup()
    {
        m_view.reset();
        // Data rows write wheel settings. Restoring the defaults here keeps a reversed or scroll
        // setting out of later rows.
        AppSettings::instance().resetToDefaults();
    }

    void wheelZoomsAboutThePointer_data()
    {
        // The angle is in eighths of a degree, so 120 is one notch. Reversed and step are left
        // invalid when the row keeps the default. The factor is the expected ratio of the new
        // scale to the old.
        QTest::addColumn<int>("angle");
        QTest::addColumn<QVariant>("reversed");
        QTest::addColumn<QVariant>("step");
        QTest::addColumn<double>("factor");
        const QVariant none;
        // At the default step, one notch scales by 1.08.
        QTest::newRow("one notch") << 120 << none << none << 1.08;
        QTest::newRow("one notch back") << -120 << none << none << 1 / 1.08;
        // Half a notch scales by the square root of one notch's factor: 1.08^0.5 ≈ 1.039.
        QTest::newRow("half a notch") << 60 << none << none << std::pow(1.08, 0.5);
        QTest::newRow("three notches") << 360 << none << none << std::pow(1.08, 3);
        // 600 is five notches, but the expected ratio is 1.08^3 ≈ 1.260. A single event zooms by
        // at most three notches.
        QTest::newRow("five notches in one event") << 600 << none << none << std::pow(1.08, 3);
        QTest::newRow("five notches back") << -600 << none << none << std::pow(1.08, -3);
        // Reversing swaps the directions: a forward notch divides by 1.08 and a backward notch
        // multiplies by it.
        QTest::newRow("reversed") << 120 << QVariant(true) << none << 1 / 1.08;
        QTest::newRow("reversed back") << -120 << QVariant(true) << none << 1.08;
        // The step is a percentage per notch, held within 2..16. A step of 1 or -5 acts as 2,
        // giving 1.02. A step of 30 acts as 16, giving 1.16. A step of 12 is used as it is, giving
        // 1.12.
        QTest::newRow("step 1 acts as 2") << 120 << none << QVariant(1) << 1.02;
        QTest::newRow("step 30 acts as 16") << 120 << none << QVariant(30) << 1.16;
        QTest::newRow("step -5 acts as 2") << 120 << none << QVariant(-5) << 1.02;
        QTest::newRow("step 12") << 120 << none << QVariant(12) << 1.12;
    }

    void wheelZoomsAboutThePointer()
    {
        QFETCH(int, angle);
        QFETCH(QVariant, reversed);
        QFETCH(QVariant, step);
        QFETCH(double, factor);
        if (reversed.isValid())
            AppSettings::instance().setValue(AppSettings::wheelZoomReversedKey, reversed);
        if (step.isValid())
            AppSettings::instance().setValue(AppSettings::wheelZoomStepPercentKey, step);
        DrawingView& view = makeView();
        view.setScaleFactor(4); // the sheet stays larger than the pane, so any point can stay put
        const QPointF pointer(300, 200);
        // Records the page point under the pointer before the zoom. After the zoom, mapping it
        // back to the view must land within one pixel of the pointer.
        const QPointF sheetPoint = view.convertToPage(pointer, 0);
        const double before = view.scaleFactor();

        QVERIFY(wheel(view.viewport(), pointer, QPoint(0, angle)));
        // Compares the ratio rather than the absolute scale, so each row's factor is checked as it
        // is written in the data.
        QVERIFY(qFuzzyCompare(view.scaleFactor() / before, factor));
        // A wheel zoom gives the view to the user. The scroll-mode test shows that this stops a
        // resize from refitting the sheet.
        QVERIFY(view.userOwnsView());
        const QPointF now = view.convertToView(sheetPoint, 0);
        // On failure, the message gives the mapped point, the scale, the page's position and the
        // viewport size, enough to see which one put the point out of place.
        QVERIFY2(near(now, pointer, 1), qPrintable(QStringLiteral("%1 %2 scale %3 page %4,%5 %6x%7")
                                                       .arg(now.x())
                                                       .arg(now.y())
                                                       .arg(view.scaleFactor())
                                                       .arg(view.pageRectInView(0).x())
                                                       .arg(view.pageRectInView(0).y())
                                                       .arg(view.viewport()->width())
                                                       .arg(view.viewport()->height())));
    }

    void wheelStopsAtTheZoomLimits_data()
    {
        // 32 is the largest scale and 0.05 the smallest. Each row wheels further past its limit.
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("angle");
        QTest::newRow("largest") << 32.0 << 120;
        QTest::newRow("smallest") << 0.05 << -120;
    }

    void wheelStopsAtTheZoomLimits()
    {
        QFETCH(double, limit);
        QFETCH(int, angle);
        DrawingView& view = makeView();
        view.setScaleFactor(limit);
        // Scrolling first moves the page away from where a fit would place it. An unchanged page
        // rect then shows that the wheel neither zoomed nor scrolled.
        view.scrollContent(QPointF(40, 40));
        const QRectF page = view.pageRectInView(0);
        QVERIFY(wheel(view.viewport(), QPointF(100, 100), QPoint(0, angle)));
        // The scale stays exactly at the limit: it is not clamped back after a step past it.
        QCOMPARE(view.scaleFactor(), limit);
        QCOMPARE(view.pageRectInView(0), page);
    }

    // In the default zoom mode, a horizontal wheel is accepted but changes neither the scale nor
    // the page's position.
    void horizontalWheelIsSwallowedInZoomMode()
    {
        DrawingView& view = makeView();
        view.setScaleFactor(3);
        const QRectF page = view.pageRectInView(0);
        QVERIFY(wheel(view.viewport(), QPointF(100, 100), QPoint(120, 0)));
        QCOMPARE(view.scaleFactor(), 3.0);
        QCOMPARE(view.pageRectInView(0), page);
    }

    void scrollModeScrollsAndCommandZooms()
    {
        // Written before makeView. In scroll mode a plain wheel scrolls, and a wheel with Control
        // zooms.
        AppSettings::instance().setValue(AppSettings::wheelActionKey, QStringLiteral("scroll"));
        DrawingView& view = makeView();
        view.setScaleFactor(3);
        // setScaleFactor alone does not give the view to the user; the wheel scroll below does.
        QVERIFY(!view.userOwnsView());
        const int top = view.verticalScrollBar()->value();
        // An angle of -120 is one notch backward, which scrolls down, so the vertical bar's value
        // rises.
        wheel(view.viewport(), QPointF(100, 100), QPoint(0, -120));
        QCOMPARE(view.scaleFactor(), 3.0);
        QVERIFY(view.verticalScrollBar()->value() > top);
        QVERIFY(view.userOwnsView());

        QVERIFY(wheel(view.viewport(), QPointF(100, 100), QPoint(0, 120), Qt::ControlModifier));
        // One notch with Control zooms at the default step: 3 × 1.08 = 3.24.
        QCOMPARE(view.scaleFactor(), 3.0 * 1.08);

        // The view is the user's: a resize no longer fits the sheet.
        view.resize(1000, 700);
        settle();
        // The scale is still 3.24 after the resize, because the user owns the view.
        QCOMPARE(view.scaleFactor(), 3.0 * 1.08);
    }

    void wheelOverAnotherWindowIsLeftAlone()
    {
        // Another top-level window with the same geometry covers the view, and the wheel goes to
        // that window as the window system would send it.
        DrawingView& view = makeView();
        QWidget other;
        other.setGeometry(view.geometry());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const double before = view.scaleFactor();
        wheel(&other, QPointF(100, 100), QPoint(0, 120));
        QCOMPARE(view.scaleFactor(), before);
        // The view was neither zoomed nor given to the user.
        QVERIFY(!view.userOwnsView());
    }

    // A floating bar lies over the sheet in the same window: the wheel over it is the
    // bar's, in either wheel mode.
    void wheelOverAFloatingBarIsLeftAlone()
    {
        // Built in a plain window rather than through makeView, so that a sibling bar can overlap
        // the view.
        QWidget window;
        window.resize(800, 600);
        auto* view = new DrawingView(&window);
        view->setGeometry(window.rect());
        view->configure(PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400)}}), QStringLiteral("test.pdf")));
        // Placed as the pane's bars are: a child of the window, over the sheet.
        QWidget bar(&window);
        bar.setGeometry(QRect(20, 20, 160, 40));
        window.show();
        bar.raise();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        const double before = view->scaleFactor();
        wheel(&bar, QPointF(10, 10), QPoint(0, 120));
        // Both a plain wheel and a wheel with Control go to the bar, and neither changes the view.
        wheel(&bar, QPointF(10, 10), QPoint(0, 120), Qt::ControlModifier);
        QCOMPARE(view->scaleFactor(), before);
        QVERIFY(!view->userOwnsView());
        // Beside the bar the wheel zooms as before.
        QVERIFY(wheel(view->viewport(), QPointF(300, 200), QPoint(0, 120)));
        // The same wheel sent to the viewport beside the bar still zooms, so the bar's wheels
        // above were left alone because of where they landed.
        QVERIFY(view->scaleFactor() != before);
    }

    // The view holds its wheel monitor only while it is shown: hiding it removes the monitor and
    // showing it again restores it.
    void wheelMonitorFollowsVisibility()
    {
        DrawingView& view = makeView();
        QVERIFY(view.hasWheelMonitor());
        view.hide();
        QVERIFY(!view.hasWheelMonitor());
        view.show();
        QVERIFY(view.hasWheelMonitor());
    }

    void middleButtonPansAndDoubleClickFits()
    {
        DrawingView& view = makeView();
        Canvas canvas(view);
        view.setScaleFactor(3);
        const QPointF sheetPoint = view.convertToPage(QPointF(200, 200), 0);
        mouse(view.viewport(), QEvent::MouseButtonPress, Qt::MiddleButton, QPointF(200, 200));
        QVERIFY(view.isPanning());
        // A middle press claims focus for the canvas exactly once.
        QCOMPARE(canvas.focusClaims, 1);
        QCOMPARE(view.viewport()->cursor().shape(), Qt::ClosedHandCursor);
        // Drags 60 to the right and 30 up, from (200, 200) to (260, 170).
        mouse(view.viewport(), QEvent::MouseMove, Qt::MiddleButton, QPointF(260, 170));
        // The sheet moved with the pointer.
        QVERIFY(near(view.convertToView(sheetPoint, 0), QPointF(260, 170), 1));
        mouse(view.viewport(), QEvent::MouseButtonRelease, Qt::MiddleButton, QPointF(260, 170));
        QVERIFY(!view.isPanning());
        QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);

        // A middle double click ends any pan and fits the sheet to the view.
        mouse(view.viewport(), QEvent::MouseButtonDblClick, Qt::MiddleButton, QPointF(260, 170));
        QVERIFY(!view.isPanning());
        // The expected scale is 800/600 ≈ 1.333, which fits the 600-point sheet width to the
        // 800-wide view. The sheet is then 400 × 1.333 ≈ 533 high, so it fits the 600 height too.
        QCOMPARE(view.scaleFactor(), 800.0 / 600.0);

        // The right button is not the view's.
        mouse(view.viewport(), QEvent::MouseButtonPress, Qt::RightButton, QPointF(100, 100));
        // A right press does not start a pan.
        QVERIFY(!view.isPanning());
    }

    void spaceArmsTheHandAndIgnoresAutoRepeat()
    {
        DrawingView& view = makeView();
        Canvas canvas(view);
        view.setScaleFactor(3);
        // A space press arms the hand, and the cursor becomes an open hand.
        key(&view, QEvent::KeyPress, Qt::Key_Space);
        QVERIFY(view.spaceIsDown());
        QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);
        // X11 auto-repeat: release and press pairs while the key is held.
        for (int i = 0; i < 3; ++i) {
            // These releases carry autoRepeat, so none of them disarms the hand.
            key(&view, QEvent::KeyRelease, Qt::Key_Space, true);
            key(&view, QEvent::KeyPress, Qt::Key_Space, true);
            QVERIFY(view.spaceIsDown());
        }
        // Holding space does not switch the canvas tool.
        QCOMPARE(canvas.controller.activeToolKind(), ToolKind::select);

        // With the hand armed, a left press pans instead of going to the canvas tool.
        mouse(view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, QPointF(200, 200));
        QVERIFY(view.isPanning());
        key(&view, QEvent::KeyPress, Qt::Key_Escape);
        QVERIFY(!view.isPanning());
        // Escape ends the pan, but the hand stays armed while space is held, so the cursor goes
        // back to an open hand.
        QCOMPARE(view.viewport()->cursor().shape(), Qt::OpenHandCursor);

        key(&view, QEvent::KeyRelease, Qt::Key_Space);
        QVERIFY(!view.spaceIsDown());
        QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
        // Once space is released, a left press no longer pans.
        mouse(view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, QPointF(200, 200));
        QVERIFY(!view.isPanning());
    }

    void escapeConsumedByTheCanvasKeepsThePan()
    {
        DrawingView& view = makeView();
        Canvas canvas(view);
        // The rectangle tool gives the canvas something to unwind on the first Escape: it goes
        // back to the select tool.
        canvas.controller.setActiveToolKind(ToolKind::rectangle);
        mouse(view.viewport(), QEvent::MouseButtonPress, Qt::MiddleButton, QPointF(200, 200));
        // The canvas takes this Escape (it goes back to the select tool); the pan goes on.
        key(&view, QEvent::KeyPress, Qt::Key_Escape);
        QCOMPARE(canvas.controller.activeToolKind(), ToolKind::select);
        QVERIFY(view.isPanning());
        // With nothing left to unwind, Escape reaches the view and ends the pan.
        key(&view, QEvent::KeyPress, Qt::Key_Escape);
        QVERIFY(!view.isPanning());
    }

    void pageKeysTurnSheets_data()
    {
        // Each row gives a start page, a key and the expected page over the four sheets 0..3. The
        // last two rows show that paging stops at each end and does not wrap.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << 1;
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("page up") << 2 << int(Qt::Key_PageUp) << 1;
        QTest::newRow("left") << 2 << int(Qt::Key_Left) << 1;
        QTest::newRow("page down on the last") << 3 << int(Qt::Key_PageDown) << 3;
        QTest::newRow("page up on the first") << 0 << int(Qt::Key_PageUp) << 0;
    }

    void pageKeysTurnSheets()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        DrawingView& view = makeView();
        // With a canvas attached, the page keys pass through the canvas and still turn the sheet.
        Canvas canvas(view);
        view.goToPage(start);
        // Qualified because the fetched int named key hides the helper of the same name.
        TestDrawingViewInput::key(&view, QEvent::KeyPress, key);
        QCOMPARE(view.currentPageIndex(), expected);
    }

    void keysConsumedByTheCanvasGoNoFurther()
    {
        DrawingView& view = makeView();
        Canvas canvas(view);
        // A tool letter is the canvas's; the page keys are the view's.
        key(&view, QEvent::KeyPress, Qt::Key_R, false, QStringLiteral("r"));
        QCOMPARE(canvas.controller.activeToolKind(), ToolKind::rectangle);
        key(&view, QEvent::KeyPress, Qt::Key_PageDown);
        QCOMPARE(view.currentPageIndex(), 1);
    }

    void zoomCommandsScaleAboutTheMiddle()
    {
        DrawingView& view = makeView();
        view.setScaleFactor(2);
        const QPointF middle(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
        const QPointF sheetPoint = view.convertToPage(middle, 0);
        view.zoomIn();
        // zoomIn takes the scale from 2 to 2.5 and zoomOut brings it back to 2. Both keep the page
        // point at the viewport's middle within one pixel.
        QCOMPARE(view.scaleFactor(), 2.5);
        QVERIFY(near(view.convertToView(sheetPoint, 0), middle, 1));
        view.zoomOut();
        QCOMPARE(view.scaleFactor(), 2.0);
        QVERIFY(near(view.convertToView(sheetPoint, 0), middle, 1));
    }

    void focusIsClaimedForThePane()
    {
        DrawingView& view = makeView();
        Canvas canvas(view);
        // A second focusable window is shown first, so that activating the view is a real change
        // of focus.
        QWidget other;
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        view.activateWindow();
        view.setFocus();
        // Waits, because window activation and the focus change arrive through the event loop.
        QTRY_VERIFY(canvas.focusClaims > 0);
    }
};

QTEST_MAIN(TestDrawingViewInput)
#include "TestDrawingViewInput.moc"
