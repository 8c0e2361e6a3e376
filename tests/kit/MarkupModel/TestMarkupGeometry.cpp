/*
 * Checks the geometry a Markup derives from its points and style. It covers the pad renderBounds
 * adds for each kind, ending, badge and label, the endings a kind falls back to, and the
 * transforms that return turned, mirrored, scaled or re-anchored copies. It also covers hit
 * testing, the static distance and containment helpers, and changing the length of one dimension
 * segment. Label room is measured with MarkupText, so those tests rebuild the expected numbers
 * from the same text measurements. padOf reads the pad back from the left edges, and
 * renderBoundsPad also checks width and height, so each row's pad must be the same on every side.
 */
#include "MarkupModel/Markup.h"
#include "Near.h"
#include "TestMarkups.h"
#include "TextLayout/MarkupText.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The pad renderBounds adds round the (rotated) point bounds, read back from the result.
double padOf(const Markup& m)
{
    return m.rotatedGeometryBounds().x - m.renderBounds().x;
}

MeasurementInfo measurementOf(MeasurementType type)
{
    // Only the type varies between the measurements these tests build.
    return MeasurementInfo::make(type, 1, MeasurementUnit::millimetres);
}

} // namespace

class TestMarkupGeometry : public QObject
{
    Q_OBJECT

private slots:
    // --- renderBounds ---

    void renderBoundsPad_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<double>("pad");

        // Most rows share these two points, so only kind and style change the pad; a plain markup
        // gets 1.5.
        const QList<PagePoint> two{{10, 10}, {110, 60}};
        Markup m = makeMarkup(MarkupKind::line, two);
        m.style.lineWidth = 2;
        m.style.startEnding = LineEnding{LineEndingShape::circle, 10};
        // The numbers fit half the line width plus 1 plus the largest ending: 1 + 1 + 10 = 12
        // here.
        QTest::newRow("line with a start ending") << m << 12.0;
        m.kind = MarkupKind::arrow;
        // The default end arrow of 9 is smaller than the circle of 10, so the pad stays 12.
        QTest::newRow("arrow: default end arrow 9") << m << 12.0;
        m.style.lineWidth = 4;
        // At width 4 the end arrow grows to 3.5 × 4 = 14, so the pad is 2 + 1 + 14 = 17.
        QTest::newRow("arrow: end arrow 3.5 × width") << m << 17.0;
        m = makeMarkup(MarkupKind::polyline, two);
        m.style.lineText = LineText{QStringLiteral("GAS"), 40, 8};
        // Line text adds 8 to the plain 1.5.
        QTest::newRow("polyline with line text") << m << 9.5;
        m.style.lineText = LineText{QStringLiteral(" \n "), 40, 8};
        // Whitespace-only text counts as blank.
        QTest::newRow("blank line text takes no room") << m << 1.5;

        m = makeMarkup(MarkupKind::callout, {{0, 0}, {40, 20}, {100, 100}, {50, 10}});
        m.number = 3;
        // Points 2 and 3 form a leader; at the default font the badge needs no more than the room
        // of the end arrow, 1.5 + 9.
        QTest::newRow("callout with a number badge") << m << 10.5;
        m.fontSize = 20;
        // A font of 20 grows the badge past the arrow, to 15.5.
        QTest::newRow("callout badge of a large font") << m << 15.5;
        m.number.reset();
        QTest::newRow("callout without a number") << m << 10.5;

        m = makeMarkup(MarkupKind::snip, two);
        m.style.lineWidth = 6;
        // Without a border a snip's line width does not count, leaving 2.
        QTest::newRow("snip without a border") << m << 2.0;
        m.style.borderColor = MarkupColor{};
        // Any border colour brings the width in: 6 / 2 + 1 = 4.
        QTest::newRow("snip with a border") << m << 4.0;

        QTest::newRow("text") << makeMarkup(MarkupKind::text, two) << 2.0;
        QTest::newRow("text highlight") << makeMarkup(MarkupKind::textHighlight, two) << 1.0;
        QTest::newRow("rectangle") << makeMarkup(MarkupKind::rectangle, two) << 1.5;
        QTest::newRow("table") << makeMarkup(MarkupKind::table, two) << 1.5;

        m = makeMarkup(MarkupKind::cloud, {{0, 0}, {48, 0}, {48, 48}});
        // The cloud's default arc of 12 adds to the plain 1.5.
        QTest::newRow("cloud: the arc") << m << 13.5;
        m.style.cloudArc = 20;
        m.number = 1;
        // A badge adds 8.4 on top of the arc.
        QTest::newRow("cloud with a number") << m << 1.5 + 20 + 8.4;
        m.points += {{60, 60}, {80, 70}, {48, 24}, {55, 40}};
        // With a note, the leader's end arrow of 9 takes the place of the 8.4 badge.
        m.cloudNoteStart = 3;
        QTest::newRow("noted cloud: arrowhead over badge") << m << 1.5 + 20 + 9;

        m = makeMarkup(MarkupKind::rebar, two);
        // An unknown shape code adds nothing beyond the plain pad.
        m.rebarShape = QStringLiteral("no such code");
        QTest::newRow("rebar missing from the catalogue") << m << 1.5;

        m = makeMarkup(MarkupKind::measurement, {{0, 0}, {100, 50}});
        m.measurement = measurementOf(MeasurementType::legend);
        // A legend's pad is 2 whatever its line width of 10.
        m.style.lineWidth = 10;
        QTest::newRow("legend") << m << 2.0;
    }

    void renderBoundsPad()
    {
        QFETCH(Markup, markup);
        QFETCH(double, pad);
        // The width and height checks make sure the pad found on the left is added on both sides
        // in both directions.
        QCOMPARE(padOf(markup), pad);
        const PageRect r = markup.renderBounds();
        const PageRect g = markup.rotatedGeometryBounds();
        QCOMPARE(r.width, g.width + 2 * pad);
        QCOMPARE(r.height, g.height + 2 * pad);
    }

    void renderBoundsOfNoPointsIsThePaddedZeroRectangle()
    {
        const Markup m = makeMarkup(MarkupKind::pen, {});
        // The zero rectangle at the origin grows by 1.5 on every side.
        QCOMPARE(m.renderBounds(), (PageRect{-1.5, -1.5, 3, 3}));
    }

    void renderBoundsFollowTheRotation()
    {
        Markup m = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 20}});
        m.rotation = 90;
        const PageRect r = m.renderBounds();
        // A quarter turn about (5, 10) gives bounds (−5, 5, 20, 10); padding by 1.5 gives (−6.5,
        // 3.5, 23, 13).
        QVERIFY(std::abs(r.x - (-6.5)) < 1e-9);
        QVERIFY(std::abs(r.y - 3.5) < 1e-9);
        QVERIFY(std::abs(r.width - 23) < 1e-9);
        QVERIFY(std::abs(r.height - 13) < 1e-9);
    }

    // Label room is measured with the text layout; the tests check the formulas against it.
    void measurementLabelRoom()
    {
        Markup m = makeMarkup(MarkupKind::measurement, {{0, 0}, {100, 0}});
        m.measurement = measurementOf(MeasurementType::length);
        const double h = 1.5;
        const double m10 = 10;
        const double w = MarkupText::textNaturalWidth(*m.measurementValueText(), m10);
        // Natural width is the suggested width of "100 mm" at size 10 plus 2, rounded up and never
        // below 20.
        QCOMPARE(
            w, std::max(std::ceil(MarkupText::attributedText(QStringLiteral("100 mm"), 10).suggestedSize().width() + 2),
                        20.0));
        // The pad is the plain 1.5 plus the larger of the size plus half the label width and 2.5 ×
        // the size.
        QCOMPARE(padOf(m), h + std::max(m10 + w / 2, 2.5 * m10));

        // A long on-sheet label at 0.85 × the size widens the room and adds a line.
        m.text = QStringLiteral("Clear opening between the two grid lines");
        // The label is measured at 0.85 × 10 = 8.5 with the same plus 2 and rounding up.
        const double label = std::ceil(MarkupText::attributedText(*m.text, 8.5).suggestedSize().width() + 2);
        QVERIFY(label > w);
        // The floor here is 3.5 × 10 = 35.
        QCOMPARE(padOf(m), h + std::max(m10 + label / 2, 3.5 * m10));

        // Hidden labels take no room.
        m.measurement->showsLabel = false;
        // Only the value is measured again, giving the first formula back.
        QCOMPARE(padOf(m), h + std::max(m10 + w / 2, 2.5 * m10));
    }

    void countRoomAddsTheSymbol()
    {
        Markup m = makeMarkup(MarkupKind::measurement, {{0, 0}, {50, 50}, {80, 10}});
        m.measurement = measurementOf(MeasurementType::count);
        m.measurement->symbolSize = 16;
        m.fontSize = 12;
        const double w = MarkupText::textNaturalWidth(QStringLiteral("3"), 12);
        QCOMPARE(w, 20.0); // a short text takes the smallest label
        // Worked through: 1.5 + 16 / 2 + max(12 + 10, 30 + 16) = 1.5 + 8 + 46 = 55.5.
        QCOMPARE(padOf(m), 1.5 + 8 + std::max(12 + w / 2, 2.5 * 12 + 16));
    }

    void groupFrameTitleRoom()
    {
        Markup m = makeMarkup(MarkupKind::groupFrame, {{0, 0}, {300, 200}});
        // Without a name a group frame gets only the plain 1.5.
        QCOMPARE(padOf(m), 1.5);
        m.groupName = QStringLiteral("Level 2 framing plan");
        const double w = MarkupText::textNaturalWidth(*m.groupName, 9);
        // The title at size 9 adds 2.2 × 9 = 19.8 plus half its width.
        QCOMPARE(padOf(m), 1.5 + 2.2 * 9 + w / 2);
    }

    void triangleRoomForItsWidestValue()
    {
        // A 400 by 300 right triangle has three sides and three angles, each with a text.
        Markup m = makeMarkup(MarkupKind::triangle, {{0, 0}, {400, 0}, {0, 300}});
        m.fontSize = 8;
        double widest = 0;
        for (TriangleValue v : {TriangleValue::sideA, TriangleValue::sideB, TriangleValue::sideC, TriangleValue::angleA,
                                TriangleValue::angleB, TriangleValue::angleC}) {
            QVERIFY(!m.triangleValueText(v, true).isEmpty());
            widest = std::max(widest, MarkupText::textNaturalWidth(m.triangleValueText(v, true), 8));
        }
        // Only the widest of the six texts sets the pad, beyond 2.2 × the font size of 8.
        QCOMPARE(padOf(m), 1.5 + 2.2 * 8 + widest / 2);
        // A flat triangle has no values: the smallest label is still reserved.
        const Markup flat = makeMarkup(MarkupKind::triangle, {{0, 0}, {10, 0}, {20, 0}});
        // The expected sum 1.5 + 22 + 10 uses the default size of 10 and the 20 minimum width.
        QCOMPARE(padOf(flat), 1.5 + 2.2 * 10 + 20 / 2);
    }

    // --- Line endings and line text ---

    void resolvedEndings()
    {
        Markup m = makeMarkup(MarkupKind::line, {});
        // A line has no ending on either side unless its style sets one.
        QCOMPARE(m.resolvedStartEnding(), (LineEnding{LineEndingShape::none, 0}));
        QCOMPARE(m.resolvedEndEnding(), (LineEnding{LineEndingShape::none, 0}));
        for (MarkupKind kind : {MarkupKind::arrow, MarkupKind::callout, MarkupKind::cloud}) {
            m.kind = kind;
            // These kinds fall back to a closed arrow of 9 at the end only.
            QCOMPARE(m.resolvedEndEnding(), (LineEnding{LineEndingShape::closedArrow, 9}));
            QCOMPARE(m.resolvedStartEnding().shape, LineEndingShape::none);
        }
        m.style.endEnding = LineEnding{LineEndingShape::slash, 3};
        // An explicit end ending wins over the kind's default.
        QCOMPARE(m.resolvedEndEnding(), *m.style.endEnding);
        m.kind = MarkupKind::rectangle;
        m.style.lineText = LineText{QStringLiteral("X"), 1, 1};
        // A rectangle does not resolve line text even when its style holds some.
        QVERIFY(!m.resolvedLineText());
    }

    // --- Transforms ---

    void wholeTurnsChangeNothing()
    {
        Markup m = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 20}});
        QCOMPARE(m.rotated(360, {100, 100}), m);
        QCOMPARE(m.rotated(-720, {100, 100}), m);
        // A NaN angle leaves the markup equal, like a whole turn.
        QCOMPARE(m.rotated(std::numeric_limits<double>::quiet_NaN(), {100, 100}), m);
    }

    void rotatingMovesTheCentreAndAddsToRotation()
    {
        const Markup m = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 20}});
        // Turning about the origin moves the bounds centre (5, 10) counter-clockwise to (−10, 5),
        // and the 90 goes into rotation.
        const Markup turned = m.rotated(90, {0, 0});
        QCOMPARE(turned.rotation, std::optional<double>(90));
        QVERIFY(near(turned.geometryBounds().center(), {-10, 5}));
        // The shape is not turned: only moved.
        QCOMPARE(turned.geometryBounds().width, 10.0);

        const Markup back = turned.rotated(270, {0, 0});
        // 90 + 270 makes a whole turn, so the rotation is cleared rather than stored as 0 or 360.
        QVERIFY(!back.rotation);
        QVERIFY(near(back.geometryBounds().center(), {5, 10}, 1e-12));
    }

    void settingRotation_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<std::optional<double>>("stored");
        // Angles within 5e-7 of a whole turn, on either side, are stored as no rotation.
        QTest::newRow("just under a turn") << 359.9999995 << std::optional<double>();
        QTest::newRow("just over 0") << 0.0000005 << std::optional<double>();
        // Negative and over-a-turn values wrap into one turn: −90 becomes 270 and 450 becomes 90.
        QTest::newRow("negative") << -90.0 << std::optional<double>(270);
        QTest::newRow("over a turn") << 450.0 << std::optional<double>(90);
        // A non-finite angle is stored as no rotation.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << std::optional<double>();
        QTest::newRow("ordinary") << 12.5 << std::optional<double>(12.5);
    }

    void settingRotation()
    {
        QFETCH(double, degrees);
        QFETCH(std::optional<double>, stored);
        const Markup m = makeMarkup(MarkupKind::rectangle, {{0, 0}, {1, 1}});
        QCOMPARE(m.settingRotation(degrees).rotation, stored);
        // The points stay as they are.
        QCOMPARE(m.settingRotation(degrees).points, m.points);
    }

    void quarterTurnsTurnThePoints()
    {
        Markup m = makeMarkup(MarkupKind::symbol, {{10, 0}, {20, 5}});
        // Clockwise about the origin, (x, y) becomes (y, −x): (10, 0) goes to (0, −10).
        const Markup cw = m.rotated90(true, {0, 0});
        QCOMPARE(cw.points, (QList<PagePoint>{{0, -10}, {5, -20}}));
        // A symbol counts quarter turns counter-clockwise modulo 4, so one clockwise turn is 3.
        QCOMPARE(cw.symbolTurns, std::optional<qint64>(3));
        const Markup ccw = m.rotated90(false, {0, 0});
        QCOMPARE(ccw.points, (QList<PagePoint>{{0, 10}, {-5, 20}}));
        QCOMPARE(ccw.symbolTurns, std::optional<qint64>(1));
        // Back at 0 turns, the count is cleared rather than stored.
        QVERIFY(!ccw.rotated90(true, {0, 0}).symbolTurns);

        m.kind = MarkupKind::rectangle;
        m.rotation = 30;
        // A rotated rectangle gets no symbol turns and keeps its stored angle of 30; only its
        // points turn.
        QVERIFY(!m.rotated90(true, {0, 0}).symbolTurns);
        QCOMPARE(m.rotated90(true, {0, 0}).rotation, std::optional<double>(30));
    }

    void mirroring()
    {
        Markup m = makeMarkup(MarkupKind::symbol, {{10, 0}, {20, 5}});
        m.symbolTurns = 1;
        // Mirroring across x = 0 negates x, turns 1 into −1, which is 3, and sets the flip.
        const Markup horizontal = m.mirrored(true, {0, 0});
        QCOMPARE(horizontal.points, (QList<PagePoint>{{-10, 0}, {-20, 5}}));
        QCOMPARE(horizontal.symbolTurns, std::optional<qint64>(3));
        QCOMPARE(horizontal.symbolFlipped, std::optional<bool>(true));
        // Across y = 10 each y becomes 20 − y; this is the horizontal mirror plus a half turn, so
        // the count stays −1 + 2 = 1.
        const Markup vertical = m.mirrored(false, {0, 10});
        QCOMPARE(vertical.points, (QList<PagePoint>{{10, 20}, {20, 15}}));
        QCOMPARE(vertical.symbolTurns, std::optional<qint64>(1));
        // A second horizontal mirror clears the flip rather than storing false.
        QVERIFY(!horizontal.mirrored(true, {0, 0}).symbolFlipped);
        m.symbolFlipped = false;
        // An explicit false still toggles to true.
        QCOMPARE(m.mirrored(true, {0, 0}).symbolFlipped, std::optional<bool>(true));

        Markup line = makeMarkup(MarkupKind::line, {{0, 0}, {1, 1}});
        line.rotation = 30;
        // Mirroring a non-symbol negates its angle: 30 becomes 330.
        QCOMPARE(line.mirrored(true, {0, 0}).rotation, std::optional<double>(330));
        QVERIFY(!line.mirrored(true, {0, 0}).symbolFlipped);
    }

    void scalingScalesSizesWithThePoints()
    {
        Markup cloud = makeMarkup(MarkupKind::cloud, {{10, 10}, {20, 10}, {20, 20}});
        cloud.style.lineWidth = 1.5;
        cloud.style.endEnding = LineEnding{LineEndingShape::openArrow, 4};
        cloud.style.hatch = Hatch{HatchKind::grid, 5, std::nullopt};
        cloud.fontSize = 10;
        // Scaling by 2 about (10, 10) maps (20, 10) to (30, 10), and each size in the style
        // doubles with it.
        const Markup twice = cloud.scaled(2, {10, 10});
        QCOMPARE(twice.points, (QList<PagePoint>{{10, 10}, {30, 10}, {30, 30}}));
        // An unset arc is scaled from its default of 12 into a stored 24.
        QCOMPARE(twice.style.cloudArc, std::optional<double>(24));
        QCOMPARE(twice.style.lineWidth, 3.0);
        QCOMPARE(twice.style.endEnding->size, 8.0);
        QCOMPARE(twice.style.hatch->spacing, 10.0);
        // An unset hatch line width stays unset.
        QVERIFY(!twice.style.hatch->lineWidth);
        QCOMPARE(twice.fontSize, std::optional<double>(20));

        Markup count = makeMarkup(MarkupKind::measurement, {{0, 0}});
        count.measurement = measurementOf(MeasurementType::count);
        // An unset symbol size is stored as twice its default of 10.
        QCOMPARE(count.scaled(2, {0, 0}).measurement->symbolSize, std::optional<double>(20));

        Markup triangle = makeMarkup(MarkupKind::triangle, {{0, 0}, {4, 0}, {0, 3}});
        // A triangle without a spec gets one whose default units per point of 1 is divided by the
        // factor: 1 / 4 = 0.25.
        QCOMPARE(triangle.scaled(4, {0, 0}).triangle->unitsPerPoint, 0.25);
        triangle.triangle = TriangleSpec::defaultSpec();
        triangle.triangle->usesPageScale = true;
        triangle.triangle->unitsPerPoint = 7;
        // A spec that follows the page scale keeps its units per point.
        QCOMPARE(triangle.scaled(4, {0, 0}).triangle->unitsPerPoint, 7.0);

        // Factors of 1, 0, negative or non-finite leave the markup equal.
        for (double bad :
             {1.0, 0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
            QCOMPARE(cloud.scaled(bad, {3, 3}), cloud);
    }

    void reanchoringKeepsARotatedMarkupInPlace()
    {
        Markup before = makeMarkup(MarkupKind::rectangle, {{0, 0}, {10, 10}});
        before.rotation = 90;
        Markup edited = before;
        edited.points[1] = {20, 10}; // centre moves from (5, 5) to (10, 5)
        // The edited markup is compared with before to undo the shift that the moved rotation
        // centre would cause.
        const Markup fixed = edited.reanchored(before);
        // Its first corner, drawn turned, stays where the unedited one was drawn.
        QVERIFY(near(fixed.pagePoint(fixed.points.at(0)), before.pagePoint({0, 0}), 1e-9));
        edited.rotation = 45;
        // When the angles differ, the markup is returned as is.
        QCOMPARE(edited.reanchored(before), edited);
    }

    // --- Hit testing ---

    void hitTest_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<PagePoint>("point");
        QTest::addColumn<bool>("hit");

        // Every row is tested with a tolerance of 3 in hitTest below.
        Markup rect = makeMarkup(MarkupKind::rectangle, {{0, 0}, {100, 50}});
        // An unfilled shape is hit only near its outline; (50, 52) is 2 from the top edge.
        QTest::newRow("unfilled rectangle: inside") << rect << PagePoint{50, 25} << false;
        QTest::newRow("unfilled rectangle: near an edge") << rect << PagePoint{50, 52} << true;
        rect.style.fill = MarkupColor{};
        QTest::newRow("filled rectangle: inside") << rect << PagePoint{50, 25} << true;

        Markup ellipse = makeMarkup(MarkupKind::ellipse, {{0, 0}, {100, 50}});
        // (100, 25) is the right end of the ellipse's horizontal axis.
        QTest::newRow("ellipse outline") << ellipse << PagePoint{100, 25} << true;
        QTest::newRow("ellipse centre, unfilled") << ellipse << PagePoint{50, 25} << false;
        ellipse.style.fill = MarkupColor{};
        QTest::newRow("ellipse centre, filled") << ellipse << PagePoint{50, 25} << true;
        ellipse.points = {{0, 0}, {0, 50}};
        // A zero-width ellipse is not hit, even on its own line.
        QTest::newRow("ellipse of zero width") << ellipse << PagePoint{0, 25} << false;

        QTest::newRow("empty pen") << makeMarkup(MarkupKind::pen, {}) << PagePoint{0, 0} << false;
        // A box kind with no points behaves as the zero rectangle at the origin: (2, 2) is about
        // 2.83 away and (4, 0) is 4 away.
        QTest::newRow("box kind without points: at the origin")
            << makeMarkup(MarkupKind::text, {}) << PagePoint{2, 2} << true;
        QTest::newRow("box kind without points: away") << makeMarkup(MarkupKind::text, {}) << PagePoint{4, 0} << false;

        const Markup line = makeMarkup(MarkupKind::line, {{0, 0}, {100, 0}, {100, 100}});
        // Only the first segment counts for a line; (50, 3.4) still hits though it lies 3.4 away,
        // beyond the tolerance.
        QTest::newRow("line: first segment") << line << PagePoint{50, 3.4} << true;
        QTest::newRow("line: only the first segment counts") << line << PagePoint{100, 50} << false;
        // A polyline counts every segment.
        QTest::newRow("polyline: every segment")
            << makeMarkup(MarkupKind::polyline, line.points) << PagePoint{100, 50} << true;

        Markup callout = makeMarkup(MarkupKind::callout, {{0, 0}, {40, 20}, {100, 100}, {60, 10}});
        QTest::newRow("callout box") << callout << PagePoint{20, 10} << true;
        // (80, 55) lies midway on the leader from head (100, 100) to elbow (60, 10); (50, 10) lies
        // on the tail from that elbow to the box edge at x 40.
        QTest::newRow("callout leader") << callout << PagePoint{80, 55} << true;
        QTest::newRow("callout tail segment") << callout << PagePoint{50, 10} << true;
        QTest::newRow("callout elsewhere") << callout << PagePoint{80, 0} << false;

        Markup cloud = makeMarkup(MarkupKind::cloud, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        // The scallops reach outward from the edge y = 0: 9.5 outside is a hit, 10 outside is not.
        QTest::newRow("cloud: within the scallops") << cloud << PagePoint{50, -9.5} << true;
        QTest::newRow("cloud: beyond them") << cloud << PagePoint{50, -10} << false;
        QTest::newRow("cloud: inside, unfilled") << cloud << PagePoint{50, 50} << false;
        cloud.style.fill = MarkupColor{};
        QTest::newRow("cloud: inside, filled") << cloud << PagePoint{50, 50} << true;

        // A highlight reads its points as corner pairs, giving runs (0, 0) to (10, 10) and (30, 0)
        // to (40, 10); x 20 falls between them.
        Markup highlight = makeMarkup(MarkupKind::textHighlight, {{0, 0}, {10, 10}, {30, 0}, {40, 10}});
        QTest::newRow("highlight run") << highlight << PagePoint{35, 5} << true;
        QTest::newRow("highlight gap") << highlight << PagePoint{20, 5} << false;

        Markup count = makeMarkup(MarkupKind::measurement, {{0, 0}, {100, 100}});
        // Without its measurement record the markup is not hit.
        QTest::newRow("measurement without its record") << count << PagePoint{0, 0} << false;
        count.measurement = measurementOf(MeasurementType::count);
        // (106, 100) is 6 right of the point (100, 100) and hits; (108.5, 100), 8.5 right, misses.
        QTest::newRow("count symbol") << count << PagePoint{106, 100} << true;
        QTest::newRow("count symbol, beyond") << count << PagePoint{108.5, 100} << false;
        Markup area = makeMarkup(MarkupKind::measurement, {{0, 0}, {100, 0}, {100, 100}});
        area.measurement = measurementOf(MeasurementType::area);
        // (50, 50) lies on the closing edge from (100, 100) back to (0, 0), so an area treats its
        // outline as closed.
        QTest::newRow("area outline") << area << PagePoint{50, 50} << true;

        // Turned a quarter about (50, 5), the 100 × 10 rectangle is drawn over x 45 to 55 and y
        // −45 to 55, so (45, 30) is on a drawn edge, while (80, 0), on a stored edge, is not.
        Markup rotated = makeMarkup(MarkupKind::rectangle, {{0, 0}, {100, 10}});
        rotated.rotation = 90;
        QTest::newRow("rotated: drawn edge") << rotated << PagePoint{45, 30} << true;
        QTest::newRow("rotated: unrotated edge") << rotated << PagePoint{80, 0} << false;
    }

    void hitTest()
    {
        QFETCH(Markup, markup);
        QFETCH(PagePoint, point);
        QFETCH(bool, hit);
        QCOMPARE(markup.hitTest(point, 3), hit);
    }

    // --- Distances ---

    void distances()
    {
        // A point past a segment's end measures to that endpoint, and a segment of zero length
        // measures to its single point.
        QCOMPARE(Markup::distance({5, 5}, {0, 0}, {10, 0}), 5.0);
        QCOMPARE(Markup::distance({-3, 4}, {0, 0}, {10, 0}), 5.0);
        QCOMPARE(Markup::distance({3, 4}, {0, 0}, {0, 0}), 5.0);
        // An empty path is infinitely far away, so it is never the nearest.
        QCOMPARE(Markup::distance({0, 0}, QList<PagePoint>{}, false), std::numeric_limits<double>::infinity());
        QCOMPARE(Markup::distance({3, 4}, QList<PagePoint>{{0, 0}}, false), 5.0);
        const QList<PagePoint> path{{0, 0}, {10, 0}, {10, 10}};
        QCOMPARE(Markup::distance({0, 5}, path, false), 5.0);
        // Closing the path adds the edge from (10, 10) to (0, 0), and (3, 4) lies |3 − 4| / √2 =
        // √0.5 from it.
        QCOMPARE(Markup::distance({3, 4}, path, true), std::sqrt(0.5));
    }

    void polygonContains()
    {
        const QList<PagePoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        QVERIFY(Markup::polygonContains({5, 5}, square));
        QVERIFY(!Markup::polygonContains({15, 5}, square));
        // Fewer than three points enclose nothing.
        QVERIFY(!Markup::polygonContains({5, 5}, square.mid(0, 2)));
        // A bow tie: inside its side lobes, outside between them.
        const QList<PagePoint> star{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
        QVERIFY(Markup::polygonContains({2, 5}, star));
        QVERIFY(!Markup::polygonContains({5, 2}, star));
    }

    // --- Editable segments ---

    void dimensionSegments()
    {
        const Markup polygon = makeMarkup(MarkupKind::polygon, {{0, 0}, {10, 0}, {10, 10}});
        const QList<Markup::DimensionSegment> segments = polygon.dimensionSegments();
        QCOMPARE(segments.size(), 3);
        // The third segment of a polygon is its closing edge, from the last point back to the
        // first.
        QCOMPARE(segments.at(2), (Markup::DimensionSegment{2, {10, 10}, {0, 0}}));
        // Two points give one segment: no closing edge is added over the same pair.
        QCOMPARE(makeMarkup(MarkupKind::polygon, {{0, 0}, {1, 0}}).dimensionSegments().size(), 1);
        QCOMPARE(makeMarkup(MarkupKind::polyline, {{0, 0}, {1, 0}, {2, 2}}).dimensionSegments().size(), 2);
        // A rectangle has no editable segments, and a line needs two points.
        QVERIFY(makeMarkup(MarkupKind::rectangle, {{0, 0}, {1, 0}}).dimensionSegments().isEmpty());
        QVERIFY(makeMarkup(MarkupKind::line, {{0, 0}}).dimensionSegments().isEmpty());
    }

    void settingSegmentLength()
    {
        const Markup polyline = makeMarkup(MarkupKind::polyline, {{0, 0}, {3, 4}, {10, 4}, {10, 10}});
        // Segment 0 runs from (0, 0) to (3, 4), length 5; at length 10 its end moves to (6, 8) and
        // every later point shifts by the same (3, 4).
        const Markup longer = polyline.settingSegmentLength(10, 0);
        QCOMPARE(longer.points, (QList<PagePoint>{{0, 0}, {6, 8}, {13, 8}, {13, 14}}));

        const Markup polygon = makeMarkup(MarkupKind::polygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // For the closing edge from (0, 10) to (0, 0), the first point stays and point 3 moves
        // along the edge to length 4.
        QCOMPARE(polygon.settingSegmentLength(4, 3).points, (QList<PagePoint>{{0, 0}, {10, 0}, {10, 10}, {0, 4}}));

        QCOMPARE(polyline.settingSegmentLength(4, 3), polyline); // no closing edge on a polyline
        // A length of zero, a negative or out-of-range index and a NaN length all leave the markup
        // equal.
        QCOMPARE(polyline.settingSegmentLength(0, 0), polyline);
        QCOMPARE(polyline.settingSegmentLength(5, -1), polyline);
        QCOMPARE(polyline.settingSegmentLength(5, 9), polyline);
        QCOMPARE(polyline.settingSegmentLength(std::numeric_limits<double>::quiet_NaN(), 0), polyline);
        // A zero-length segment has no direction to stretch along, so it stays as it is.
        const Markup stacked = makeMarkup(MarkupKind::polyline, {{1, 1}, {1, 1}, {5, 5}});
        QCOMPARE(stacked.settingSegmentLength(3, 0), stacked);
    }
};

QTEST_MAIN(TestMarkupGeometry)
#include "TestMarkupGeometry.moc"
