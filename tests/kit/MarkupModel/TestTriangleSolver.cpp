/*
 * Tests the triangle markup model. TriangleSolver computes angles from sides, solves three given
 * values into three sides, and clamps an edited value into a range that still closes a triangle.
 * TriangleCase lists the named combinations of given values. Markup derives sides, angles, value
 * texts and slope text from three page points, and rebuilds those points when a value or case is
 * edited. Markups come from triangleMarkup with an optional TriangleSpec built by specWith, and
 * numeric results are compared within solverTolerance.
 */
#include "MarkupModel/Markup.h"
#include "MarkupModel/TriangleCase.h"
#include "MarkupModel/TriangleSolver.h"
#include "Near.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <cmath>
#include <limits>

using Values = QMap<TriangleValue, double>;
using OptionalSides = std::optional<TriangleSolver::Sides>;
using OptionalDouble = std::optional<double>;
// Registers these types so that QTest columns and QFETCH can carry them.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(OptionalSides)
Q_DECLARE_METATYPE(TriangleValue)
Q_DECLARE_METATYPE(TriangleSlopeFormat)

namespace {

using V = TriangleValue;
// NaN feeds the rows that expect invalid input to be refused.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Builds a bare triangle markup; without a spec the markup carries no triangle record, which the
// editing tests below handle as a free scale.
Markup triangleMarkup(const QList<PagePoint>& points, std::optional<TriangleSpec> spec = std::nullopt)
{
    Markup markup;
    markup.kind = MarkupKind::triangle;
    markup.points = points;
    markup.triangle = spec;
    return markup;
}

// Side c = AB = 5 along x, b = CA = 4, a = BC = 3: the right angle is at C.
const QList<PagePoint> threeFourFive{{0, 0}, {5, 0}, {3.2, 2.4}};

// Starts from the default record and overrides the given values, scale switch, units per point,
// unit and precision; precision may be negative here.
TriangleSpec specWith(const QList<TriangleValue>& given, bool usesPageScale, double unitsPerPoint = 1,
                      MeasurementUnit unit = MeasurementUnit::millimetres, qint64 precision = 0)
{
    TriangleSpec spec = TriangleSpec::defaultSpec();
    spec.given = given;
    spec.usesPageScale = usesPageScale;
    spec.unitsPerPoint = unitsPerPoint;
    spec.unit = unit;
    spec.precision = precision;
    return spec;
}

// Solved values pass through trigonometry and rounding of the inputs: a tenth of a thousandth is exact enough.
constexpr double solverTolerance = 1e-4;

// Returns the z component of AB × AC, whose sign gives the winding of the three points; two
// triangles wind the same way when the product of their values is positive.
double cross(const PagePoint& a, const PagePoint& b, const PagePoint& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

} // namespace

class TestTriangleSolver : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives sides a, b and c, whether angles exist, and the expected angles A, B and C in
    // degrees, each opposite the side of the same letter.
    void anglesFromSides_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<bool>("solves");
        QTest::addColumn<double>("angleA");
        QTest::addColumn<double>("angleB");
        QTest::addColumn<double>("angleC");
        // For 3, 4, 5 the angle opposite 3 is asin(3/5) = 36.8699 degrees, and the angle opposite
        // 5 is the right angle.
        QTest::newRow("3, 4, 5") << 3.0 << 4.0 << 5.0 << true << 36.8699 << 53.1301 << 90.0;
        QTest::newRow("equilateral") << 2.0 << 2.0 << 2.0 << true << 60.0 << 60.0 << 60.0;
        // Since 1 + 2 = 3, the triangle is flat and is refused, like the zero, negative and NaN
        // sides below; their angle columns go unused.
        QTest::newRow("flat") << 1.0 << 2.0 << 3.0 << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("zero side") << 0.0 << 1.0 << 1.0 << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative side") << -3.0 << 4.0 << 5.0 << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("NaN") << notANumber << 1.0 << 1.0 << false << 0.0 << 0.0 << 0.0;
    }
    void anglesFromSides()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(bool, solves);
        const auto angles = TriangleSolver::angles(a, b, c);
        QCOMPARE(angles.has_value(), solves);
        // Rows without a solution stop here, before fetching angles.
        if (!solves)
            return;
        QFETCH(double, angleA);
        QFETCH(double, angleB);
        QFETCH(double, angleC);
        QVERIFY(near(angles->A, angleA, solverTolerance));
        QVERIFY(near(angles->B, angleB, solverTolerance));
        QVERIFY(near(angles->C, angleC, solverTolerance));
    }

    // Rows give a map of known values, the branch to take in the ambiguous case, and the expected
    // sides or none.
    void solving_data()
    {
        QTest::addColumn<Values>("given");
        QTest::addColumn<bool>("preferObtuse");
        QTest::addColumn<OptionalSides>("expected");
        const auto sides = [](double a, double b, double c) { return OptionalSides(TriangleSolver::Sides{a, b, c}); };
        QTest::newRow("three sides") << Values{{V::sideA, 3}, {V::sideB, 4}, {V::sideC, 5}} << false << sides(3, 4, 5);
        // 3 + 4 < 10 breaks the triangle inequality.
        QTest::newRow("three sides, no triangle")
            << Values{{V::sideA, 3}, {V::sideB, 4}, {V::sideC, 10}} << false << OptionalSides();
        // Three angles fix only the shape, not the size, and exactly three values are needed, so
        // two or four values give no sides either.
        QTest::newRow("three angles") << Values{{V::angleA, 60}, {V::angleB, 60}, {V::angleC, 60}} << false
                                      << OptionalSides();
        QTest::newRow("two values") << Values{{V::sideA, 3}, {V::sideB, 4}} << false << OptionalSides();
        QTest::newRow("four values") << Values{{V::sideA, 3}, {V::sideB, 4}, {V::sideC, 5}, {V::angleC, 90}} << false
                                     << OptionalSides();
        // Two sides with the angle between them: b = 4 and c = 3 meeting at a right angle A give a
        // = 5.
        QTest::newRow("included angle") << Values{{V::sideB, 4}, {V::sideC, 3}, {V::angleA, 90}} << false
                                        << sides(5, 4, 3);
        // With side a = 6 opposite A = 30 and b = 10, sin B = 10 × 0.5 / 6 ≈ 0.833, so B ≈ 56.4 or
        // 123.6. The acute B leaves C ≈ 93.6 and c = 6 × sin C / 0.5 ≈ 11.9769, while preferObtuse
        // picks B ≈ 123.6, C ≈ 26.4 and c ≈ 5.3436.
        QTest::newRow("opposite angle, acute")
            << Values{{V::sideA, 6}, {V::sideB, 10}, {V::angleA, 30}} << false << sides(6, 10, 11.9769);
        QTest::newRow("opposite angle, obtuse")
            << Values{{V::sideA, 6}, {V::sideB, 10}, {V::angleA, 30}} << true << sides(6, 10, 5.3436);
        // With a = 4, sin B would be 10 × 0.5 / 4 = 1.25, so no triangle exists.
        QTest::newRow("opposite angle, side too short")
            << Values{{V::sideA, 4}, {V::sideB, 10}, {V::angleA, 30}} << false << OptionalSides();
        // A = 30 and B = 60 leave C = 90; with a = 10 the law of sines gives b = 10 × sin 60 / sin
        // 30 ≈ 17.3205 and c = 20.
        QTest::newRow("one side, two angles")
            << Values{{V::sideA, 10}, {V::angleA, 30}, {V::angleB, 60}} << false << sides(10, 17.3205, 20);
        // The third angle 180 − 90 − 89.5 = 0.5 is still accepted, while 0.4 in the next row is
        // refused, so 0.5 degrees is the smallest angle the solver allows.
        QTest::newRow("third angle exactly 0.5")
            << Values{{V::sideC, 10}, {V::angleA, 90}, {V::angleB, 89.5}} << false << sides(1145.9301, 1145.8865, 10);
        QTest::newRow("third angle 0.4") << Values{{V::sideC, 10}, {V::angleA, 90}, {V::angleB, 89.6}} << false
                                         << OptionalSides();
        // A zero side, a straight 180-degree angle and a NaN angle are each refused.
        QTest::newRow("non-positive side")
            << Values{{V::sideA, 0}, {V::angleA, 30}, {V::angleB, 60}} << false << OptionalSides();
        QTest::newRow("angle of 180") << Values{{V::sideA, 3}, {V::sideB, 4}, {V::angleC, 180}} << false
                                      << OptionalSides();
        QTest::newRow("NaN angle") << Values{{V::sideA, 3}, {V::sideB, 4}, {V::angleC, notANumber}} << false
                                   << OptionalSides();
    }
    void solving()
    {
        QFETCH(Values, given);
        QFETCH(bool, preferObtuse);
        QFETCH(OptionalSides, expected);
        const OptionalSides solved = TriangleSolver::solve(given, preferObtuse);
        QCOMPARE(solved.has_value(), expected.has_value());
        if (!expected)
            return;
        // The message prints the solved sides, so a failing row shows what came out.
        QVERIFY2(near(solved->a, expected->a, solverTolerance) && near(solved->b, expected->b, solverTolerance) &&
                     near(solved->c, expected->c, solverTolerance),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(solved->a).arg(solved->b).arg(solved->c)));
    }

    // Rows give a proposed value for one key, the other given values, and the clamped value
    // expected, or none.
    void clamping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<TriangleValue>("key");
        QTest::addColumn<Values>("others");
        QTest::addColumn<OptionalDouble>("expected");
        // Against b = 3 and c = 4, side a must lie strictly between 1 and 7. So 10 is pulled down
        // to 0.999 × 7 = 6.993, and 0.5 in the next row is raised to 1.001 × 1 = 1.001.
        QTest::newRow("side too long") << 10.0 << V::sideA << Values{{V::sideB, 3}, {V::sideC, 4}}
                                       << OptionalDouble(6.993);
        QTest::newRow("side too short") << 0.5 << V::sideA << Values{{V::sideB, 3}, {V::sideC, 4}}
                                        << OptionalDouble(1.001);
        // When the other values are a side and an angle, no clamped side is expected.
        QTest::newRow("side beside an angle")
            << 10.0 << V::sideA << Values{{V::sideB, 3}, {V::angleC, 90}} << OptionalDouble();
        // With B = 85 the angles leave 180 − 85 = 95, less 0.5 for the third angle, so A is held
        // at 94.5.
        QTest::newRow("angle beside an angle")
            << 100.0 << V::angleA << Values{{V::angleB, 85}, {V::sideA, 5}} << OptionalDouble(94.5);
        // B = 179.2 leaves 179.5 − 179.2 = 0.3, below the 0.5 minimum, so nothing fits.
        QTest::newRow("no room left") << 100.0 << V::angleA << Values{{V::angleB, 179.2}, {V::sideA, 5}}
                                      << OptionalDouble();
        // An angle between two given sides may grow to 179.5, leaving the 0.5 minimum for the
        // rest.
        QTest::newRow("angle between the sides")
            << 200.0 << V::angleA << Values{{V::sideB, 3}, {V::sideC, 4}} << OptionalDouble(179.5);
        // An angle opposite a given side gets no clamped value.
        QTest::newRow("angle opposite a side")
            << 200.0 << V::angleA << Values{{V::sideA, 3}, {V::sideB, 4}} << OptionalDouble();
        QTest::newRow("NaN") << notANumber << V::sideA << Values{{V::sideB, 3}, {V::sideC, 4}} << OptionalDouble();
    }
    void clamping()
    {
        QFETCH(double, value);
        QFETCH(TriangleValue, key);
        QFETCH(Values, others);
        QFETCH(OptionalDouble, expected);
        const OptionalDouble clamped = TriangleSolver::clamp(value, key, others);
        QCOMPARE(clamped.has_value(), expected.has_value());
        if (expected)
            QVERIFY(near(*clamped, *expected, 1e-9));
    }

    // Checks the case catalogue: its size, the default case, lookup by keys, and fixed values.
    void cases()
    {
        QCOMPARE(TriangleCase::all().size(), 8);
        QCOMPARE(TriangleCase::defaultCase().menuTitle(), QStringLiteral("Three sides (a, b, c)"));
        QCOMPARE(TriangleCase::defaultCase().id(), QStringLiteral("abc"));
        // Index 5 is the right-angle case with two legs; C is fixed at 90 rather than given.
        const TriangleCase& rightLegs = TriangleCase::all()[5];
        QCOMPARE(rightLegs.menuTitle(), QStringLiteral("Right angle: two legs (a, b, C)"));
        QCOMPARE(rightLegs.fixed, (Values{{V::angleC, 90.0}}));
        // Matching ignores key order: c, b, a finds the three-sides default.
        QCOMPARE(TriangleCase::matching({V::sideC, V::sideB, V::sideA}), TriangleCase::defaultCase());
        const std::optional<TriangleCase> twoAngles = TriangleCase::matching({V::sideA, V::angleA, V::angleB});
        QVERIFY(twoAngles);
        QCOMPARE(twoAngles->menuTitle(), QStringLiteral("Two angles + a side (A, B, a)"));
        // The stored keys come back in the order A, B, a, not in the order passed in.
        QCOMPARE(twoAngles->keys, (QList<V>{V::angleA, V::angleB, V::sideA}));
        QVERIFY(!TriangleCase::matching({V::angleA, V::angleB, V::angleC}));
        QVERIFY(!TriangleCase::matching({V::sideA, V::sideB}));
        // A record whose given values match no case falls back to the default case.
        QCOMPARE(specWith({V::angleA, V::angleB, V::angleC}, false).solverCase(), TriangleCase::defaultCase());
    }

    void valuesOfAMarkup()
    {
        // Six values come back, three sides and three angles: 3, 4 and 5 with the right angle at
        // C.
        const Values values = triangleMarkup(threeFourFive).triangleValues();
        QCOMPARE(values.size(), 6);
        QVERIFY(near(values[V::sideA], 3, solverTolerance) && near(values[V::sideB], 4, solverTolerance) &&
                near(values[V::sideC], 5, solverTolerance));
        QVERIFY(near(values[V::angleC], 90, solverTolerance));
        // Metres on the page scale read in metres.
        const Markup metres = triangleMarkup(threeFourFive, specWith({}, true, 1000, MeasurementUnit::metres));
        // On the page scale, units per point counts millimetres and metres divide it by 1000, so 5
        // points × 1000 / 1000 reads 5.
        QVERIFY(near(metres.triangleValues()[V::sideC], 5, solverTolerance));
        // Collinear points, a polygon kind and only two points each give no values.
        QVERIFY(triangleMarkup({{0, 0}, {1, 0}, {2, 0}}).triangleValues().isEmpty());
        Markup notATriangle = triangleMarkup(threeFourFive);
        notATriangle.kind = MarkupKind::polygon;
        QVERIFY(notATriangle.triangleValues().isEmpty());
        QVERIFY(triangleMarkup(threeFourFive.mid(0, 2)).triangleValues().isEmpty());
    }

    // Rows pair a record and a key with the suffix switch and the text expected for the 3-4-5
    // markup.
    void valueTexts_data()
    {
        QTest::addColumn<TriangleSpec>("spec");
        QTest::addColumn<TriangleValue>("key");
        QTest::addColumn<bool>("withSuffix");
        QTest::addColumn<QString>("expected");
        const TriangleSpec free = TriangleSpec::defaultSpec();
        // Metres at 1000 units per point show side c as 5 with two decimals; millimetres at 100
        // units per point turn side a, 3 points long, into 300 with precision −3.
        const TriangleSpec metres = specWith({}, true, 1000, MeasurementUnit::metres, 2);
        const TriangleSpec millimetres = specWith({}, true, 100, MeasurementUnit::millimetres, -3);
        // Angles show one decimal, so 36.8699 becomes 36.9, and whole angles drop the decimal, so
        // 90 shows as 90.
        QTest::newRow("angle") << free << V::angleA << false << QStringLiteral("36.9");
        QTest::newRow("angle with suffix") << free << V::angleA << true << QStringLiteral("36.9\u00B0");
        QTest::newRow("whole angle") << free << V::angleC << true << QStringLiteral("90\u00B0");
        // Off the page scale there is no unit, so the suffix switch adds nothing to a side.
        QTest::newRow("free scale never shows a unit") << free << V::sideB << true << QStringLiteral("4");
        QTest::newRow("metres") << metres << V::sideC << true << QStringLiteral("5.00 m");
        QTest::newRow("metres without suffix") << metres << V::sideC << false << QStringLiteral("5.00");
        QTest::newRow("negative precision") << millimetres << V::sideA << true << QStringLiteral("300 mm");
    }
    void valueTexts()
    {
        QFETCH(TriangleSpec, spec);
        QFETCH(TriangleValue, key);
        QFETCH(bool, withSuffix);
        QFETCH(QString, expected);
        QCOMPARE(triangleMarkup(threeFourFive, spec).triangleValueText(key, withSuffix), expected);
    }

    void valueTextOfAFlatTriangleIsEmpty()
    {
        // Collinear points give no values, so the text is empty.
        QCOMPARE(triangleMarkup({{0, 0}, {1, 1}, {2, 2}}).triangleValueText(V::sideA, true), QString());
    }

    // Rows give points, a slope format, the page rotation, and the expected slope text of the
    // longest side.
    void slopeTexts_data()
    {
        QTest::addColumn<QList<PagePoint>>("points");
        QTest::addColumn<TriangleSlopeFormat>("format");
        QTest::addColumn<int>("pageRotation");
        QTest::addColumn<std::optional<QString>>("expected");
        using F = TriangleSlopeFormat;
        using Text = std::optional<QString>;
        // The longest side is c, from (0, 0) to (20, 1): rise 1 over run 20 gives 1:20, 5%, and
        // atan(1/20) ≈ 2.86, shown as 2.9 degrees.
        const QList<PagePoint> oneIn20{{0, 0}, {20, 1}, {10, 0}};
        QTest::newRow("ratio") << oneIn20 << F::ratio << 0 << Text(QStringLiteral("1:20"));
        QTest::newRow("percent") << oneIn20 << F::percent << 0 << Text(QStringLiteral("5%"));
        QTest::newRow("degrees") << oneIn20 << F::degrees << 0 << Text(QStringLiteral("2.9\u00B0"));
        // The longest side is c = √5, rising 2 over a run of 1, so the ratio is written 2:1 rather
        // than 1:0.5.
        QTest::newRow("steep ratio") << QList<PagePoint>{{0, 0}, {1, 2}, {0.5, 0}} << F::ratio << 0
                                     << Text(QStringLiteral("2:1"));
        QTest::newRow("equal run and rise")
            << QList<PagePoint>{{0, 0}, {10, 10}, {5, 0}} << F::ratio << 0 << Text(QStringLiteral("1:1"));
        // Run 181 over rise 4 is 45.25, shown as 45.3 because the half rounds away from zero.
        QTest::newRow("half rounds away from zero")
            << QList<PagePoint>{{0, 0}, {181, 4}, {90, 0}} << F::ratio << 0 << Text(QStringLiteral("1:45.3"));
        // 1499 / 25 = 59.96 rounds to 60.0 and shows without the trailing zero.
        QTest::newRow("59.96 shows as 60")
            << QList<PagePoint>{{0, 0}, {1499, 25}, {700, 0}} << F::ratio << 0 << Text(QStringLiteral("1:60"));
        // In horizontal the longest side c lies along x; in vertical it lies along y.
        const QList<PagePoint> horizontal{{0, 0}, {10, 0}, {5, 3}};
        const QList<PagePoint> vertical{{0, 0}, {0, 10}, {3, 5}};
        QTest::newRow("level") << horizontal << F::ratio << 0 << Text(QStringLiteral("level"));
        QTest::newRow("vertical") << vertical << F::percent << 0 << Text(QStringLiteral("vertical"));
        // The page rotation is taken into account: at 90 or −90 a vertical side reads level, at
        // 270 a horizontal one reads vertical, and 180 leaves 1:20.
        QTest::newRow("page at 90: vertical is level") << vertical << F::ratio << 90 << Text(QStringLiteral("level"));
        QTest::newRow("page at -90") << vertical << F::ratio << -90 << Text(QStringLiteral("level"));
        QTest::newRow("page at 270: level is vertical")
            << horizontal << F::ratio << 270 << Text(QStringLiteral("vertical"));
        QTest::newRow("page at 180") << oneIn20 << F::ratio << 180 << Text(QStringLiteral("1:20"));
        // Zero-length sides and fewer than three points give no slope text.
        QTest::newRow("zero length") << QList<PagePoint>{{1, 1}, {1, 1}, {1, 1}} << F::ratio << 0 << Text();
        QTest::newRow("too few points") << QList<PagePoint>{{0, 0}, {10, 0}} << F::ratio << 0 << Text();
    }
    void slopeTexts()
    {
        QFETCH(QList<PagePoint>, points);
        QFETCH(TriangleSlopeFormat, format);
        QFETCH(int, pageRotation);
        QFETCH(std::optional<QString>, expected);
        TriangleSpec spec = TriangleSpec::defaultSpec();
        spec.labels.slopeFormat = format;
        QCOMPARE(triangleMarkup(points, spec).triangleSlopeText(pageRotation), expected);
    }

    // The markup's own rotation of 90 turns a level side vertical, and switching labels.slope off
    // hides the text altogether.
    void slopeFollowsTheMarkupsRotationAndItsSwitch()
    {
        Markup markup = triangleMarkup({{0, 0}, {10, 0}, {5, 3}});
        markup.rotation = 90;
        QCOMPARE(markup.triangleSlopeText(0), std::optional<QString>(QStringLiteral("vertical")));
        TriangleSpec hidden = TriangleSpec::defaultSpec();
        hidden.labels.slope = false;
        QCOMPARE(triangleMarkup(threeFourFive, hidden).triangleSlopeText(0), std::optional<QString>());
    }

    void sideEndsAndLongestSide()
    {
        const Markup markup = triangleMarkup(threeFourFive);
        // The longest side, c = 5, carries the slope.
        QCOMPARE(markup.triangleSlopeSide(), std::optional<TriangleValue>(V::sideC));
        // Side a runs from B to C and side b from C to A, each opposite its own vertex; an angle
        // key has no ends.
        QCOMPARE(markup.triangleSideEnds(V::sideA), (std::pair{threeFourFive[1], threeFourFive[2]}));
        QCOMPARE(markup.triangleSideEnds(V::sideB), (std::pair{threeFourFive[2], threeFourFive[0]}));
        QVERIFY(!markup.triangleSideEnds(V::angleA));
        // Ties go to the earlier letter.
        QCOMPARE(triangleMarkup({{0, 0}, {4, 0}, {2, 10}}).triangleSlopeSide(), std::optional<TriangleValue>(V::sideA));
    }

    // Editing an angle that is not among the given values returns the markup unchanged, with or
    // without a record.
    void editingAnAngleThatIsNotGivenChangesNothing()
    {
        const Markup withRecord = triangleMarkup(threeFourFive, TriangleSpec::defaultSpec());
        QCOMPARE(withRecord.settingTriangleValue(V::angleA, 40), withRecord);
        const Markup withoutRecord = triangleMarkup(threeFourFive);
        QCOMPARE(withoutRecord.settingTriangleValue(V::angleA, 40), withoutRecord);
    }

    // Each row is a side value that cannot be a length.
    void ignoredValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << notANumber;
    }
    void ignoredValues()
    {
        QFETCH(double, value);
        const Markup markup = triangleMarkup(threeFourFive);
        // The edit is ignored and the markup comes back equal.
        QCOMPARE(markup.settingTriangleValue(V::sideA, value), markup);
    }

    // Setting a = 10 against b = 4 and c = 5 closes no triangle. On the free scale the points stay
    // and units per point becomes 10 / 3, so side a, 3 points long, reads 10.
    void unreachableSideOnAFreeScaleRescales()
    {
        const Markup markup = triangleMarkup(threeFourFive);
        const Markup edited = markup.settingTriangleValue(V::sideA, 10);
        QCOMPARE(edited.points, markup.points);
        QVERIFY(edited.triangle);
        QVERIFY(near(edited.triangle->unitsPerPoint, 10.0 / 3, 1e-9));
        QVERIFY(near(edited.triangleValues()[V::sideA], 10, 1e-9));
    }

    void unreachableSideOnThePageScaleIsClamped()
    {
        const Markup markup = triangleMarkup(threeFourFive, specWith(triangleSides(), true));
        // On the page scale the same edit is clamped instead: side a becomes 0.999 × (4 + 5) =
        // 8.991, while b and c keep 4 and 5.
        const Values values = markup.settingTriangleValue(V::sideA, 10).triangleValues();
        QVERIFY(near(values[V::sideA], 0.999 * 9, 1e-6));
        QVERIFY(near(values[V::sideB], 4, 1e-6));
        QVERIFY(near(values[V::sideC], 5, 1e-6));
    }

    // Setting a = 4 solves the sides 4, 4 and 5, summing to 13. The points are rebuilt with the
    // same perimeter of 12, so units per point becomes 13 / 12, the values read exactly 4, 4 and
    // 5, and the three sides stay given.
    void solvedEditOnAFreeScaleKeepsThePerimeter()
    {
        const Markup markup = triangleMarkup(threeFourFive);
        const Markup edited = markup.settingTriangleValue(V::sideA, 4);
        const auto sides = edited.trianglePageSides();
        QVERIFY(sides);
        QVERIFY(near(sides->a + sides->b + sides->c, 12, 1e-9));
        const Values values = edited.triangleValues();
        QVERIFY(near(values[V::sideA], 4, 1e-9));
        QVERIFY(near(values[V::sideB], 4, 1e-9));
        QVERIFY(near(values[V::sideC], 5, 1e-9));
        QCOMPARE(edited.triangle->given, triangleSides());
    }

    void rebuildingKeepsVertexADirectionAndWinding_data()
    {
        QTest::addColumn<QList<PagePoint>>("points");
        // The rows are a counter-clockwise triangle and a clockwise one carrying two extra points.
        QTest::newRow("counter-clockwise") << QList<PagePoint>{{10, 10}, {10, 30}, {7, 20}};
        QTest::newRow("clockwise, more points") << QList<PagePoint>{{10, 10}, {30, 30}, {25, 5}, {0, 0}, {1, 1}};
    }
    void rebuildingKeepsVertexADirectionAndWinding()
    {
        QFETCH(QList<PagePoint>, points);
        const Markup markup = triangleMarkup(points, specWith(triangleSides(), true));
        const double b = markup.triangleValues()[V::sideB];
        // Side b is lengthened by a fifth, which forces new points.
        const Markup edited = markup.settingTriangleValue(V::sideB, b * 1.2);
        // The rebuilt markup keeps three points, leaves A in place, and keeps both the direction
        // from A to B and the sign of cross, that is, the winding.
        QCOMPARE(edited.points.size(), 3);
        QCOMPARE(edited.points[0], points[0]);
        const double before = std::atan2(points[1].y - points[0].y, points[1].x - points[0].x);
        const double after = std::atan2(edited.points[1].y - points[0].y, edited.points[1].x - points[0].x);
        QVERIFY(near(before, after, 1e-9));
        QVERIFY(cross(points[0], points[1], points[2]) * cross(edited.points[0], edited.points[1], edited.points[2]) >
                0);
        QVERIFY(near(edited.triangleValues()[V::sideB], b * 1.2, 1e-6));
    }

    void oppositeAngleCaseStaysOnItsBranch_data()
    {
        QTest::addColumn<double>("c");
        QTest::addColumn<bool>("obtuse");
        // Each row gives side c and whether B is obtuse, for the two branches of the case a = 6, b
        // = 10, A = 30.
        QTest::newRow("acute") << 11.9769 << false;
        QTest::newRow("obtuse") << 5.3436 << true;
    }
    void oppositeAngleCaseStaysOnItsBranch()
    {
        // a = 6, b = 10, A = 30: side c along x, C at b from A under 30 degrees.
        QFETCH(double, c);
        QFETCH(bool, obtuse);
        const TriangleSpec spec = specWith({V::sideA, V::sideB, V::angleA}, true);
        // C = (10 cos 30, 5) lies 10 from A at 30 degrees, so b = 10 and A = 30 whatever c is.
        const Markup markup = triangleMarkup({{0, 0}, {c, 0}, {10 * std::cos(M_PI / 6), 5}}, spec);
        QCOMPARE(markup.triangleValues()[V::angleB] > 90, obtuse);
        // Raising A to 31 solves again from a, b and A, and B must stay on its branch.
        const Markup edited = markup.settingTriangleValue(V::angleA, 31);
        QVERIFY(near(edited.triangleValues()[V::angleA], 31, 1e-6));
        QCOMPARE(edited.triangleValues()[V::angleB] > 90, obtuse);
    }

    void choosingARightAngleCase()
    {
        // An equilateral triangle made right-angled at C, keeping legs a and b.
        const Markup markup =
            triangleMarkup({{0, 0}, {10, 0}, {5, 5 * std::sqrt(3.0)}}, specWith(triangleSides(), true));
        // Case 5 fixes C at 90 and keeps a and b at 10, so the given values become a, b, C and
        // vertex A stays put.
        const Markup right = markup.settingTriangleCase(TriangleCase::all()[5]);
        const Values values = right.triangleValues();
        QVERIFY(near(values[V::angleC], 90, 1e-6));
        QVERIFY(near(values[V::sideA], 10, 1e-6));
        QVERIFY(near(values[V::sideB], 10, 1e-6));
        QCOMPARE(right.triangle->given, (QList<V>{V::sideA, V::sideB, V::angleC}));
        QCOMPARE(right.points[0], markup.points[0]);

        // A polygon ignores the case change and comes back equal.
        Markup other = markup;
        other.kind = MarkupKind::polygon;
        QCOMPARE(other.settingTriangleCase(TriangleCase::all()[5]), other);
    }

    void rightAngleIsRefusedWhenAngleAIsTooLarge()
    {
        // Leg + angle with A = 120: C may be at most 179.5 − 120 = 59.5.
        const QList<PagePoint> points{{0, 0}, {10, 0}, {10 * std::cos(2 * M_PI / 3), 10 * std::sin(2 * M_PI / 3) / 2}};
        const Markup markup = triangleMarkup(points, specWith(triangleSides(), true));
        const double angleA = markup.triangleValues()[V::angleA];
        QVERIFY(angleA > 89.5);
        // Case 6 sets C to 179.5 − A, which leaves B the 0.5 minimum, because a right angle next
        // to an A above 89.5 would leave no room.
        const Values values = markup.settingTriangleCase(TriangleCase::all()[6]).triangleValues();
        QVERIFY(near(values[V::angleC], 179.5 - angleA, 1e-6));
    }

    void newTriangles()
    {
        // With no page scale the record starts free at 20 units per point, with the three sides
        // given and every label on, and the slope shown as a ratio. The 30-40-50 points then read
        // 30 × 20 = 600, 800 and 1000.
        const TriangleSpec free = Markup::triangleInitialSpec({30, 40, 50}, std::nullopt);
        QCOMPARE(free.usesPageScale, false);
        QCOMPARE(free.unitsPerPoint, 20.0);
        QCOMPARE(free.given, triangleSides());
        QCOMPARE(free.labels, (TriangleLabels{true, true, true, TriangleSlopeFormat::ratio}));
        const Markup markup = triangleMarkup({{0, 0}, {50, 0}, {32, 24}}, free);
        QCOMPARE(markup.triangleValueText(V::sideA, true), QStringLiteral("600"));
        QCOMPARE(markup.triangleValueText(V::sideB, true), QStringLiteral("800"));
        QCOMPARE(markup.triangleValueText(V::sideC, true), QStringLiteral("1000"));

        // Zero sides give 1 unit per point.
        QCOMPARE(Markup::triangleInitialSpec({0, 0, 0}, 0.0).unitsPerPoint, 1.0);
        // A scale of 0.5 turns the page scale on with that value, millimetres and precision 0.
        const TriangleSpec calibrated = Markup::triangleInitialSpec({30, 40, 50}, 0.5);
        QCOMPARE(calibrated.usesPageScale, true);
        QCOMPARE(calibrated.unitsPerPoint, 0.5);
        QCOMPARE(calibrated.unit, MeasurementUnit::millimetres);
        QCOMPARE(calibrated.precision, 0);
    }

    void derivedValuesOfTheRecord()
    {
        // The suffix is empty off the page scale; on it, the unit's symbol is used.
        QCOMPARE(specWith({}, false).sideSuffix(), QString());
        QCOMPARE(specWith({}, true, 1, MeasurementUnit::metres).sideSuffix(), QStringLiteral("m"));
        QCOMPARE(specWith({}, true, 1).sideSuffix(), QStringLiteral("mm"));
        // On the page scale metres divide units per point by 1000, so 500 gives 0.5; off the page
        // scale 500 is used as is.
        QCOMPARE(specWith({}, true, 500, MeasurementUnit::metres).pointsToUnit(), 0.5);
        QCOMPARE(specWith({}, false, 500, MeasurementUnit::metres).pointsToUnit(), 500.0);
    }
};

// Runs the tests without a GUI application; the included moc file supplies the Q_OBJECT code.
QTEST_GUILESS_MAIN(TestTriangleSolver)
#include "TestTriangleSolver.moc"
