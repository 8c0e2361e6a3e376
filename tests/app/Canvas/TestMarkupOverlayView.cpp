// The overlay view: pointer events sent through it reach the tools, the hand pan or the
// sheet view; cursors; sessions ended when their sheet scrolls away; floating bars; drops.
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"

#include "Measuring/CalibrationSession.h"
#include "Panels/SearchSession.h"
#include "Tools/MoveCopyBar.h"
#include "Tools/MoveCopySession.h"
#include "Widgets/ChromePanel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Whether a floating panel with the title shows over the pane's window.
bool visiblePanel(const CanvasPane& pane, const QString& title)
{
    // Searches every ChromePanel under the overlay's top-level window, so a panel counts wherever
    // it is parented in that window; a hidden panel with the title does not count.
    const QList<ChromePanel*> panels = pane.overlay->window()->findChildren<ChromePanel*>();
    return std::any_of(panels.begin(), panels.end(),
                       [&](const ChromePanel* panel) { return panel->isVisible() && panel->title() == title; });
}

// A tool that only records each pointer call it gets, in order, with its page point and event, so
// routing can be checked without any drawing.
class OverlayRecordingTool : public ToolController
{
public:
    struct Call
    {
        QString operation;
        PagePoint point;
        PointerEvent event;
    };
    QList<Call> calls;

    using ToolController::ToolController;
    void mouseDown(const PagePoint& p, const PointerEvent& e) override { calls.append({"down", p, e}); }
    void mouseDragged(const PagePoint& p, const PointerEvent& e) override { calls.append({"drag", p, e}); }
    void mouseUp(const PagePoint& p, const PointerEvent& e) override { calls.append({"up", p, e}); }
    void doubleClick(const PagePoint& p, const PointerEvent& e) override { calls.append({"double", p, e}); }
    void rightMouseDown(const PagePoint& p, const PointerEvent& e) override { calls.append({"right", p, e}); }
    bool wantsLineworkSnapping() const override { return false; }
};

// Installs a fresh recorder in the pen's slot and makes the pen active. The canvas takes ownership
// through the moved unique_ptr, and the returned pointer stays usable while the canvas keeps that
// tool.
OverlayRecordingTool* recordingPen(CanvasPane& pane)
{
    auto tool = std::make_unique<OverlayRecordingTool>(pane.canvas.get());
    OverlayRecordingTool* result = tool.get();
    pane.canvas->replaceTool(ToolKind::pen, std::move(tool));
    pane.canvas->setActiveToolKind(ToolKind::pen);
    return result;
}

QPoint roundPoint(const QPointF& point)
{
    // toPoint rounds each coordinate to the nearest integer, because the QTest mouse helpers take
    // whole widget pixels; the checks below allow 1.5 points for this rounding.
    return point.toPoint();
}

} // namespace

class TestMarkupOverlayView : public QObject
{
    Q_OBJECT

private slots:
    void pointerEventsReachTheActiveTool()
    {
        CanvasPane pane(CanvasPane::drawing());
        OverlayRecordingTool* tool = recordingPen(pane);
        // Counts onFocusClaim calls: the press-and-release sequence should claim the pane exactly
        // once.
        int claims = 0;
        pane.canvas->onFocusClaim = [&] { ++claims; };
        // Page points are mapped to overlay pixels for sheet 0, so after rounding the press lands
        // near page (120, 80).
        const QPoint at = roundPoint(pane.overlayPointOf({120, 80}, 0));
        const QPoint to = roundPoint(pane.overlayPointOf({220, 180}, 0));

        QTest::mousePress(pane.overlay, Qt::LeftButton, Qt::NoModifier, at);
        // Qt Test moves with the button held: a drag.
        QTest::mouseMove(pane.overlay, to);
        QTest::mouseRelease(pane.overlay, Qt::LeftButton, Qt::NoModifier, to);

        QCOMPARE(claims, 1);
        // hasFocus is false for widgets in an inactive window, so under an inactive test window
        // the focus check is let pass.
        QVERIFY(pane.view->hasFocus() || !pane.view->isActiveWindow());
        QStringList operations;
        for (const OverlayRecordingTool::Call& call : std::as_const(tool->calls))
            operations.append(call.operation);
        // Exactly one down, one drag and one up, in that order: a move with the button held must
        // reach the tool as a drag.
        QCOMPARE(operations, (QStringList{"down", "drag", "up"}));
        QVERIFY(std::abs(tool->calls[0].point.x - 120) < 1.5 && std::abs(tool->calls[0].point.y - 80) < 1.5);
        QVERIFY(std::abs(tool->calls[2].point.x - 220) < 1.5);

        // A right click claims the pane too, and reaches the tool as a secondary press.
        QTest::mouseClick(pane.overlay, Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(claims, 2);
        QCOMPARE(tool->calls.last().operation, QStringLiteral("right"));
    }

    void spaceDragPansAndTheToolSeesNothing()
    {
        CanvasPane pane(CanvasPane::drawing());
        OverlayRecordingTool* tool = recordingPen(pane);
        pane.view->setScaleFactor(3);
        pane.view->setFocus();
        const QPoint at(300, 300);
        // Space held on the view switches the overlay to an open hand before any press.
        QTest::keyPress(pane.view.get(), Qt::Key_Space);
        QVERIFY(pane.view->spaceIsDown());
        QCOMPARE(pane.overlay->cursor().shape(), Qt::OpenHandCursor);

        // Records where page (100, 100) sits on the overlay, to measure the pan afterwards.
        const double before = pane.canvas->overlayPoint({100, 100}, 0)->x();
        QTest::mousePress(pane.overlay, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(pane.overlay->routingPanToPDFView());
        QVERIFY(pane.view->isPanning());
        QCOMPARE(pane.overlay->cursor().shape(), Qt::ClosedHandCursor);
        // Built by hand so the held left button travels in the event's buttons state while the
        // button field stays NoButton, as for a real drag move.
        QMouseEvent drag(QEvent::MouseMove, at - QPoint(40, 0), pane.overlay->mapToGlobal(QPointF(at - QPoint(40, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane.overlay, &drag);
        QTest::mouseRelease(pane.overlay, Qt::LeftButton, Qt::NoModifier, at - QPoint(40, 0));

        // The pan takes the press, move and release, so the tool records nothing. A 40 pixel
        // leftward drag shifts the page exactly 40 overlay pixels left even at scale 3, so the pan
        // follows screen pixels, not page points.
        QVERIFY(tool->calls.isEmpty());
        QVERIFY(!pane.view->isPanning());
        QVERIFY(!pane.overlay->routingPanToPDFView());
        QCOMPARE(pane.canvas->overlayPoint({100, 100}, 0)->x(), before - 40);
        // Space still held: the open hand stays; released: the tool's own cursor.
        QCOMPARE(pane.overlay->cursor().shape(), Qt::OpenHandCursor);
        // Once space is released, the cursor returns to the active pen's cross.
        QTest::keyRelease(pane.view.get(), Qt::Key_Space);
        QCOMPARE(pane.overlay->cursor().shape(), Qt::CrossCursor);
    }

    void wheelEventsGoOnToTheSheetView_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("scroll") << "scroll";
        QTest::newRow("zoom") << "zoom";
    }

    void wheelEventsGoOnToTheSheetView()
    {
        QFETCH(QString, action);
        // A settings store held for this case only, under which the wheel action is set to the
        // row's value.
        TestSettingsStore store;
        AppSettings::instance().setValue(AppSettings::wheelActionKey, action);
        CanvasPane pane(CanvasPane::drawing());
        pane.view->setScaleFactor(3);
        const double scale = pane.view->scaleFactor();
        const QPointF before = *pane.canvas->overlayPoint({100, 100}, 0);
        // Sent the way the window system does: to the widget under the pointer, the overlay.
        QWheelEvent event(QPointF(300, 300), pane.overlay->mapToGlobal(QPointF(300, 300)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the overlay, which must pass it on to the sheet view. A delta of −120 is one
        // standard notch (angle deltas are in eighths of a degree). Under zoom the scale drops;
        // under scroll the scale stays and the page moves.
        QApplication::sendEvent(pane.overlay, &event);
        if (action == "zoom")
            QVERIFY(pane.view->scaleFactor() < scale);
        else
            QVERIFY(pane.view->scaleFactor() == scale && *pane.canvas->overlayPoint({100, 100}, 0) != before);
    }

    void cursorFollowsTheTool_data()
    {
        QTest::addColumn<ToolKind>("kind");
        QTest::addColumn<Qt::CursorShape>("shape");
        QTest::newRow("pen") << ToolKind::pen << Qt::CrossCursor;
        QTest::newRow("text highlight") << ToolKind::textHighlight << Qt::IBeamCursor;
        QTest::newRow("select") << ToolKind::select << Qt::ArrowCursor;
    }

    void cursorFollowsTheTool()
    {
        QFETCH(ToolKind, kind);
        QFETCH(Qt::CursorShape, shape);
        CanvasPane pane(CanvasPane::drawing());
        pane.canvas->setActiveToolKind(kind);
        // Refreshed explicitly so the cursor is read right after the tool change.
        pane.overlay->refreshCursor();
        QCOMPARE(pane.overlay->cursor().shape(), shape);
    }

    void scrollingAwayEndsTheCalibrationButKeepsTheSearch()
    {
        CanvasPane pane(CanvasPane::drawing());
        // Both sessions are opened on the first sheet. Going to sheet 2 must end the calibration
        // and hide its panel, while the search session and its panel stay.
        CalibrationSession::begin(*pane.canvas, false, CalibrationSession::Purpose::measure);
        SearchSession::begin(*pane.canvas);
        QVERIFY(pane.canvas->session<CalibrationSession>());
        QVERIFY(pane.overlay->sessionPanel(pane.overlay->canvas()->session<CalibrationSession>())->isVisible());
        pane.view->goToSheet(2);
        CanvasPane::settle();
        QVERIFY(!pane.canvas->session<CalibrationSession>());
        QVERIFY(!visiblePanel(pane, QStringLiteral("Calibrate")));
        QVERIFY(pane.canvas->session<SearchSession>());
        QVERIFY(pane.overlay->sessionPanel(pane.overlay->canvas()->session<SearchSession>())->isVisible());
    }

    void barsArePlacedInThePane()
    {
        CanvasPane pane(CanvasPane::drawing());
        CalibrationSession::begin(*pane.canvas, false, CalibrationSession::Purpose::measure);
        SearchSession::begin(*pane.canvas);
        // The overlay's rectangle in window coordinates, the same frame the panels' geometry is
        // compared in.
        const QRect overlay(pane.overlay->mapTo(pane.overlay->window(), QPoint(0, 0)), pane.overlay->size());
        const QRect calibration = pane.overlay->sessionPanel(pane.overlay->canvas()->session<CalibrationSession>())->geometry();
        // The calibration panel sits 12 pixels in from the overlay's bottom-left. QRect's right
        // and bottom are inclusive, hence the +1 on both sides.
        QCOMPARE(calibration.left(), overlay.left() + 12);
        QCOMPARE(calibration.bottom() + 1, overlay.bottom() + 1 - 12);
        // The search panel sits 12 pixels in from the overlay's top-right.
        const QRect search = pane.overlay->sessionPanel(pane.overlay->canvas()->session<SearchSession>())->geometry();
        QCOMPARE(search.right() + 1, overlay.right() + 1 - 12);
        QCOMPARE(search.top(), overlay.top() + 12);
        QVERIFY(pane.overlay->sessionPanel(pane.overlay->canvas()->session<SearchSession>())->field()->hasFocus()
                || !pane.view->isActiveWindow());
        QVERIFY(!pane.canvas->session<SearchSession>()->needsFocus);
    }

    // A bar's field takes only typing its session uses, and Escape in it ends the session
    // and gives the keyboard back to the sheet.
    void barFieldsTakeOnlyUsableTypingAndEndOnEscape()
    {
        TestSettingsStore store;
        CanvasPane pane(CanvasPane::drawing());
        // Here the window must really be active, because each focus check below is strict rather
        // than excused for an inactive window.
        pane.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pane.view.get()));

        // The search field takes the focus and the typing, which becomes the query.
        SearchSession::begin(*pane.canvas);
        QLineEdit* find = pane.overlay->sessionPanel(pane.overlay->canvas()->session<SearchSession>())->field();
        // QTRY_VERIFY polls until a timeout, since focus reaches the field through queued events.
        QTRY_VERIFY(find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("beam"));
        QCOMPARE(find->text(), QStringLiteral("beam"));
        QCOMPARE(pane.canvas->session<SearchSession>()->query(), QStringLiteral("beam"));
        // Escape in the search field ends the session, hides the Find panel and hands focus back
        // to the view.
        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(!pane.canvas->session<SearchSession>());
        QVERIFY(!visiblePanel(pane, QStringLiteral("Find")));
        QVERIFY(pane.view->hasFocus());

        // The rotation angle typed on the sheet is the draft the distance field goes on from.
        const Markup box = CanvasPane::rectangle(0, 200, 150);
        pane.collection->add(box, QStringLiteral("Add"));
        pane.canvas->select({box.id});
        // In rotate mode with a base point set, the digit typed on the view becomes the session's
        // distanceDraft. The bar's field then takes focus and carries on from that draft, so
        // typing 5 makes 45.
        MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::rotate);
        pane.canvas->session<MoveCopySession>()->setBasePoint({100, 100});
        QTest::keyClick(pane.view.get(), Qt::Key_4, Qt::NoModifier);
        QCOMPARE(pane.canvas->session<MoveCopySession>()->distanceDraft, QStringLiteral("4"));
        auto* typed = qobject_cast<MoveCopyBar*>(pane.overlay->panel(MarkupOverlayView::Bar::moveCopy)->content());
        QLineEdit* distance = typed->field();
        QTRY_VERIFY(distance->hasFocus());
        QTest::keyClicks(distance, QStringLiteral("5"));
        QCOMPARE(distance->text(), QStringLiteral("45"));
        // Escape in the field steps back a click and gives the keys back to the sheet.
        QTest::keyClick(distance, Qt::Key_Escape);
        QVERIFY(pane.canvas->session<MoveCopySession>());
        // Escape in the field clears the base point but keeps the session, and focus returns to
        // the view.
        QVERIFY(!pane.canvas->session<MoveCopySession>()->basePoint);
        QVERIFY(pane.view->hasFocus());
        // Ended here so the move-copy session does not outlive this case's pane.
        pane.canvas->endSession<MoveCopySession>();
    }

    void propertiesBarSitsAboveTheSelection()
    {
        CanvasPane pane(CanvasPane::drawing());
        const Markup box = CanvasPane::rectangle(0, 200, 150);
        pane.collection->add(box, QStringLiteral("Add"));
        pane.canvas->select({box.id});
        const ChromePanel* bar = pane.overlay->panel(MarkupOverlayView::Bar::properties);
        QVERIFY(bar->isVisible());
        // barAnchorRect is in overlay coordinates; adding the overlay's offset in the window
        // brings it into the bar's frame. The bar's inclusive bottom edge plus 1 must then sit 10
        // pixels above the anchor, within 1 pixel for rounding.
        const QRectF anchor = *pane.overlay->barAnchorRect();
        const QPointF offset = pane.overlay->mapTo(pane.overlay->window(), QPointF(0, 0));
        QVERIFY(std::abs(bar->geometry().bottom() + 1 - (anchor.top() + offset.y() - 10)) <= 1);
        // Another tool hides it.
        pane.canvas->setActiveToolKind(ToolKind::pen);
        QVERIFY(!bar->isVisible());
    }

    void dropsOpenPDFsOnly_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("opened");
        // The extension match ignores case, non-PDF files in a mixed drop are skipped, and a drop
        // with no PDF is refused when the drag enters.
        QTest::newRow("upper-case extension") << QStringList{"Plan.PDF"} << true << QStringList{"Plan.PDF"};
        QTest::newRow("a PDF and a PNG") << QStringList{"Plan.pdf", "photo.png"} << true << QStringList{"Plan.pdf"};
        QTest::newRow("a text file") << QStringList{"notes.txt"} << false << QStringList{};
    }

    void dropsOpenPDFsOnly()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, accepted);
        QFETCH(QStringList, opened);
        QTemporaryDir folder;
        QList<QUrl> urls;
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file gets real content of the type its name claims: a PNG image, plain text, or
            // a generated one-page PDF.
            if (name.endsWith(QLatin1String("png"))) {
                QImage image(4, 4, QImage::Format_RGB32);
                image.fill(Qt::red);
                image.save(&file, "PNG");
            } else if (name.endsWith(QLatin1String("txt"))) {
                file.write("just text\n");
            } else {
                file.write(makeTestPdf({TestPage{QSizeF(200, 100)}}));
            }
            file.close();
            urls.append(QUrl::fromLocalFile(file.fileName()));
        }
        QStringList seen;
        // The static hook records each path it is asked to open; only file names are kept, so rows
        // compare without the temporary folder path.
        MarkupOverlayView::openDroppedDocument = [&](const QString& path) { seen.append(QFileInfo(path).fileName()); };
        CanvasPane pane(CanvasPane::drawing());
        QMimeData data;
        data.setUrls(urls);
        // Drag enter decides acceptance, and the drop is only sent when the enter was accepted.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane.overlay, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        if (accepted) {
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pane.overlay, &drop);
            QVERIFY(drop.isAccepted());
        }
        QCOMPARE(seen, opened);
        // Reset because the hook is static and still captures this case's local list, which is
        // destroyed when the case returns.
        MarkupOverlayView::openDroppedDocument = nullptr;
    }
};

// QTEST_MAIN supplies main and the application object, and the generated moc include below
// provides the meta-object for the Q_OBJECT class.
QTEST_MAIN(TestMarkupOverlayView)
#include "TestMarkupOverlayView.moc"
