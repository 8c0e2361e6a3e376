/*
 * Checks which handles the canvas offers for tables, clouds, pens, measurements, callouts, bolts
 * and rotated rectangles. Further tests cover how a bolt in elevation stretches when its end
 * handle is dragged, and how rotation is applied, refused and labelled. The rest derive sheet
 * indexes and callout numbers and begin cloud notes and callout leaders. Handle positions are
 * compared as multisets within a small tolerance, so the order of handles does not matter but
 * coinciding handles must all be there. Each test builds its own canvas pane; the bolt and
 * rotation tests give it an undo manager so they can check step counts and names.
 */
#include "CanvasPane.h"
#include "Near.h"
#include "TestSettingsStore.h"

#include "OverlayInput.h"
#include "Tools/TextEditingSession.h"

#include "Symbols/SteelProfiles.h"
#include "ToolLibrary/BuiltinToolSets.h"

#include "Persistence/UndoManager.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Whether the handles lie at exactly these places, in any order: as many handles at each
// place as the place is listed (the corners of an empty box coincide).
bool handlesAt(const QList<CanvasController::Handle>& handles, const QList<PagePoint>& places)
{
    // Equal sizes plus matching counts at every listed place make the two collections equal as
    // multisets. Four corners at one point need four handles there.
    if (handles.size() != places.size())
        return false;
    for (const PagePoint& place : places) {
        const auto handleThere = [&place](const CanvasController::Handle& h) { return near(h.point, place, 1e-6); };
        const auto listedThere = [&place](const PagePoint& p) { return near(p, place, 1e-6); };
        if (std::count_if(handles.begin(), handles.end(), handleThere) !=
            std::count_if(places.begin(), places.end(), listedThere))
            return false;
    }
    return true;
}

// The places, for a failure's message.
QString placesOf(const QList<CanvasController::Handle>& handles)
{
    QStringList list;
    for (const CanvasController::Handle& h : handles)
        list.append(QStringLiteral("(%1, %2)").arg(h.point.x).arg(h.point.y));
    return list.join(QLatin1Char(' '));
}

// The corners in the order (x, y), (x + w, y), (x + w, y + h), (x, y + h).
QList<PagePoint> cornersOf(const PageRect& box)
{
    return {{box.x, box.y},
            {box.x + box.width, box.y},
            {box.x + box.width, box.y + box.height},
            {box.x, box.y + box.height}};
}

Markup numbered(int page, std::optional<qint64> number, MarkupKind kind = MarkupKind::callout)
{
    // A rectangle at (100, 100) with its kind replaced and the given number, which may be absent.
    Markup markup = CanvasPane::rectangle(page, 100, 100);
    markup.kind = kind;
    markup.number = number;
    return markup;
}

} // namespace

class TestCanvasHandles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void handlesByKind()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        // A table with three columns and two rows, from (100, 100) to (400, 200).
        Markup table = CanvasPane::rectangle(0, 100, 100, 300, 100);
        table.kind = MarkupKind::table;
        table.table = TableGrid::uniform(3, 2, std::nullopt);
        // Corners and the inner borders; no edge middles. The column borders lie a third and
        // two thirds across, at half the height; the row border half way up, at half the width.
        QVERIFY(handlesAt(pane.canvas->handles(table), cornersOf(PageRect{100, 100, 300, 100}) +
                                                           QList<PagePoint>{{200, 150}, {300, 150}, {250, 150}}));

        Markup cloud;
        cloud.kind = MarkupKind::cloud;
        cloud.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        cloud = cloud.addingCloudNote({200, 200}, 12, QStringLiteral("Note"));
        // Two extra points after the note form the leader whose points must appear as handles.
        cloud.points.append({150, 50});
        cloud.points.append({170, 150});
        QVERIFY(cloud.cloudHasNote());
        // The outline's corners, the note box's corners and the points of its leader.
        QCOMPARE(cloud.cloudOutline().size(), 4);
        QList<PagePoint> cloudPlaces = cloud.cloudOutline() + cornersOf(cloud.textBox());
        // Leader points are taken from two past the text box index to the end of the point list.
        for (qsizetype k = cloud.textBoxIndex() + 2; k < cloud.points.size(); ++k)
            cloudPlaces.append(cloud.points[k]);
        QVERIFY(cloudPlaces.contains(PagePoint{150, 50}) && cloudPlaces.contains(PagePoint{170, 150}));
        // On failure the message lists the handles actually found.
        QVERIFY2(handlesAt(pane.canvas->handles(cloud), cloudPlaces),
                 qPrintable(placesOf(pane.canvas->handles(cloud))));

        Markup pen;
        pen.kind = MarkupKind::pen;
        pen.points = {{0, 0}, {5, 5}, {9, 2}};
        // A freehand pen stroke gets no handles at all.
        QVERIFY(pane.canvas->handles(pen).isEmpty());
        Markup legend = CanvasPane::rectangle(0, 0, 0);
        legend.kind = MarkupKind::measurement;
        legend.measurement = MeasurementInfo{};
        legend.measurement->type = MeasurementType::legend;
        QVERIFY(pane.canvas->handles(legend).isEmpty());
        legend.measurement->type = MeasurementType::length;
        // A length measurement gets one handle at each of the rectangle's two stored points, (0,
        // 0) and (50, 30).
        QVERIFY(handlesAt(pane.canvas->handles(legend), {{0, 0}, {50, 30}}));

        // A callout: its box's corners, its leader's head and elbow.
        Markup callout = CanvasPane::rectangle(0, 0, 0);
        callout.kind = MarkupKind::callout;
        // The leader's head and elbow are appended after the box's two points.
        callout.points += QList<PagePoint>{{200, 200}, {100, 100}};
        QVERIFY(handlesAt(pane.canvas->handles(callout),
                          cornersOf(callout.textBox()) + QList<PagePoint>{{200, 200}, {100, 100}}));
    }

    // A bolt in elevation is stretched by the middles of its two ends (the sides when it is
    // turned a quarter): its shank grows, head and nut stay; a bolt in plan has corners only.
    void aBoltInElevationStretchesAlongItsShank()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(1, &undo));
        pane.view->setScaleFactor(1);
        CanvasPane::settle();
        // 1:5: 5 × 25.4 / 72 ≈ 1.764 mm per point.
        const double mmPerPoint = 5 * 25.4 / 72; // 1:5
        const auto bolt = [&](const QString& designation, int turns) {
            Markup markup = BuiltinToolSets::profileTool(designation, mmPerPoint)->markups.first();
            for (PagePoint& point : markup.points)
                point = PagePoint{point.x + 300, point.y + 200};
            if (turns)
                markup.symbolTurns = turns;
            return markup;
        };
        const Markup plan = bolt(QStringLiteral("M20-plan-simple"), 0);
        // The plan view has only its four corners.
        QCOMPARE(pane.canvas->handles(plan).size(), 4);
        const Markup turned = bolt(QStringLiteral("M20-elevation-simple"), 1);
        QList<int> ids;
        for (const CanvasController::Handle& handle : pane.canvas->handles(turned))
            ids.append(handle.id);
        // Turned a quarter, the end handles are ids 5 and 7 instead of 4 and 6.
        QCOMPARE(ids, (QList<int>{0, 1, 2, 3, 5, 7}));

        const Markup upright = bolt(QStringLiteral("M20-elevation-simple"), 0);
        const PageRect box = upright.geometryBounds();
        const QList<CanvasController::Handle> handles = pane.canvas->handles(upright);
        QCOMPARE(handles.size(), 6);
        QCOMPARE(handles.at(4).id, 4);
        // Upright, handle 4 sits at the middle of the top edge and handle 6 at the middle of the
        // bottom edge.
        QVERIFY(near(handles.at(4).point, PagePoint{box.x + box.width / 2, box.y}, 1e-9));
        QCOMPARE(handles.at(5).id, 6);
        QVERIFY(near(handles.at(5).point, PagePoint{box.x + box.width / 2, box.y + box.height}, 1e-9));

        // Dragged with the mouse until the box is 102 mm long: one step, the width kept, a
        // grip of 68.8 mm between the same head and nut.
        pane.collection->add(upright, QStringLiteral("Add"));
        undo.closeGroup();
        pane.canvas->select({upright.id});
        CanvasPane::settle();
        const int steps = undo.stack()->count();
        const PagePoint from = handles.at(5).point;
        // The bottom handle is dragged until the height is 102 mm, that is 102 / 1.764 ≈ 57.8
        // points below the top.
        const PagePoint to{from.x, box.y + 102 / mmPerPoint};
        OverlayInput::drag(pane.overlay, pane.overlayPointOf(from, 0), pane.overlayPointOf(to, 0));
        CanvasPane::settle();
        undo.closeGroup();
        // The drag becomes a single step named "Resize markup" once the group is closed.
        QCOMPARE(undo.stack()->count(), steps + 1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Resize markup"));
        const Markup stretched = *pane.collection->markup(upright.id);
        const PageRect after = stretched.geometryBounds();
        QVERIFY2(std::abs(after.height * mmPerPoint - 102) < 0.5, qPrintable(QString::number(after.height * mmPerPoint)));
        // Only the length changes; the width is kept exactly.
        QVERIFY(std::abs(after.width - box.width) < 1e-9);
        const std::optional<SteelProfiles::Drawing> drawn = stretched.profileDrawing();
        QVERIFY(drawn);
        // The third entry in the bolt table is checked to be M20 before its values are used.
        const SteelProfiles::BoltSpec m20 = SteelProfiles::boltSpecs().at(2);
        QCOMPARE(m20.name, QStringLiteral("M20"));
        // The grip is the new length less a fixed part worked out from the section's outline
        // envelope.
        const double grip = after.height * mmPerPoint - (SteelProfiles::envelope(SteelProfiles::section(QStringLiteral("M20-elevation-simple"))->outline).height() - 2 * m20.d);
        QVERIFY2(std::abs(grip - 68.8) < 0.5, qPrintable(QString::number(grip)));
        const QPainterPath expected =
            SteelProfiles::boltPath(m20, SteelProfiles::BoltView::elevation, false, grip);
        // The drawn path must match a path built from scratch for that grip, in its bounds and in
        // its element count.
        QVERIFY(std::abs(drawn->path.boundingRect().height() - expected.boundingRect().height()) < 1e-6);
        QVERIFY(std::abs(drawn->path.boundingRect().width() - expected.boundingRect().width()) < 1e-6);
        QCOMPARE(drawn->path.elementCount(), expected.elementCount());
    }

    void aRotatedRectanglesHandlesTurnWithIt()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup rectangle = CanvasPane::rectangle(0, 100, 100, 100, 40);
        rectangle.rotation = 30;
        const QList<CanvasController::Handle> handles = pane.canvas->handles(rectangle);
        QCOMPARE(handles.size(), 4);
        // The corner (200, 140) lies (50, 20) from the centre (150, 120); turned by 30 degrees
        // it lies (50 cos 30 - 20 sin 30, 50 sin 30 + 20 cos 30) = (33.301, 42.321) from it.
        const auto at = [&handles](const PagePoint& place, double tolerance) {
            return std::any_of(handles.begin(), handles.end(),
                               [&](const CanvasController::Handle& h) { return near(h.point, place, tolerance); });
        };
        QVERIFY(at({183.30127, 162.32051}, 1e-4));
        // The unturned corner (200, 140) is no longer a handle, not even within one point.
        QVERIFY(!at({200, 140}, 1));
    }

    void aPinnedMarkupCannotBeGrabbed()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup rectangle = CanvasPane::rectangle(0, 100, 100);
        rectangle.pinned = true;
        pane.collection->add(rectangle, QStringLiteral("Add"));
        pane.canvas->select({rectangle.id});
        QVERIFY(pane.canvas->handles(rectangle).isEmpty());
        // A pinned markup has neither resize handles nor a rotation handle.
        QVERIFY(!pane.canvas->rotationHandlePoint({rectangle}));
        // Rotating it is refused too.
        pane.canvas->rotateSelection(45);
        QCOMPARE(pane.collection->markup(rectangle.id)->rotation, std::nullopt);
    }

    void sheetIndexNeverWraps_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("sheet");
        QTest::newRow("2") << qint64(2) << 2;
        // Cast straight to int, 2^32 would become 0; it reads as -1 instead.
        QTest::newRow("2^32 does not wrap to 0") << (qint64(1) << 32) << -1;
        // Negative indexes also read as -1.
        QTest::newRow("negative") << qint64(-3) << -1;
        QTest::newRow("largest int") << qint64(std::numeric_limits<int>::max()) << std::numeric_limits<int>::max();
    }
    void sheetIndexNeverWraps()
    {
        QFETCH(qint64, stored);
        QFETCH(int, sheet);
        Markup markup;
        markup.pageIndex = stored;
        QCOMPARE(CanvasController::sheetIndex(markup), sheet);
    }

    void rotationLabel_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("label");
        // The angle is rounded and then wrapped into 0 to 359: -10.4 rounds to -10, giving 350.
        QTest::newRow("-10.4") << -10.4 << QStringLiteral("350°");
        QTest::newRow("0.5 rounds away from zero") << 0.5 << QStringLiteral("1°");
        // -0.5 rounds away from zero to -1, giving 359.
        QTest::newRow("-0.5") << -0.5 << QStringLiteral("359°");
        // 359.6 rounds to 360, which wraps to 0.
        QTest::newRow("359.6") << 359.6 << QStringLiteral("0°");
        // -725 wraps to -5, giving 355.
        QTest::newRow("-725") << -725.0 << QStringLiteral("355°");
        QTest::newRow("huge") << 1e300 << QString::number(int(std::fmod(std::fmod(1e300, 360) + 360, 360))) + "°";
        // Angles that are not finite are labelled 0°.
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("0°");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("0°");
    }
    void rotationLabel()
    {
        QFETCH(double, degrees);
        QFETCH(QString, label);
        QCOMPARE(CanvasController::rotationLabel(degrees), label);
    }

    void nextCalloutNumber_data()
    {
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<qint64>("expected");
        // One more than the largest number present: 7 + 1 = 8.
        QTest::newRow("2, 7, 3") << QList<qint64>{2, 7, 3} << qint64(8);
        QTest::newRow("none") << QList<qint64>{} << qint64(1);
        // With only -5 present, the next number is -4.
        QTest::newRow("negative") << QList<qint64>{-5} << qint64(-4);
        // At the largest qint64 the number stays put instead of overflowing.
        QTest::newRow("largest integer stays")
            << QList<qint64>{4, std::numeric_limits<qint64>::max()} << std::numeric_limits<qint64>::max();
    }
    void nextCalloutNumber()
    {
        QFETCH(QList<qint64>, numbers);
        QFETCH(qint64, expected);
        CanvasPane pane(CanvasPane::drawing(2));
        for (qint64 n : numbers)
            pane.collection->add(numbered(0, n, MarkupKind::rectangle), QStringLiteral("Add"));
        // A callout with no number adds nothing.
        pane.collection->add(numbered(0, std::nullopt), QStringLiteral("Add"));
        pane.collection->add(numbered(1, 99), QStringLiteral("Add")); // other sheets do not count
        QCOMPARE(pane.canvas->nextCalloutNumber(0), expected);
    }

    void rotatingTheSelection()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(2, &undo));
        Markup a = CanvasPane::rectangle(0, 100, 100);
        a.rotation = 30;
        Markup b = CanvasPane::rectangle(0, 300, 100);
        Markup other = CanvasPane::rectangle(1, 100, 100);
        for (const Markup& m : {a, b, other})
            pane.collection->add(m, QStringLiteral("Add"));
        // Whole turns change nothing and leave no undo step.
        pane.canvas->select({a.id});
        // Turns of 360 and -720 change nothing, and the last step is still the add.
        pane.canvas->rotateSelection(360);
        pane.canvas->rotateSelection(-720);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add"));
        // The typed angle of one markup is absolute: 30 to 45 turns by 15.
        pane.canvas->setSelectionRotation(45);
        QCOMPARE(*pane.collection->markup(a.id)->rotation, 45.0);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Rotate markup"));
        // A markup on another sheet leaves the selection and is not turned.
        pane.canvas->select({b.id, other.id});
        // The markup on page 1 is dropped from the selection, and only b turns, from unset to 10.
        pane.canvas->rotateSelection(10);
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{b.id});
        QCOMPARE(*pane.collection->markup(b.id)->rotation, 10.0);
        QCOMPARE(pane.collection->markup(other.id)->rotation, std::nullopt);
        // Two markups take the typed angle as a relative turn, as one step.
        pane.canvas->select({a.id, b.id});
        // With two markups selected, 45 is added to each: a goes from 45 to 90 and b from 10 to
        // 55.
        pane.canvas->setSelectionRotation(45);
        QCOMPARE(*pane.collection->markup(a.id)->rotation, 90.0);
        QCOMPARE(*pane.collection->markup(b.id)->rotation, 55.0);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Rotate markups"));
    }

    void aRotatedInstanceCopyKeepsItsFrame()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup member = CanvasPane::rectangle(0, 100, 100, 40, 20);
        member.instanceID = QUuid::createUuid();
        member.groupID = QUuid::createUuid();
        member.instanceFrame = InstanceFrame{{100, 100}, 0, std::nullopt};
        pane.collection->add(member, QStringLiteral("Add"));
        // The member's frame starts at 0 degrees and ends at 90.
        pane.canvas->applyRotation(90, {member});
        const Markup turned = *pane.collection->markup(member.id);
        QCOMPARE(turned.instanceFrame->degrees, 90.0);
        // The anchor turned about the centre (120, 110): (100, 100) goes to (130, 90).
        QVERIFY(near(turned.instanceFrame->anchor, {130, 90}, 1e-6));
    }

    void cloudNotesAndLeaders()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup cloud;
        cloud.kind = MarkupKind::cloud;
        cloud.points = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        pane.collection->add(cloud, QStringLiteral("Add"));
        CanvasController::TransientStyle style;
        style.tool = ToolKind::cloud;
        style.fontSize = 18;
        // The transient style's font size of 18 is carried into the note draft.
        pane.canvas->setTransientStyle(style);
        pane.canvas->beginCloudNote(cloud, {300, 300});
        // Beginning a note opens a text session with a draft cloud that already has a note, and
        // selects the cloud.
        QVERIFY(pane.canvas->textSession());
        QCOMPARE(pane.canvas->textSession()->draft().fontSize, 18.0);
        QVERIFY(pane.canvas->textSession()->draft().cloudHasNote());
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{cloud.id});

        Markup callout = CanvasPane::rectangle(0, 100, 100, 80, 30);
        callout.kind = MarkupKind::callout;
        const Markup led = CanvasController::appendingLeader({300, 300}, callout);
        // The callout's two box points are followed by the leader's head at (300, 300) and its
        // elbow.
        QCOMPARE(led.points.size(), 4);
        QCOMPARE(led.points[2], (PagePoint{300, 300}));
        // The elbow is the default one for this box and head, computed with 12.
        QCOMPARE(led.points[3], Markup::defaultCalloutElbow(callout.textBox(), {300, 300}, 12));
    }
};

QTEST_MAIN(TestCanvasHandles)
#include "TestCanvasHandles.moc"
