/*
 * Drives the drawing tools with synthesized mouse and key events on a canvas pane over a blank
 * drawing, and checks what each gesture commits. ToolPane builds the pane with its own undo
 * manager, applies a zoom, shows page 0 and picks a tool. Points are written in page coordinates
 * and mapped to overlay positions by at(). committed() is the shared end check: after settling,
 * exactly one undo step with the expected name and exactly one markup on page 0. Drawing aids are
 * turned off before every test function, and a test that needs one, such as angle lock, switches
 * it on itself.
 */
#include "CanvasPane.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Tools/CalloutTool.h"
#include "Tools/CloudTool.h"
#include "Tools/PolyTool.h"
#include "Tools/SelectTool.h"
#include "Tools/TextEditingSession.h"
#include "Tools/Tools.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {

bool closeTo(const PagePoint& a, const PagePoint& b, double tolerance = 0.05)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

// A pane over a blank drawing with its own undo manager, at a zoom, a tool picked.
struct ToolPane
{
    // Declared before pane, so it is built first and destroyed last; the pane keeps its address
    // for the whole of its life.
    UndoManager undo;
    CanvasPane pane;

    // The view is settled again after going to page 0, so that at() maps through the final layout
    // before the tool is picked. Without a zoom argument the scale factor is 1.
    explicit ToolPane(ToolKind kind, double zoom = 1) : pane(CanvasPane::drawing(2, &undo))
    {
        CanvasPane::settle();
        pane.view->zoomIn();
        pane.view->setScaleFactor(zoom);
        pane.view->goToPage(0);
        CanvasPane::settle();
        pane.canvas->setActiveToolKind(kind);
    }

    CanvasController& canvas() { return *pane.canvas; }
    QWidget* overlay() { return pane.overlay; }
    // Maps a point of page 0 into overlay coordinates; every gesture in these tests lands on page
    // 0.
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    QUndoStack* stack() { return undo.stack(); }
    // Only page 0's markups, which is where all of these tools draw.
    QList<Markup> markups() { return pane.collection->markups(0); }
    void click(const PagePoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        OverlayInput::click(overlay(), at(p), modifiers);
    }
    // Two presses at one spot in quick succession.
    void doubleClick(const PagePoint& p)
    {
        click(p);
        click(p);
    }
    void key(int key) { QTest::keyClick(pane.view.get(), Qt::Key(key)); }
    // The new markup is the only one, selected, and the select tool is back.
    const Markup& committed(const QString& step)
    {
        CanvasPane::settle();
        // On a mismatch the failure is recorded with the counts found and the last step's text.
        // The function still goes on and returns the first markup, which is a default one when
        // there is none.
        if (stack()->count() != 1 || stack()->undoText() != step || markups().size() != 1) {
            const QString found =
                QStringLiteral("expected one step \"%1\" and one markup; found %2 steps (the last \"%3\") "
                               "and %4 markups")
                    .arg(step)
                    .arg(stack()->count())
                    .arg(stack()->undoText())
                    .arg(markups().size());
            QTest::qFail(qPrintable(found), __FILE__, __LINE__);
        }
        // A single static copy lets the function return a reference that outlives the call. Each
        // call overwrites it, so a caller that needs two results must copy the first.
        static Markup last;
        last = markups().value(0);
        return last;
    }
};

} // namespace

// A single settings store lives for the whole run. init turns drawing aids off before each test
// function, so each test starts from the same settings.
class TestDrawingTools : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void init() { TestSettingsStore::turnDrawingAidsOff(); }

    // Both stroke tools share one test. Each row gives the tool and the name of the undo step it
    // must commit.
    void penAndHighlighterStrokes_data()
    {
        QTest::addColumn<ToolKind>("kind");
        QTest::addColumn<QString>("step");
        QTest::addRow("pen") << ToolKind::pen << QStringLiteral("Add pen stroke");
        QTest::addRow("highlighter") << ToolKind::highlighter << QStringLiteral("Add highlighter stroke");
    }

    void penAndHighlighterStrokes()
    {
        QFETCH(ToolKind, kind);
        QFETCH(QString, step);
        ToolPane p(kind);
        // A click adds nothing.
        p.click({100, 250});
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 0);
        QCOMPARE(p.canvas().activeToolKind(), kind);

        // One press, then ten moves 10 points apart along y = 300, with a single 20-point jog at
        // the fifth move (x = 150). The release at (200, 300) repeats the last move's point.
        OverlayInput::press(p.overlay(), p.at({100, 300}));
        for (int i = 1; i <= 10; ++i)
            OverlayInput::dragTo(p.overlay(), p.at({100.0 + 10 * i, 300.0 + (i == 5 ? 20 : 0)}));
        OverlayInput::release(p.overlay(), p.at({200, 300}));
        const Markup& stroke = p.committed(step);
        QCOMPARE(p.stack()->undoText(), step);
        // markupKind maps the tool to the kind of markup it creates; the dereference expects both
        // tools to have one.
        QCOMPARE(stroke.kind, *ToolKindInfo::markupKind(kind));
        // The straight stretches are thinned away; the corner stays.
        QCOMPARE(stroke.points.size(), 5);
        QVERIFY(closeTo(stroke.points.first(), {100, 300}));
        QVERIFY(closeTo(stroke.points.last(), {200, 300}));
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{stroke.id});
        // After committing, the stroke is selected and the canvas is back on the select tool, so a
        // second stroke would need the tool picked again.
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
    }

    void strokesAreThinnedAtThreeQuartersOfAViewPoint_data()
    {
        // The threshold in page points is 0.75 view points divided by the zoom: 0.75 / 2 = 0.375
        // and 0.75 / 0.5 = 1.5. A middle point off the line by less than that is dropped, leaving
        // 2 points; by more, it is kept, leaving 3.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("points");
        // 0.375 page points at zoom 2, 1.5 at zoom 0.5.
        QTest::addRow("zoom 2, 0.3 pt") << 2.0 << 0.3 << 2;
        QTest::addRow("zoom 2, 0.45 pt") << 2.0 << 0.45 << 3;
        QTest::addRow("zoom 0.5, 1.3 pt") << 0.5 << 1.3 << 2;
        QTest::addRow("zoom 0.5, 1.7 pt") << 0.5 << 1.7 << 3;
    }

    void strokesAreThinnedAtThreeQuartersOfAViewPoint()
    {
        QFETCH(double, zoom);
        QFETCH(double, offset);
        QFETCH(int, points);
        ToolPane p(ToolKind::pen, zoom);
        // Three samples: (100, 300), then (110, 300 + offset), then (120, 300). Only the middle
        // one's distance from the straight line decides the count.
        OverlayInput::press(p.overlay(), p.at({100, 300}));
        OverlayInput::dragTo(p.overlay(), p.at({110, 300 + offset}));
        OverlayInput::dragTo(p.overlay(), p.at({120, 300}));
        OverlayInput::release(p.overlay(), p.at({120, 300}));
        QCOMPARE(p.committed(QStringLiteral("Add pen stroke")).points.size(), points);
    }

    // Each case runs in its own scope with a fresh pane, so each starts with an empty undo stack
    // and an idle tool.
    void polylinesAndPolygons()
    {
        {
            // Click, click, double click: three vertices.
            ToolPane p(ToolKind::polyline);
            p.click({100, 300});
            p.click({200, 300});
            // The double click's two presses at (200, 400) give one vertex and finish the line, so
            // it has three vertices, not four.
            p.doubleClick({200, 400});
            const Markup& line = p.committed(QStringLiteral("Add polyline"));
            QCOMPARE(line.kind, MarkupKind::polyline);
            QCOMPARE(line.points.size(), 3);
            QVERIFY(closeTo(line.points[2], {200, 400}));
            QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{line.id});
            QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        }
        {
            // Return finishes too; the polygon is not closed by a repeated vertex.
            ToolPane p(ToolKind::polygon);
            for (const PagePoint& v : {PagePoint{100, 300}, PagePoint{200, 300}, PagePoint{200, 400}})
                p.click(v);
            p.key(Qt::Key_Return);
            const Markup& polygon = p.committed(QStringLiteral("Add polygon"));
            QCOMPARE(polygon.points.size(), 3);
        }
        {
            // Two vertices make no polygon; the tool is idle again.
            ToolPane p(ToolKind::polygon);
            p.click({100, 300});
            p.doubleClick({200, 300});
            CanvasPane::settle();
            QCOMPARE(p.stack()->count(), 0);
            QVERIFY(!p.canvas().activeTool()->hasWorkInProgress());
        }
        {
            // A drag between clicks adds no vertex; Escape drops the figure.
            ToolPane p(ToolKind::polyline);
            p.click({100, 300});
            OverlayInput::drag(p.overlay(), p.at({150, 300}), p.at({180, 340}));
            QCOMPARE(static_cast<PolyTool*>(p.canvas().activeTool())->vertices().size(), 2);
            p.key(Qt::Key_Escape);
            QVERIFY(!p.canvas().activeTool()->hasWorkInProgress());
            QCOMPARE(p.stack()->count(), 0);
        }
    }

    // The setting is made before the pane is built. The second click at (200, 310) is turned level
    // with the first, so its y becomes 300. The third click holds Shift and is taken as is, at
    // (300, 330).
    void angleLockTurnsVerticesAndShiftFreesThem()
    {
        AppSettings::instance().setValue(AppSettings::angleLockKey, true);
        ToolPane p(ToolKind::polyline);
        p.click({100, 300});
        p.click({200, 310}); // locked: level with the first
        p.click({300, 330}, Qt::ShiftModifier);
        p.key(Qt::Key_Return);
        const Markup& line = p.committed(QStringLiteral("Add polyline"));
        QCOMPARE(line.points.size(), 3);
        QVERIFY(std::abs(line.points[1].y - 300) < 0.01);
        QVERIFY(closeTo(line.points[2], {300, 330}));
    }

    // After two clicks, the typed-dimension request is anchored at the last vertex (200, 300).
    // Hovering at (200, 250) sets the direction, so a length of 80 places the third vertex at
    // (200, 220). A radius is refused by this tool.
    void aTypedLengthPlacesTheNextVertex()
    {
        ToolPane p(ToolKind::polyline);
        p.click({100, 300});
        p.click({200, 300});
        OverlayInput::hover(p.overlay(), p.at({200, 250}));
        ToolController* tool = p.canvas().activeTool();
        QCOMPARE(tool->typedDimensionRequest()->anchor, (PagePoint{200, 300}));
        QVERIFY(tool->applyTypedDimension(TypedDimension{TypedDimension::Length{80}}));
        QVERIFY(!tool->applyTypedDimension(TypedDimension{TypedDimension::Radius{80}}));
        const QList<PagePoint> vertices = static_cast<PolyTool*>(tool)->vertices();
        QCOMPARE(vertices.size(), 3);
        QVERIFY(closeTo(vertices[2], {200, 220}));
    }

    void cloudsCloseOnTheirFirstCorner_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("closes");
        QTest::addRow("7 view points") << 7.0 << true;
        QTest::addRow("9 view points") << 9.0 << false;
    }

    // At zoom 2, a view distance d is d / 2 page points, so the fourth click lands d / 2 above the
    // first corner (100, 200). For 7 view points that is 3.5 points, within the 4-point closing
    // distance; for 9 it is 4.5, outside it.
    void cloudsCloseOnTheirFirstCorner()
    {
        QFETCH(double, distance);
        QFETCH(bool, closes);
        // At zoom 2 the closing distance is 4 page points.
        ToolPane p(ToolKind::cloud, 2);
        p.click({100, 200});
        p.click({200, 200});
        p.click({200, 280});
        p.click({100, 200.0 + distance / 2});
        CanvasPane::settle();
        // Not close enough: the fourth click becomes a fourth vertex and nothing is committed.
        if (!closes) {
            QCOMPARE(static_cast<CloudTool*>(p.canvas().activeTool())->vertices().size(), 4);
            QCOMPARE(p.stack()->count(), 0);
            return;
        }
        const Markup& cloud = p.committed(QStringLiteral("Add cloud"));
        // Closing on the first corner adds no vertex, so the cloud keeps its three corners. It
        // gets font size 12, and the select tool holds its id as the pending leader callout that
        // the next click will place.
        QCOMPARE(cloud.points.size(), 3);
        QCOMPARE(cloud.fontSize, std::optional<double>(12));
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        QCOMPARE(static_cast<SelectTool*>(p.canvas().selectController())->pendingLeaderCalloutID(), std::optional<QUuid>(cloud.id));
    }

    // A click back on the first corner after only two corners does not close the cloud; it is
    // added as a third vertex.
    void twoCornersAndAClickOnTheFirstAddAThird()
    {
        ToolPane p(ToolKind::cloud);
        p.click({100, 200});
        p.click({200, 200});
        p.click({100, 200});
        QCOMPARE(static_cast<CloudTool*>(p.canvas().activeTool())->vertices().size(), 3);
    }

    // Once the cloud commits, the next click opens a text session. Typing and then clicking away
    // commits a second step, "Add note", on the same markup, and its outline keeps the three
    // corners.
    void theClickAfterACloudPlacesItsNote()
    {
        ToolPane p(ToolKind::cloud);
        p.click({100, 200});
        p.click({200, 200});
        p.doubleClick({200, 280});
        const QUuid id = p.committed(QStringLiteral("Add cloud")).id;
        p.click({260, 320});
        CanvasPane::settle();
        PaneTextEdit* session = p.canvas().textSession();
        QVERIFY(session);
        QVERIFY(session->editor() && session->editor()->isVisible());
        QTest::keyClicks(session->editor(), QStringLiteral("Revised"));
        p.click({50, 50});
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 2);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add note"));
        const Markup cloud = *p.pane.collection->markup(id);
        QVERIFY(cloud.cloudHasNote());
        QCOMPARE(cloud.text, std::optional<QString>(QStringLiteral("Revised")));
        QCOMPARE(cloud.cloudOutline().size(), 3);
    }

    // Return commits the cloud and leaves its note pending. Escape clears the pending id, so the
    // later click at (260, 320) opens no text session.
    void escapeDropsThePendingNote()
    {
        ToolPane p(ToolKind::cloud);
        for (const PagePoint& v : {PagePoint{100, 200}, PagePoint{200, 200}, PagePoint{200, 280}})
            p.click(v);
        p.key(Qt::Key_Return);
        QVERIFY(static_cast<SelectTool*>(p.canvas().selectController())->pendingLeaderCalloutID());
        p.key(Qt::Key_Escape);
        QVERIFY(!static_cast<SelectTool*>(p.canvas().selectController())->pendingLeaderCalloutID());
        p.click({260, 320});
        QVERIFY(!p.canvas().textSession());
    }

    void trianglesFromThreeClicks_data()
    {
        QTest::addColumn<bool>("calibrated");
        QTest::addRow("uncalibrated") << false;
        QTest::addRow("calibrated") << true;
    }

    // The triangle's sides are 200, 150 and 250 points. Uncalibrated, it gets a scale of its own
    // that makes the longest side read 1000, so 1000 / 250 = 4 units per point. Calibrated, it
    // uses the page's 0.5 instead.
    void trianglesFromThreeClicks()
    {
        QFETCH(bool, calibrated);
        ToolPane p(ToolKind::triangle);
        if (calibrated) {
            PageMetadata metadata;
            metadata.calibrations = {PageCalibration{0.5}};
            p.pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
            // Clearing the stack drops the calibration's own step, so committed() still sees
            // exactly one step.
            p.stack()->clear();
        }
        p.click({100, 300});
        p.click({300, 300});
        QVERIFY(p.canvas().activeTool()->hasWorkInProgress());
        p.click({300, 450});
        const Markup& triangle = p.committed(QStringLiteral("Add triangle"));
        QCOMPARE(triangle.kind, MarkupKind::triangle);
        QCOMPARE(triangle.points.size(), 3);
        QCOMPARE(triangle.fontSize, std::optional<double>(10));
        QVERIFY(triangle.triangle);
        QCOMPARE(triangle.triangle->usesPageScale, calibrated);
        // Uncalibrated, the longest side (250 points) reads 1000 units.
        QCOMPARE(triangle.triangle->unitsPerPoint, calibrated ? 0.5 : 4.0);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
    }

    void trianglesNeedThreeCorners()
    {
        ToolPane p(ToolKind::triangle);
        p.click({100, 300});
        p.click({300, 300});
        // Return with only two corners commits nothing and drops the figure.
        p.key(Qt::Key_Return);
        QCOMPARE(p.stack()->count(), 0);
        QVERIFY(!p.canvas().activeTool()->hasWorkInProgress());
        // A typed length after the first corner keeps the entry open, after the second
        // it commits and closes it.
        p.canvas().setActiveToolKind(ToolKind::triangle);
        p.click({100, 300});
        OverlayInput::hover(p.overlay(), p.at({200, 300}));
        ToolController* tool = p.canvas().activeTool();
        // From the first corner (100, 300), hovering toward (200, 300) gives the direction, so a
        // length of 100 puts the second corner there. The call returns true because a third corner
        // is still needed.
        QVERIFY(tool->applyTypedDimension(TypedDimension{TypedDimension::Length{100}}));
        OverlayInput::hover(p.overlay(), p.at({200, 400}));
        QVERIFY(!tool->applyTypedDimension(TypedDimension{TypedDimension::Length{100}}));
        QCOMPARE(p.committed(QStringLiteral("Add triangle")).points.size(), 3);
    }

    void calloutsNeedADragOfEightViewPoints_data()
    {
        QTest::addColumn<double>("dragViewPoints");
        QTest::addColumn<bool>("opens");
        QTest::addRow("click") << 0.0 << false;
        QTest::addRow("5 view points") << 5.0 << false;
        QTest::addRow("10 view points") << 10.0 << true;
    }

    // The drag distance is given in overlay units, not page points. Eight lies between the 5 and
    // 10 rows, and a plain click is the 0 row.
    void calloutsNeedADragOfEightViewPoints()
    {
        QFETCH(double, dragViewPoints);
        QFETCH(bool, opens);
        ToolPane p(ToolKind::callout, 2);
        const PagePoint head{150, 300};
        const QPointF from = p.at(head), to = from + QPointF(dragViewPoints, 0);
        OverlayInput::press(p.overlay(), from);
        OverlayInput::dragTo(p.overlay(), to);
        OverlayInput::release(p.overlay(), to);
        CanvasPane::settle();
        PaneTextEdit* session = p.canvas().textSession();
        QCOMPARE(session != nullptr, opens);
        if (!session)
            return;
        // The editor opens at the release point.
        QCOMPARE(session->editor()->geometry().topLeft(), to.toPoint());
        QVERIFY(session->editor()->hasFocus());
    }

    // The drag runs from the head (150, 300) to where the text goes (250, 380). While the editor
    // is open, the leader preview is looked for as a strongly red, mostly opaque pixel within 12
    // pixels of the point halfway between the head and (200, 340).
    void aCalloutIsAddedWithItsText()
    {
        ToolPane p(ToolKind::callout);
        const PagePoint head{150, 300}, text{250, 380};
        OverlayInput::drag(p.overlay(), p.at(head), p.at(text));
        CanvasPane::settle();
        PaneTextEdit* session = p.canvas().textSession();
        QVERIFY(session);
        QTest::keyClicks(session->editor(), QStringLiteral("Check"));
        // The leader preview stays while typing.
        const auto* tool = static_cast<CalloutTool*>(p.canvas().tool(ToolKind::callout));
        QVERIFY(tool->sessionDraft());
        // The overlay is rendered into a transparent image, so only what the overlay and its
        // children paint can turn a pixel red.
        QImage shot(p.overlay()->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        p.overlay()->render(&shot);
        const QPointF middle = (p.at(head) + p.at({200, 340})) / 2;
        bool red = false;
        for (int dx = -12; dx <= 12 && !red; ++dx) {
            for (int dy = -12; dy <= 12 && !red; ++dy) {
                const QColor c = shot.pixelColor(middle.toPoint() + QPoint(dx, dy));
                red = c.alpha() > 150 && c.red() > 150 && c.green() < 100;
            }
        }
        QVERIFY2(red, "no leader near the middle of the drag");

        // Clicking away at (50, 50) ends the text session and commits the callout with its typed
        // text.
        p.click({50, 50});
        const Markup& callout = p.committed(QStringLiteral("Add callout"));
        QCOMPARE(callout.text, std::optional<QString>(QStringLiteral("Check")));
        // Box corners, head, elbow; the box shrunk to the short text.
        QCOMPARE(callout.points.size(), 4);
        QVERIFY(closeTo(callout.points[2], head));
        QVERIFY(callout.textBox().width < 100);
        QVERIFY(std::abs(callout.textBox().x - text.x) < 1);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        // Once the callout is committed, the tool no longer holds a session draft.
        QVERIFY(!tool->sessionDraft());
    }
};

QTEST_MAIN(TestDrawingTools)
#include "TestDrawingTools.moc"
