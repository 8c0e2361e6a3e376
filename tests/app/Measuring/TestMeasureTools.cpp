// Measuring on a sheet as a user does: tools picked by their keys, points clicked and
// dragged on the pane's overlay, Return, Escape and double clicks; and the legend placed
// over what the pane shows.
#include "MeasuringPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "Measuring/CalibrationBar.h"
#include "Measuring/CalibrationSession.h"
#include "Measuring/MeasureTools.h"
#include "Canvas/ToolDefaults.h"
#include "Widgets/ChromePanel.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// Distance in page units, with half a unit allowed by default, so points that have passed through
// view coordinates still compare equal.
bool near(const PagePoint& a, const PagePoint& b, double tolerance = 0.5)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

void pickTool(MeasuringPane& p, char key)
{
    // Tools are chosen by single-key shortcuts sent to the sheet view; the tests use m for length,
    // k for path, e for area and q for count.
    QTest::keyClick(p.sheetView(), key);
}

// The usual first press. Tests that press twice near it move the second press away, so it is not
// taken as a double click.
const PagePoint origin{700, 1200};

} // namespace

class TestMeasureTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // The store lasts for the whole test case, so settings written by one test never reach the
    // real settings.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void init()
    {
        // Reset before each test: some tests change drawing aids or the count symbol size, and a
        // leftover value would change later results.
        TestSettingsStore::turnDrawingAidsOff();
        AppSettings::instance().remove(ToolDefaults::countSymbolSizeDefaultKey);
    }

    // Where no scale governs, a length, path or area opens the calibration bar, prompted
    // for measuring, and starts nothing.
    void anUncalibratedSheetOpensTheBar_data()
    {
        QTest::addColumn<char>("key");
        QTest::newRow("length") << 'm';
        QTest::newRow("path") << 'k';
        QTest::newRow("area") << 'e';
    }

    void anUncalibratedSheetOpensTheBar()
    {
        QFETCH(char, key);
        // This pane is never calibrated, so no scale governs its lengths.
        MeasuringPane p;
        pickTool(p, key);
        // A single click with the tool is enough to open the bar.
        OverlayInput::click(p.overlay(), p.at(origin));
        p.settle();
        const CalibrationSession* session = p.canvas().session<CalibrationSession>();
        QVERIFY(session);
        // The bar is marked as prompted and opened for measuring, which gives it the measuring
        // title checked below.
        QVERIFY(session->prompted());
        QCOMPARE(session->purpose(), CalibrationSession::Purpose::measure);
        auto* bar = qobject_cast<CalibrationBar*>(
            p.pane.overlay->sessionPanel(p.pane.overlay->canvas()->session<CalibrationSession>())->content());
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->title()->text(), QStringLiteral("Calibrate this page to measure on it"));
        // The click starts no draft and adds no undo step.
        QVERIFY(!p.canvas().activeTool()->hasWorkInProgress());
        QCOMPARE(p.stack()->count(), 0);
    }

    void aLengthByClicks()
    {
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        const int steps = p.stack()->count();
        pickTool(p, 'm');
        auto* tool = static_cast<MeasureLengthTool*>(p.canvas().tool(ToolKind::measureLength));
        // A press dragged 2 view points is a click: the tool waits for the end.
        OverlayInput::drag(p.overlay(), p.at(origin), p.at(p.right(origin, 2)));
        QVERIFY(tool->awaitingSecondPoint());
        // Return leaves the draft as it is.
        QTest::keyClick(p.sheetView(), Qt::Key_Return);
        QVERIFY(tool->draft());
        const PagePoint end = p.right(origin, 20);
        // Hovering moves the draft's second point to the pointer before anything is committed.
        OverlayInput::hover(p.overlay(), p.at(end));
        QVERIFY(near(tool->draft()->points.value(1), end));
        // The second click commits one step. The new markup is selected, and the canvas returns to
        // the select tool.
        OverlayInput::click(p.overlay(), p.at(end));
        p.settle();
        QCOMPARE(p.stack()->count(), steps + 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add measurement"));
        const Markup added = p.markups().value(0);
        QCOMPARE(added.measurement->type, MeasurementType::length);
        QCOMPARE(added.measurement->mmPerPoint, MeasuringPane::a1At100);
        QVERIFY(near(added.points.value(0), origin));
        QVERIFY(near(added.points.value(1), end));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{added.id});
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
    }

    void aLengthByDragReadsTheSheetsScale_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("reads");
        // At 35.27685 mm per point, 100 points ≈ 3527.7 mm, shown as "3528 mm", and 1000 points ≈
        // 35276.8 mm, shown as "35277 mm".
        QTest::newRow("100 pt") << 100.0 << "3528 mm";
        QTest::newRow("1000 pt") << 1000.0 << "35277 mm";
    }

    void aLengthByDragReadsTheSheetsScale()
    {
        QFETCH(double, points);
        QFETCH(QString, reads);
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        pickTool(p, 'm');
        const PagePoint from{300, 1200};
        OverlayInput::drag(p.overlay(), p.at(from), p.at({from.x + points, from.y}));
        p.settle();
        const Markup added = p.markups().value(0);
        QCOMPARE(added.measurementValueText(), std::optional<QString>(reads));
    }

    // Shift turns on the angle lock for a measurement's end as for a reference line's.
    void shiftLocksTheAngle_data()
    {
        QTest::addColumn<bool>("referenceLine");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("degrees");
        // With a 15 degree step, 45 is the multiple nearest to 40. The free row, without Shift,
        // keeps 40.
        QTest::newRow("length, Shift") << false << true << 45.0;
        QTest::newRow("length, free") << false << false << 40.0;
        QTest::newRow("reference line, Shift") << true << true << 45.0;
    }

    void shiftLocksTheAngle()
    {
        QFETCH(bool, referenceLine);
        QFETCH(bool, shift);
        QFETCH(double, degrees);
        AppSettings::instance().setValue(AppSettings::angleLockStepDegreesKey, 15);
        MeasuringPane p;
        if (referenceLine) {
            // The reference line is drawn without a calibration, so manual mode is set directly on
            // the session instead of through the bar.
            CalibrationSession::begin(p.canvas(), false, CalibrationSession::Purpose::measure);
            p.canvas().session<CalibrationSession>()->setMode(CalibrationSession::Mode::manual);
        } else {
            p.calibrate(MeasuringPane::a1At100);
            pickTool(p, 'm');
        }
        // The pointer always goes 40 degrees up; the lock takes it to 45.
        const double a = 40 * std::numbers::pi / 180;
        // The end lies 400 page points from the origin at 40 degrees, with y growing by the sine.
        const PagePoint end{origin.x + 400 * std::cos(a), origin.y + 400 * std::sin(a)};
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        OverlayInput::drag(p.overlay(), p.at(origin), p.at(end), modifiers);
        p.settle();
        PagePoint from, to;
        if (referenceLine) {
            QVERIFY(p.canvas().session<CalibrationSession>()->drawnLine());
            from = p.canvas().session<CalibrationSession>()->drawnLine()->a;
            to = p.canvas().session<CalibrationSession>()->drawnLine()->b;
        } else {
            QCOMPARE(p.markups().size(), 1);
            from = p.markups().first().points.value(0);
            to = p.markups().first().points.value(1);
        }
        const double angle = std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi;
        // Must be within 0.3 degrees of the expected angle. The measured angle is printed on
        // failure.
        QVERIFY2(std::abs(angle - degrees) < 0.3, qPrintable(QString::number(angle)));
        // The lock turns the end without changing its distance by more than 2 points.
        QVERIFY(std::abs(std::hypot(to.x - from.x, to.y - from.y) - 400) < 2);
    }

    // A typed length lays the measurement toward the pointer; a typed segment of a path
    // appends a vertex and keeps the entry open for the next.
    void typedLengthsFollowThePointer()
    {
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        pickTool(p, 'm');
        OverlayInput::click(p.overlay(), p.at(origin));
        // The pointer rests 200 to the left of the first click, which sets the direction of the
        // typed length.
        OverlayInput::hover(p.overlay(), p.at({origin.x - 200, origin.y}));
        ToolController* length = p.canvas().activeTool();
        // The typed entry is anchored at the first click.
        QCOMPARE(length->typedDimensionRequest()->anchor, origin);
        // For a length, the call returns false and the measurement is committed at 150 toward the
        // pointer, so its end sits at origin.x − 150 although the pointer is at 200.
        QVERIFY(!length->applyTypedDimension(TypedDimension{TypedDimension::Length{150}}));
        p.settle();
        QCOMPARE(p.markups().size(), 1);
        QVERIFY(near(p.markups().first().points.value(1), {origin.x - 150, origin.y}));

        pickTool(p, 'k');
        auto* path = static_cast<MeasurePathTool*>(p.canvas().tool(ToolKind::measurePath));
        // Away from the last press, which a press in the same place would double.
        const PagePoint start{origin.x, origin.y - 400};
        OverlayInput::click(p.overlay(), p.at(start));
        OverlayInput::hover(p.overlay(), p.at({start.x, start.y + 300}));
        // For a path, the call returns true and appends a vertex 100 toward the pointer, which is
        // 300 below the start.
        QVERIFY(path->applyTypedDimension(TypedDimension{TypedDimension::Length{100}}));
        QCOMPARE(path->vertices().size(), 2);
        QVERIFY(near(path->vertices().last(), {start.x, start.y + 100}));
    }

    void escapeDropsALength()
    {
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        const int steps = p.stack()->count();
        pickTool(p, 'm');
        OverlayInput::click(p.overlay(), p.at(origin));
        // One click leaves work in progress. Escape clears it without a step or a markup.
        QVERIFY(p.canvas().activeTool()->hasWorkInProgress());
        QTest::keyClick(p.sheetView(), Qt::Key_Escape);
        p.settle();
        QVERIFY(!p.canvas().activeTool()->hasWorkInProgress());
        QCOMPARE(p.stack()->count(), steps);
        QVERIFY(p.markups().isEmpty());
    }

    void aPathIsTwoOrMoreClicks_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("commits");
        QTest::newRow("one click and Return") << 1 << false;
        QTest::newRow("two clicks and Return") << 2 << true;
        QTest::newRow("three clicks and Return") << 3 << true;
    }

    void aPathIsTwoOrMoreClicks()
    {
        QFETCH(int, clicks);
        QFETCH(bool, commits);
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        const int steps = p.stack()->count();
        pickTool(p, 'k');
        for (int i = 0; i < clicks; ++i)
            OverlayInput::click(p.overlay(), p.at({origin.x + 100.0 * i, origin.y + (i % 2) * 60.0}));
        QTest::keyClick(p.sheetView(), Qt::Key_Return);
        p.settle();
        // Return leaves the tool idle in every row. A single point is dropped without a step.
        QVERIFY(!p.canvas().tool(ToolKind::measurePath)->hasWorkInProgress());
        QCOMPARE(p.stack()->count(), commits ? steps + 1 : steps);
        if (!commits)
            return;
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add path measurement"));
        const Markup added = p.markups().value(0);
        QCOMPARE(added.measurement->type, MeasurementType::path);
        QCOMPARE(added.measurement->unit, MeasurementUnit::millimetres);
        // The committed path holds exactly one point per click.
        QCOMPARE(added.points.size(), clicks);
    }

    // Three vertices and a click near the first close the area; a little further off the
    // click is a fourth vertex.
    void anAreaClosesNearItsFirstVertex_data()
    {
        QTest::addColumn<double>("viewPoints");
        QTest::addColumn<bool>("closes");
        // The closing distance lies between 7 and 8 view points from the first vertex.
        QTest::newRow("7 view points") << 7.0 << true;
        QTest::newRow("8 view points") << 8.0 << false;
    }

    void anAreaClosesNearItsFirstVertex()
    {
        QFETCH(double, viewPoints);
        QFETCH(bool, closes);
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        const int steps = p.stack()->count();
        pickTool(p, 'e');
        auto* tool = static_cast<MeasureAreaTool*>(p.canvas().tool(ToolKind::measureArea));
        const PagePoint a = origin;
        const PagePoint b{origin.x + 100, origin.y};
        const PagePoint c{origin.x + 100, origin.y + 50};
        OverlayInput::click(p.overlay(), p.at(a));
        // Two points, the vertex and the pointer: a length.
        OverlayInput::hover(p.overlay(), p.at(b));
        QCOMPARE(tool->ghost()->measurement->type, MeasurementType::path);
        QVERIFY(tool->ghost()->measurementValueText()->endsWith(QStringLiteral(" mm")));
        OverlayInput::click(p.overlay(), p.at(b));
        // Three points: an area in square metres.
        OverlayInput::hover(p.overlay(), p.at(c));
        QCOMPARE(tool->ghost()->measurement->type, MeasurementType::area);
        QVERIFY(tool->ghost()->measurementValueText()->endsWith(QStringLiteral(" m²")));
        OverlayInput::click(p.overlay(), p.at(c));

        // Straight below the first vertex, so the distance is exactly the view points.
        const QPointF closing = p.at(a) + QPointF(0, viewPoints);
        OverlayInput::click(p.overlay(), closing);
        p.settle();
        if (!closes) {
            // At 8 view points the click becomes a fourth vertex, and nothing is committed.
            QCOMPARE(tool->vertices().size(), 4);
            QCOMPARE(p.stack()->count(), steps);
            return;
        }
        QVERIFY(!tool->hasWorkInProgress());
        QCOMPARE(p.stack()->count(), steps + 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add area measurement"));
        const Markup added = p.markups().value(0);
        // The closing click adds no vertex, so the area keeps its three points.
        QCOMPARE(added.points.size(), 3);
        QCOMPARE(added.measurement->unit, MeasurementUnit::metres);
    }

    void aRectangleOfSlabReadsSquareMetres()
    {
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        pickTool(p, 'e');
        // The corners span 100 × 50 points, which is 3527.7 mm × 1763.8 mm ≈ 6.222 m², shown as
        // 6.22 m².
        const QList<PagePoint> corners{origin, {origin.x + 100, origin.y}, {origin.x + 100, origin.y + 50}};
        for (const PagePoint& corner : corners)
            OverlayInput::click(p.overlay(), p.at(corner));
        // The last corner by a double click: its first press places it.
        OverlayInput::click(p.overlay(), p.at({origin.x, origin.y + 50}));
        OverlayInput::click(p.overlay(), p.at({origin.x, origin.y + 50}));
        p.settle();
        const Markup added = p.markups().value(0);
        QCOMPARE(added.points.size(), 4);
        QCOMPARE(added.measurementValueText(), std::optional<QString>(QStringLiteral("6.22 m²")));
    }

    void aCount()
    {
        // Left uncalibrated: a count needs no scale and opens no bar.
        MeasuringPane p;
        const int steps = p.stack()->count();
        pickTool(p, 'q');
        for (int i = 0; i < 5; ++i)
            OverlayInput::click(p.overlay(), p.at({origin.x + 40.0 * i, origin.y}));
        QTest::keyClick(p.sheetView(), Qt::Key_Return);
        p.settle();
        QCOMPARE(p.stack()->count(), steps + 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add count"));
        Markup added = p.markups().value(0);
        QCOMPARE(added.measurementValueText(), std::optional<QString>(QStringLiteral("5")));
        // On an uncalibrated sheet a count stores no scale.
        QCOMPARE(added.measurement->mmPerPoint, 0.0);
        QCOMPARE(added.measurement->resolvedSymbol(), ToolDefaults::countSymbol());

        // Three clicks and a double click at a fourth spot count four.
        pickTool(p, 'q');
        for (int i = 0; i < 3; ++i)
            OverlayInput::click(p.overlay(), p.at({origin.x + 40.0 * i, origin.y + 100}));
        const QPointF fourth = p.at({origin.x + 120, origin.y + 100});
        OverlayInput::click(p.overlay(), fourth);
        // The second press at the same spot finishes the count without adding a fifth point.
        OverlayInput::click(p.overlay(), fourth);
        p.settle();
        QCOMPARE(p.stack()->count(), steps + 2);
        // The newest count is read through the selection, since it is the markup left selected
        // after committing.
        added = *p.pane.collection->markup(*p.canvas().selectedIDs().cbegin());
        QCOMPARE(added.measurementValueText(), std::optional<QString>(QStringLiteral("4")));
    }

    void escapeLeavesNoCount()
    {
        MeasuringPane p;
        p.calibrate(MeasuringPane::a1At100);
        const int steps = p.stack()->count();
        pickTool(p, 'q');
        OverlayInput::click(p.overlay(), p.at(origin));
        // Two placed points, then Escape: nothing is stored and no step is added.
        OverlayInput::click(p.overlay(), p.at({origin.x + 40, origin.y}));
        QTest::keyClick(p.sheetView(), Qt::Key_Escape);
        p.settle();
        QVERIFY(p.markups().isEmpty());
        QCOMPARE(p.stack()->count(), steps);
    }

    void theCountSymbolSizeIsInPagePoints_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("size");
        // Unset, zero and negative all fall back to 10 points; only a positive stored value is
        // used.
        QTest::newRow("unset") << QVariant() << 10.0;
        QTest::newRow("zero") << QVariant(0.0) << 10.0;
        QTest::newRow("negative") << QVariant(-1.0) << 10.0;
        QTest::newRow("4 pt") << QVariant(4.0) << 4.0;
    }

    void theCountSymbolSizeIsInPagePoints()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, size);
        // The unset row writes nothing, relying on init having removed the key.
        if (stored.isValid())
            AppSettings::instance().setValue(ToolDefaults::countSymbolSizeDefaultKey, stored);
        MeasuringPane p;
        pickTool(p, 'q');
        // One click and Return commit a count of one, which is enough to read the stored symbol
        // size.
        OverlayInput::click(p.overlay(), p.at(origin));
        QTest::keyClick(p.sheetView(), Qt::Key_Return);
        p.settle();
        QCOMPARE(p.markups().value(0).measurement->symbolSize, std::optional<double>(size));
    }

    // The legend lands in the middle of what the pane shows, at any zoom and scroll, as one
    // step; later measurements update its text without a step of their own.
    void theLegendIsPlacedWhereThePaneLooks_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scroll");
        QTest::newRow("whole sheet") << 0.25 << 0;
        // Zoom 1 with both scroll bars at 500 moves the view away from the sheet's corner.
        QTest::newRow("zoomed in and scrolled") << 1.0 << 500;
    }

    void theLegendIsPlacedWhereThePaneLooks()
    {
        QFETCH(double, zoom);
        QFETCH(int, scroll);
        MeasuringPane p(MeasuringPane::a1, zoom);
        // Scrolling and settling happen before calibrating, so the legend is placed from this
        // view.
        p.pane.view->horizontalScrollBar()->setValue(scroll);
        p.pane.view->verticalScrollBar()->setValue(scroll);
        p.settle();
        p.calibrate(MeasuringPane::a1At100);
        QVERIFY(!p.canvas().currentPageHasMeasurements());
        Markup legend0 = makeMarkup(MarkupKind::measurement, {{10, 10}, {80, 40}});
        // A legend carries no scale and is added by hand before any measurement exists.
        legend0.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
        p.pane.collection->add(legend0, QStringLiteral("Place legend"));
        p.undo.closeGroup();
        // A sheet of legends only has nothing to list.
        QVERIFY(!p.canvas().currentPageHasMeasurements());

        Markup length = makeMarkup(MarkupKind::measurement, {{100, 100}, {200, 100}});
        length.measurement =
            MeasurementInfo::make(MeasurementType::length, MeasuringPane::a1At100, MeasurementUnit::millimetres);
        p.pane.collection->add(length, QStringLiteral("Add measurement"));
        p.undo.closeGroup();
        // A single length is enough for the page to have measurements to list.
        QVERIFY(p.canvas().currentPageHasMeasurements());
        const int steps = p.stack()->count();

        // Placing the legend is one step named "Place legend", and the new legend is left
        // selected.
        p.canvas().placeLegend();
        p.settle();
        p.undo.closeGroup();
        QCOMPARE(p.stack()->count(), steps + 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Place legend"));
        QCOMPARE(p.canvas().selectedIDs().size(), 1);
        const QUuid id = *p.canvas().selectedIDs().cbegin();
        Markup placed = *p.pane.collection->markup(id);
        // The 100-point length at 1:100 reads 3528 mm in the legend's list.
        QCOMPARE(*placed.text, QStringLiteral("Measurements\nLength — 3528 mm"));
        // The legend box's centre is mapped back to overlay coordinates and must lie within 1 view
        // point of the overlay's centre.
        const QPointF centre = *p.canvas().overlayPoint(
            PagePoint{placed.textBox().qRectF().center().x(), placed.textBox().qRectF().center().y()}, 0);
        const QPointF middle = QRectF(p.overlay()->rect()).center();
        QVERIFY2(std::hypot(centre.x() - middle.x(), centre.y() - middle.y()) < 1,
                 qPrintable(QStringLiteral("%1, %2").arg(centre.x()).arg(centre.y())));

        // A new count updates both legends, and adds only its own step.
        Markup count = makeMarkup(MarkupKind::measurement, {{5, 5}, {9, 9}, {12, 12}});
        // Three points make a count of 3.
        count.measurement = MeasurementInfo::make(MeasurementType::count, 0, MeasurementUnit::millimetres);
        p.pane.collection->add(count, QStringLiteral("Add count"));
        p.undo.closeGroup();
        QCOMPARE(p.stack()->count(), steps + 2);
        // Both legends are rewritten, with Count listed before Length, while the stack grows only
        // by the count's own step.
        QCOMPARE(*p.pane.collection->markup(id)->text, QStringLiteral("Measurements\nCount — 3\nLength — 3528 mm"));
        QCOMPARE(*p.pane.collection->markup(legend0.id)->text, *p.pane.collection->markup(id)->text);
    }
};

QTEST_MAIN(TestMeasureTools)
#include "TestMeasureTools.moc"
