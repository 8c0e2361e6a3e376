/*
 * Drives the rectangle, line, arrow and ellipse tools through real pointer and key events on a
 * CanvasPane, then checks the markups, undo steps, selection and active tool that result. Each
 * test builds a ShapePane, which settles the pane, fixes the zoom and page, and activates one
 * tool; points are written in page units and mapped to overlay positions through at(). init turns
 * drawing aids off and clears the page display mode before every test, so the tests that need
 * angle lock, snapping or continuous display set those settings themselves. Results are read from
 * the collection and the undo stack only after settle().
 */
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Tools/ShapeTool.h"
#include "Canvas/ToolDefaults.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"

#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

bool nearPoint(const PagePoint& a, const PagePoint& b, double tolerance = 0.05)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

// Formats a point for QVERIFY2 failure messages, e.g. "(100, 200)".
QString describe(const PagePoint& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
}

// A pane over a drawing with its own undo manager, at a given zoom, tool picked.
struct ShapePane
{
    // Declared before pane, so it is constructed first and destroyed last; the pane's drawing is
    // built with a pointer to it.
    UndoManager undo;
    CanvasPane pane;

    // Builds a drawing of the given number of sheets on the member undo manager, fixes the view at
    // the zoom on page 0, then activates the tool; at the default zoom 1 one page unit is one view
    // point, which the tests' distances rely on.
    explicit ShapePane(ToolKind kind, double zoom = 1, int pages = 3) : pane(CanvasPane::drawing(pages, &undo))
    {
        CanvasPane::settle();
        pane.view->zoomIn(); // the user's zoom from now on: the view no longer fits the page
        pane.view->setScaleFactor(zoom);
        pane.view->goToPage(0);
        CanvasPane::settle();
        // Compared exactly because setScaleFactor was given this same value; a mismatch fails the
        // test here rather than skewing every later page-to-view distance.
        if (pane.view->scaleFactor() != zoom)
            QTest::qFail("the view did not take the zoom", __FILE__, __LINE__);
        pane.canvas->setActiveToolKind(kind);
    }

    CanvasController& canvas() { return *pane.canvas; }
    QWidget* overlay() { return pane.overlay; }
    QPointF at(const PagePoint& p, int page = 0) { return pane.overlayPointOf(p, page); }
    // The static_cast takes the tool registered for the kind to be a ShapeTool; only rectangle,
    // line, arrow and ellipse are passed here.
    ShapeTool* tool(ToolKind kind) { return static_cast<ShapeTool*>(canvas().tool(kind)); }
    QUndoStack* stack() { return undo.stack(); }
    void settle() { CanvasPane::settle(); }
};

} // namespace

// Each slot builds its own ShapePane, so no drawing, zoom or undo history carries between tests;
// settings do carry through the store made in initTestCase, which is why init resets them.
class TestShapeTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void init()
    {
        // Snapping would pull points onto one another; the tests that want it turn it on.
        TestSettingsStore::turnDrawingAidsOff();
        // Lets each test start in the default display mode; aShapeKeepsItsSheetInContinuousDisplay
        // sets continuous itself before building its pane.
        AppSettings::instance().remove(AppSettings::pageDisplayModeKey);
    }

    // Four tools times two ways of drawing gives eight rows, each carrying the undo text the
    // commit must leave, e.g. "Add line by clicks" expects "Add line".
    void drawsByDragAndByTwoClicks_data()
    {
        QTest::addColumn<ToolKind>("kind");
        QTest::addColumn<bool>("byDrag");
        QTest::addColumn<QString>("step");
        // step is a C string, used as is for the row name through %s and turned into a QString for
        // the expected undo text.
        for (const auto& [kind, step] :
             {std::pair{ToolKind::rectangle, "Add rectangle"}, std::pair{ToolKind::line, "Add line"},
              std::pair{ToolKind::arrow, "Add arrow"}, std::pair{ToolKind::ellipse, "Add ellipse"}}) {
            QTest::addRow("%s by drag", step) << kind << true << QString::fromLatin1(step);
            QTest::addRow("%s by clicks", step) << kind << false << QString::fromLatin1(step);
        }
    }

    // Both ways must end the same: one undo step, one two-point markup of the tool's kind at from
    // and to, that markup selected, and the tool handed back to select with no draft left; the
    // click way also checks in between that the tool waits and its draft's second point follows
    // the hover.
    void drawsByDragAndByTwoClicks()
    {
        QFETCH(ToolKind, kind);
        QFETCH(bool, byDrag);
        QFETCH(QString, step);
        ShapePane p(kind);
        const PagePoint from{100, 200};
        const PagePoint to{150, 200}; // 50 view points to the right at zoom 1
        if (byDrag) {
            OverlayInput::drag(p.overlay(), p.at(from), p.at(to));
        } else {
            OverlayInput::click(p.overlay(), p.at(from));
            QVERIFY(p.tool(kind)->awaitingSecondPoint());
            OverlayInput::hover(p.overlay(), p.at(to));
            // value(1) gives a default-constructed point when the draft has fewer than two points,
            // so a missing second point fails the nearness check instead of reading out of range.
            QVERIFY(nearPoint(p.tool(kind)->draft()->points.value(1), to));
            OverlayInput::click(p.overlay(), p.at(to));
        }
        p.settle();

        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), step);
        const QList<Markup> markups = p.pane.collection->markups(0);
        QCOMPARE(markups.size(), 1);
        const Markup& added = markups.first();
        // Dereferencing the optional assumes each kind in the data rows maps to a markup kind.
        QCOMPARE(added.kind, *ToolKindInfo::markupKind(kind));
        QCOMPARE(added.points.size(), 2);
        QVERIFY2(nearPoint(added.points[0], from), qPrintable(describe(added.points[0])));
        QVERIFY2(nearPoint(added.points[1], to), qPrintable(describe(added.points[1])));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{added.id});
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        QVERIFY(!p.tool(kind)->hasWorkInProgress());
        // The tool's style for a fresh user: an arrow has its head at the far end.
        if (kind == ToolKind::arrow)
            QCOMPARE(added.style.endEnding->shape, LineEndingShape::closedArrow);
    }

    // The rectangle is drawn with a style armed for the rectangle tool, the line while the armed
    // style names the arrow tool; only the rectangle may take it, the line must get ToolDefaults'
    // line style. Both drags come before one settle, and both markups are read together.
    void aStyleArmedForTheToolWins()
    {
        ShapePane p(ToolKind::rectangle);
        MarkupStyle armed;
        armed.color = {0, 0.4, 0.8, 1};
        armed.lineWidth = 4;
        p.canvas().setTransientStyle(CanvasController::TransientStyle{ToolKind::rectangle, armed, 20, std::nullopt});
        OverlayInput::drag(p.overlay(), p.at({100, 100}), p.at({160, 140}));
        // Armed for another tool: the remembered style.
        p.canvas().setActiveToolKind(ToolKind::line);
        p.canvas().setTransientStyle(CanvasController::TransientStyle{ToolKind::arrow, armed, 20, std::nullopt});
        OverlayInput::drag(p.overlay(), p.at({100, 200}), p.at({160, 240}));
        p.settle();
        QList<Markup> markups = p.pane.collection->markups(0);
        QCOMPARE(markups.size(), 2);
        for (const Markup& markup : markups) {
            if (markup.kind == MarkupKind::rectangle)
                QCOMPARE(markup.style, armed);
            else
                QCOMPARE(markup.style, ToolDefaults::style(ToolKind::line));
            QVERIFY(!markup.fontSize); // a shape has no font size
        }
    }

    // A second click 2 right and 1 down of the first does not commit a shape: the tool keeps
    // waiting with no undo step, the draft still follows a hover to (160, 170), and a click there
    // commits exactly one step.
    void aSecondClickNextToTheFirstWaitsOn()
    {
        ShapePane p(ToolKind::rectangle);
        const PagePoint from{100, 200};
        OverlayInput::click(p.overlay(), p.at(from));
        OverlayInput::click(p.overlay(), p.at(from) + QPointF(2, 1)); // within 3 view points
        p.settle();
        ShapeTool* tool = p.tool(ToolKind::rectangle);
        QVERIFY(tool->awaitingSecondPoint());
        QCOMPARE(p.stack()->count(), 0);
        // The draft still follows the pointer, and a click further off commits.
        OverlayInput::hover(p.overlay(), p.at({160, 170}));
        QVERIFY(nearPoint(tool->draft()->points.value(1), {160, 170}));
        OverlayInput::click(p.overlay(), p.at({160, 170}));
        p.settle();
        QCOMPARE(p.stack()->count(), 1);
    }

    // At zoom 4 one page point is four view points, so 0.7 pt moves 2.8 view points and 0.8 pt
    // moves 3.2; the rows place the line between a click and a drag inside that gap, next to the
    // 3-view-point radius used in aSecondClickNextToTheFirstWaitsOn.
    void aShortDragIsAClick_data()
    {
        QTest::addColumn<double>("pagePoints");
        QTest::addColumn<bool>("commits");
        QTest::newRow("0.7 pt at zoom 4 is a click") << 0.7 << false;
        QTest::newRow("0.8 pt at zoom 4 commits") << 0.8 << true;
    }

    void aShortDragIsAClick()
    {
        QFETCH(double, pagePoints);
        QFETCH(bool, commits);
        ShapePane p(ToolKind::line, 4);
        const PagePoint from{50, 300};
        OverlayInput::drag(p.overlay(), p.at(from), p.at({from.x + pagePoints, from.y}));
        p.settle();
        QCOMPARE(p.stack()->count(), commits ? 1 : 0);
        // A drag read as a click leaves the line tool waiting for its second point exactly when
        // nothing was committed.
        QCOMPARE(p.tool(ToolKind::line)->awaitingSecondPoint(), !commits);
    }

    // Shift-dragging from (200, 200) to (230, 190) spans 30 by 10; the expected far corner (230,
    // 170) stretches the shorter side to 30 in the drag's direction, making a 30 by 30 square.
    void shiftSquaresABox()
    {
        ShapePane p(ToolKind::rectangle);
        const PagePoint from{200, 200};
        OverlayInput::drag(p.overlay(), p.at(from), p.at({230, 190}), Qt::ShiftModifier);
        p.settle();
        const Markup added = p.pane.collection->markups(0).value(0);
        QVERIFY2(nearPoint(added.points.value(1), {230, 170}), qPrintable(describe(added.points.value(1))));
    }

    // With a 15-degree step, a line drawn at 40 degrees is expected at 45 (the nearest multiple),
    // at 40 with Shift held, and at 40 when its end lands on a snap target, the snap taking
    // precedence over the lock.
    void theAngleLockTurnsLines_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("onSnapTarget");
        QTest::addColumn<double>("degrees");
        QTest::newRow("locked") << false << false << 45.0;
        QTest::newRow("Shift frees it") << true << false << 40.0;
        QTest::newRow("the snap target wins") << false << true << 40.0;
    }

    void theAngleLockTurnsLines()
    {
        QFETCH(bool, shift);
        QFETCH(bool, onSnapTarget);
        QFETCH(double, degrees);
        AppSettings::instance().setValue(AppSettings::angleLockKey, true);
        AppSettings::instance().setValue(AppSettings::angleLockStepDegreesKey, 15);
        ShapePane p(ToolKind::line);
        const PagePoint from{100, 100};
        // The end lies 120 page units from the start at 40 degrees, at about (191.93, 177.13).
        const double a = 40 * std::numbers::pi / 180;
        const PagePoint end{from.x + 120 * std::cos(a), from.y + 120 * std::sin(a)};
        // Snapping to linework is turned on only in this row, after init turned drawing aids off;
        // the rectangle's corner at the end is its only target.
        if (onSnapTarget) {
            // A rectangle whose corner lies exactly at the end; the pointer lands beside it.
            p.pane.collection->add(CanvasPane::rectangle(0, end.x, end.y, 40, 40), QStringLiteral("Add rectangle"));
            AppSettings::instance().setValue(AppSettings::snapToLineworkKey, true);
        }
        // The pointer lands 2 view points right of and 2 above the corner, so only the snap can
        // bring the end back onto it, as checked to 1e-6 below.
        const QPointF pointer = p.at(end) + (onSnapTarget ? QPointF(2, -2) : QPointF());
        OverlayInput::drag(p.overlay(), p.at(from), pointer, shift ? Qt::ShiftModifier : Qt::NoModifier);
        p.settle();
        // Only lines are counted, since the snap row also holds the rectangle.
        const QList<Markup> lines = [&] {
            QList<Markup> found;
            for (const Markup& m : p.pane.collection->markups(0))
                if (m.kind == MarkupKind::line)
                    found.append(m);
            return found;
        }();
        QCOMPARE(lines.size(), 1);
        const PagePoint far = lines.first().points.value(1);
        // The drawn angle is taken with atan2 in page coordinates, turned into degrees and
        // compared within 0.1.
        const double drawn = std::atan2(far.y - from.y, far.x - from.x) * 180 / std::numbers::pi;
        QVERIFY2(std::abs(drawn - degrees) < 0.1, qPrintable(QString::number(drawn)));
        if (onSnapTarget)
            QVERIFY(nearPoint(far, end, 1e-6));
    }

    // Return while waiting for the second point leaves the draft unchanged and the tool waiting;
    // Escape drops the draft but keeps the ellipse tool active, unlike a commit, and no undo step
    // results.
    void escapeDropsTheDraftAndReturnChangesNothing()
    {
        ShapePane p(ToolKind::ellipse);
        OverlayInput::click(p.overlay(), p.at({100, 100}));
        OverlayInput::hover(p.overlay(), p.at({180, 140}));
        ShapeTool* tool = p.tool(ToolKind::ellipse);
        const Markup draft = *tool->draft();
        QTest::keyClick(p.pane.view.get(), Qt::Key_Return);
        QCOMPARE(*tool->draft(), draft);
        QVERIFY(tool->awaitingSecondPoint());
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!tool->hasWorkInProgress());
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::ellipse);
        p.settle();
        QCOMPARE(p.stack()->count(), 0);
    }

    // With a calibration of 0.5 on sheet 0, the 100 by 40 page-unit drag must read "50 × 20 mm"
    // and a length of 100 must read "50 mm".
    void theDraftShowsItsSize()
    {
        ShapePane p(ToolKind::rectangle);
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{0.5}};
        p.pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        OverlayInput::press(p.overlay(), p.at({100, 100}));
        OverlayInput::dragTo(p.overlay(), p.at({200, 140}));
        const ShapeTool* tool = p.tool(ToolKind::rectangle);
        QCOMPARE(p.canvas().boxSizeReadout(*tool->anchor(), tool->draft()->points[1], 0),
                 std::optional<QString>(QStringLiteral("50 × 20 mm")));
        QCOMPARE(p.canvas().dimensionReadout(100), std::optional<QString>(QStringLiteral("50 mm")));
        // The overlay draws it: the accent blue appears next to the pointer.
        QImage shot(p.overlay()->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        p.overlay()->render(&shot);
        // The label is searched in a 40 by 12 pixel area starting 20 right of and 20 below the
        // pointer; a pixel counts as accent when its blue beats its red by more than 40 and its
        // alpha is above 200.
        const QPoint label = p.at({200, 140}).toPoint() + QPoint(20, 20);
        bool accent = false;
        for (int dx = 0; dx < 40 && !accent; ++dx) {
            for (int dy = -4; dy < 8 && !accent; ++dy) {
                const QColor c = shot.pixelColor(label + QPoint(dx, dy));
                accent = c.blue() > c.red() + 40 && c.alpha() > 200;
            }
        }
        QVERIFY(accent);
        // Released only after the readout and the render, so both are checked in the middle of the
        // drag.
        OverlayInput::release(p.overlay(), p.at({200, 140}));
    }

    // At zoom 0.5 in continuous display the second click lands over sheet 1, yet the line stays on
    // sheet 0 with its far end in sheet 0's coordinates, where its y comes out negative.
    void aShapeKeepsItsSheetInContinuousDisplay()
    {
        AppSettings::instance().setValue(AppSettings::pageDisplayModeKey, QStringLiteral("continuous"));
        ShapePane p(ToolKind::line, 0.5);
        // The first click on sheet 1, the second over sheet 2.
        const QPointF first = p.at({300, 100}, 0);
        const QPointF second = p.at({300, 300}, 1);
        OverlayInput::hover(p.overlay(), first);
        OverlayInput::click(p.overlay(), first);
        OverlayInput::hover(p.overlay(), second);
        OverlayInput::click(p.overlay(), second);
        p.settle();
        QVERIFY(p.pane.collection->markups(1).isEmpty());
        const QList<Markup> markups = p.pane.collection->markups(0);
        QCOMPARE(markups.size(), 1);
        // The far end lies where the pointer was, in the first sheet's space (below it).
        const PagePoint expected = PagePoint::fromQPointF(
            p.pane.view->convertToPage(p.pane.overlay->mapTo(p.pane.view->viewport(), second), 0));
        QVERIFY2(nearPoint(markups.first().points[1], expected, 0.5), qPrintable(describe(markups.first().points[1])));
        QVERIFY(markups.first().points[1].y < 0);
    }
};

QTEST_MAIN(TestShapeTool)
#include "TestShapeTool.moc"
