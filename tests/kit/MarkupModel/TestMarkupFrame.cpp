/*
 * Checks how a Markup relates its stored points to the page. It covers rotation about the centre
 * of the point bounds, a text box read from two corner points at textBoxIndex, settingBox
 * replacing those corners, and callout leaders taken as head and elbow pairs after the box. Each
 * slot builds a markup through makeMarkup, sets fields directly and compares the results;
 * data-driven slots read rows from the matching _data function through QFETCH. The elbow tests get
 * the expected place from defaultCalloutElbow, and autoAdjustingElbows is given the markup as it
 * was before an edit so it can tell which elbows to move.
 */
#include "MarkupModel/Markup.h"
#include "Near.h"
#include "TestMarkups.h"
#include "TestMetaTypes.h"

#include <QTest>

namespace {

} // namespace

class TestMarkupFrame : public QObject
{
    Q_OBJECT

private slots:
    // --- Rotation mapping and bounds ---

    void unrotatedMarkupMapsPointsUnchanged()
    {
        Markup m = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 20}});
        QVERIFY(!m.isRotated());
        QVERIFY(m.rotationTransform().isIdentity());
        QCOMPARE(m.pageSpacePoints(), m.points);
        // Setting rotation to 0 still counts as unrotated, so an explicit zero and an unset value
        // behave alike.
        m.rotation = 0;
        QVERIFY(!m.isRotated());
        QCOMPARE(m.pagePoint({3, 4}), (PagePoint{3, 4}));
    }

    void rotationTurnsCounterClockwiseAboutTheBoundsCentre()
    {
        Markup m = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 20}});
        m.rotation = 90;
        // The centre is that of the point bounds (0, 0, 10, 20), not the origin.
        QCOMPARE(m.rotationCenter(), (PagePoint{5, 10}));
        // (10, 10) is 5 right of the centre; a quarter turn counter-clockwise puts it 5 above.
        QVERIFY(near(m.pagePoint({10, 10}), {5, 15}));
        QVERIFY(near(m.modelPoint({5, 15}), {10, 10}));
        // A quarter turn makes the 10 × 20 box 20 wide and 10 tall about (5, 10), so x runs from
        // −5 to 15 and y from 5 to 15.
        QVERIFY(near(m.rotatedGeometryBounds(), {-5, 5, 20, 10}));
        // The stored points' bounds ignore the rotation.
        QCOMPARE(m.geometryBounds(), (PageRect{0, 0, 10, 20}));
    }

    void modelAndPagePointsRoundTrip()
    {
        Markup m = makeMarkup(MarkupKind::polygon, {{1, 2}, {40, 7}, {13, 33}});
        // An angle off the quarter turns changes both coordinates at once; mapping to the page and
        // back must return p to within 1e-12.
        m.rotation = 37.5;
        const PagePoint p{17.25, -3.5};
        QVERIFY(near(m.modelPoint(m.pagePoint(p)), p, 1e-12));
        // pageSpacePoints must equal pagePoint applied to each stored point, in the same order.
        const QList<PagePoint> page = m.pageSpacePoints();
        for (qsizetype i = 0; i < page.size(); ++i)
            QVERIFY(near(page.at(i), m.pagePoint(m.points.at(i))));
    }

    void noPointsGiveZeroRectangles()
    {
        // With no points there is nothing to read corners from, so both rectangles come back as
        // the zero rectangle and no leader is built.
        const Markup m = makeMarkup(MarkupKind::text, {});
        QCOMPARE(m.geometryBounds(), PageRect{});
        QCOMPARE(m.textBox(), PageRect{});
        QVERIFY(m.calloutLeaders().isEmpty());
    }

    // --- Text box ---

    void textBoxIndex_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pointCount");
        QTest::addColumn<std::optional<qint64>>("noteStart");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<bool>("hasNote");

        // A callout keeps its text box in its first two points, so the index is 0 and no cloud
        // note is involved.
        QTest::newRow("callout") << int(MarkupKind::callout) << 6 << std::optional<qint64>() << qsizetype(0) << false;
        // Without a note start the index is the point count, one past the last point, so there is
        // no box.
        QTest::newRow("cloud without note")
            << int(MarkupKind::cloud) << 5 << std::optional<qint64>() << qsizetype(5) << false;
        // Points 5 and 6 both exist among the 9, so the note is complete.
        QTest::newRow("noted cloud") << int(MarkupKind::cloud) << 9 << std::optional<qint64>(5) << qsizetype(5) << true;
        // With 6 points only point 5 exists, so the index stays 5 but the note lacks its second
        // corner.
        QTest::newRow("note start without both corners")
            << int(MarkupKind::cloud) << 6 << std::optional<qint64>(5) << qsizetype(5) << false;
        // A start beyond the points is clamped to the count, 4, here and for the largest qint64 in
        // the next row, which must not overflow.
        QTest::newRow("note start past the points")
            << int(MarkupKind::cloud) << 4 << std::optional<qint64>(9) << qsizetype(4) << false;
        QTest::newRow("largest note start")
            << int(MarkupKind::cloud) << 4 << std::optional<qint64>(std::numeric_limits<qint64>::max()) << qsizetype(4)
            << false;
        // Clamped to 0, the note's corners are points 0 and 1, both present among the 4.
        QTest::newRow("negative note start counts as 0")
            << int(MarkupKind::cloud) << 4 << std::optional<qint64>(-3) << qsizetype(0) << true;
    }

    void textBoxIndex()
    {
        QFETCH(int, kind);
        QFETCH(int, pointCount);
        QFETCH(std::optional<qint64>, noteStart);
        QFETCH(qsizetype, index);
        QFETCH(bool, hasNote);

        // Each point i is (i, i²), so every point differs and a misplaced corner would change the
        // box.
        Markup m = makeMarkup(MarkupKind(kind), {});
        for (int i = 0; i < pointCount; ++i)
            m.points.append({double(i), double(i * i)});
        m.cloudNoteStart = noteStart;
        QCOMPARE(m.textBoxIndex(), index);
        QCOMPARE(m.cloudHasNote(), hasNote);
        // The cloud outline is the points before the text box index, never more than exist.
        if (MarkupKind(kind) == MarkupKind::cloud)
            QCOMPARE(m.cloudOutline().size(), std::min<qsizetype>(index, pointCount));
        // Never reads outside the points.
        if (index + 2 <= pointCount)
            QCOMPARE(m.textBox(), PageRect::fromCorners(m.points.at(index), m.points.at(index + 1)));
        else
            QCOMPARE(m.textBox(), PageRect{});
    }

    void textBoxTakesCornersInEitherOrder()
    {
        // Corners (10, 30) and (2, 4) give x 2, y 4, width 8 and height 26 whatever their order.
        const Markup m = makeMarkup(MarkupKind::text, {{10, 30}, {2, 4}});
        QCOMPARE(m.textBox(), (PageRect{2, 4, 8, 26}));
    }

    void settingBoxReplacesOnlyTheCorners()
    {
        const Markup callout = makeMarkup(MarkupKind::callout, {{0, 0}, {10, 10}, {50, 50}, {20, 20}});
        // The box {1, 2, 3, 4} becomes corners (1, 2) and (4, 6); the head and elbow after them
        // stay.
        const Markup boxed = callout.settingBox({1, 2, 3, 4});
        QCOMPARE(boxed.points, (QList<PagePoint>{{1, 2}, {4, 6}, {50, 50}, {20, 20}}));

        // A text markup with a single point ends up with exactly the two corners.
        const Markup empty = makeMarkup(MarkupKind::text, {{7, 7}});
        QCOMPARE(empty.settingBox({1, 2, 3, 4}).points, (QList<PagePoint>{{1, 2}, {4, 6}}));

        // An un-noted cloud's index is its point count, 3, so there are no corners to replace and
        // the markup comes back equal.
        Markup cloud = makeMarkup(MarkupKind::cloud, {{0, 0}, {10, 0}, {10, 10}});
        QCOMPARE(cloud.settingBox({1, 2, 3, 4}), cloud);
        cloud.points += {{20, 20}, {30, 30}};
        // With the note starting at 3, only points 3 and 4 are replaced; the outline before them
        // stays.
        cloud.cloudNoteStart = 3;
        QCOMPARE(cloud.settingBox({1, 2, 3, 4}).points, (QList<PagePoint>{{0, 0}, {10, 0}, {10, 10}, {1, 2}, {4, 6}}));
    }

    // --- Leaders ---

    void leadersFollowTheBoxAndIgnoreAnUnpairedPoint()
    {
        // The box is (0, 0) to (20, 10); the points after it pair as head then elbow, and the
        // seventh, (99, 99), has no partner.
        const Markup m =
            makeMarkup(MarkupKind::callout, {{0, 0}, {20, 10}, {100, 5}, {40, 5}, {-50, 50}, {5, 30}, {99, 99}});
        QCOMPARE(m.calloutLeaderPairs().size(), 2);
        QCOMPARE(m.calloutHeads(), (QList<PagePoint>{{100, 5}, {-50, 50}}));
        const QList<Markup::CalloutLeader> leaders = m.calloutLeaders();
        QCOMPARE(leaders.size(), 2);
        QCOMPARE(leaders.at(0).tail, (PagePoint{20, 5})); // elbow right of the box: clamped to its edge
        QCOMPARE(leaders.at(1).tail, (PagePoint{5, 10})); // elbow above: clamped to the top
        QCOMPARE(leaders.at(1).elbow, (PagePoint{5, 30}));
        QCOMPARE(leaders.at(1).head, (PagePoint{-50, 50}));
    }

    void onlyCalloutsAndNotedCloudsCarryLeaders()
    {
        // A callout carries leaders even before it has points.
        QVERIFY(makeMarkup(MarkupKind::callout, {}).carriesLeaders());
        QVERIFY(!makeMarkup(MarkupKind::text, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}).carriesLeaders());
        // The first three points form the outline; once the note starts at 3, points 3 and 4 are
        // the box and points 5 and 6 form the only leader pair.
        Markup cloud = makeMarkup(MarkupKind::cloud, {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 30}, {5, 5}, {25, 25}});
        QVERIFY(!cloud.carriesLeaders());
        cloud.cloudNoteStart = 3;
        QVERIFY(cloud.carriesLeaders());
        QCOMPARE(cloud.calloutLeaderPairs(), (QList<Markup::CalloutLeaderPair>{{{5, 5}, {25, 25}}}));
    }

    void defaultCalloutElbow_data()
    {
        QTest::addColumn<PagePoint>("head");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<PagePoint>("elbow");

        // Box (0, 0, 40, 20).
        QTest::newRow("head on a corner") << PagePoint{40, 20} << 12.0 << PagePoint{44, 10};
        // A head inside the box gets an elbow 4 to the left of it, on the centre line y = 10.
        QTest::newRow("head inside") << PagePoint{10, 10} << 12.0 << PagePoint{-4, 10};
        // The elbow keeps to the box's centre line on the head's side, offset by half the gap to
        // the head, kept between 4 and 1.5 × the font size: here the gap is 100, half is 50, the
        // cap is 18, giving x 58.
        QTest::newRow("far right: half the gap, capped at 1.5 × size")
            << PagePoint{140, 10} << 12.0 << PagePoint{58, 10};
        QTest::newRow("near left: half the gap") << PagePoint{-20, 10} << 12.0 << PagePoint{-10, 10};
        // A gap of 2 halves to 1, which is raised to the floor of 4, giving x 44.
        QTest::newRow("close: at least 4") << PagePoint{42, 10} << 12.0 << PagePoint{44, 10};
        QTest::newRow("above") << PagePoint{20, 60} << 12.0 << PagePoint{20, 38};
        // Half of the 60 gap is 30 and the 1.5 × 2 = 3 cap lies below the floor, so the floor of 4
        // wins, giving y −4.
        QTest::newRow("below, small font") << PagePoint{20, -60} << 2.0 << PagePoint{20, -4};
        // Both gaps are 20; the tie goes to the side, 10 past x 40.
        QTest::newRow("equal gaps go sideways") << PagePoint{60, 40} << 12.0 << PagePoint{50, 10};
    }

    void defaultCalloutElbow()
    {
        QFETCH(PagePoint, head);
        QFETCH(double, fontSize);
        QFETCH(PagePoint, elbow);
        QCOMPARE(Markup::defaultCalloutElbow({0, 0, 40, 20}, head, fontSize), elbow);
    }

    void elbowsOnTheirDefaultPlaceFollowTheBox()
    {
        const PageRect box{0, 0, 40, 20};
        const PagePoint head{140, 10};
        // The elbow defaultCalloutElbow gives for this head and box at font size 12.
        const PagePoint onDefault = Markup::defaultCalloutElbow(box, head, 12);
        // Point 3 sits 0.005 off the default and point 5 sits 0.02 off, bracketing how near an
        // elbow must be to count as on the default.
        Markup before = makeMarkup(
            MarkupKind::callout,
            {{0, 0}, {40, 20}, head, {onDefault.x + 0.005, onDefault.y}, head, {onDefault.x + 0.02, onDefault.y}});
        // Resizing the box and then adjusting against the unedited markup moves point 3 to the
        // default for the new box, while point 5, too far off, stays put.
        const Markup after = before.settingBox({0, 0, 80, 40}).autoAdjustingElbows(before);
        QCOMPARE(after.points.at(3), Markup::defaultCalloutElbow({0, 0, 80, 40}, head, 12));
        QCOMPARE(after.points.at(5), before.points.at(5));

        // A text markup has no leaders, so adjusting leaves it equal.
        const Markup text = makeMarkup(MarkupKind::text, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        QCOMPARE(text.autoAdjustingElbows(before), text);
    }

    void autoAdjustingUsesEachSidesFontSize()
    {
        const PagePoint head{140, 10};
        // The elbow of before is placed on the default for font size 20.
        Markup before = makeMarkup(MarkupKind::callout, {{0, 0}, {40, 20}, head, {0, 0}});
        before.fontSize = 20;
        before.points[3] = Markup::defaultCalloutElbow(before.textBox(), head, 20);
        Markup edited = before;
        // Clearing the font size falls back to 12 on the edited side, so the elbow is recognised
        // with the old size and placed again with the new one.
        edited.fontSize.reset();
        const Markup after = edited.autoAdjustingElbows(before);
        QCOMPARE(after.points.at(3), Markup::defaultCalloutElbow(before.textBox(), head, 12));
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestMarkupFrame)
#include "TestMarkupFrame.moc"
