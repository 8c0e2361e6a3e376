/*
 * Tests three page-geometry helpers: the rotated size and the raw-to-export and raw-to-display
 * transforms of a page box, point-list simplification against a distance tolerance, and snapping a
 * point's angle about an origin to a fixed step. Each `_data` slot builds named rows that QTest
 * feeds one at a time to the slot of the same name, which fetches the columns and checks the
 * helper's result.
 */
#include "MarkupModel/AngleConstraint.h"
#include "MarkupModel/PageSpace.h"
#include "MarkupModel/PathSimplifier.h"
#include "Near.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// Turns a polar offset into Cartesian by converting degrees to radians first; for example, 90
// degrees at distance 20 gives (0, 20) up to rounding.
PagePoint atDegrees(double degrees, double distance)
{
    const double r = degrees * std::numbers::pi / 180;
    return {distance * std::cos(r), distance * std::sin(r)};
}

} // namespace

class TestPageSpace : public QObject
{
    Q_OBJECT

private slots:
    // --- Page transforms ---

    void exportedSize_data()
    {
        // The first loop's rotations expect the 600 × 800 box's sides swapped, and the second
        // loop's expect them kept.
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSizeF>("size");
        for (int r : {90, -90, 270, 450, 45})
            QTest::addRow("%d", r) << r << QSizeF(800, 600);
        for (int r : {0, 180, -180, 360})
            QTest::addRow("%d", r) << r << QSizeF(600, 800);
    }

    void exportedSize()
    {
        QFETCH(int, rotation);
        QFETCH(QSizeF, size);
        // The box sits at (10, 20), so these rows also check that its offset plays no part in the
        // size.
        QCOMPARE(PageSpace::exportedSize(rotation, QRectF(10, 20, 600, 800)), size);
    }

    // Box (10, 20) to (610, 820): where its corners land.
    void transforms_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QPointF>("raw");
        QTest::addColumn<QPointF>("exported");
        QTest::addColumn<QPointF>("displayed");
        // At 0 the export only shifts by (−10, −20) so the box starts at the origin, while display
        // leaves raw points where they are.
        QTest::newRow("0: export starts at the box") << 0 << QPointF(10, 20) << QPointF(0, 0) << QPointF(10, 20);
        QTest::newRow("90: (maxX, minY) is the origin") << 90 << QPointF(610, 20) << QPointF(0, 0) << QPointF(0, 0);
        QTest::newRow("90: (minX, maxY) is the far corner")
            << 90 << QPointF(10, 820) << QPointF(800, 600) << QPointF(800, 600);
        QTest::newRow("180") << 180 << QPointF(610, 820) << QPointF(0, 0) << QPointF(0, 0);
        QTest::newRow("270") << 270 << QPointF(10, 820) << QPointF(0, 0) << QPointF(0, 0);
        // Raw (610, 20), the corner that 90 sends to the origin, lands on the far corner (800,
        // 600) here.
        QTest::newRow("−90 is 270") << -90 << QPointF(610, 20) << QPointF(800, 600) << QPointF(800, 600);
        QTest::newRow("45 is left alone") << 45 << QPointF(10, 20) << QPointF(10, 20) << QPointF(10, 20);
    }

    void transforms()
    {
        QFETCH(int, rotation);
        QFETCH(QPointF, raw);
        QFETCH(QPointF, exported);
        QFETCH(QPointF, displayed);
        const QRectF box(10, 20, 600, 800);
        // Compared with near rather than exactly, so rounding in the transforms' arithmetic does
        // not fail a row.
        QVERIFY(near(PageSpace::rawToExportTransform(rotation, box).map(raw), exported));
        QVERIFY(near(PageSpace::rawToDisplayTransform(rotation, box).map(raw), displayed));
    }

    // --- Path simplification ---

    void simplify_data()
    {
        QTest::addColumn<QList<PagePoint>>("points");
        QTest::addColumn<double>("epsilon");
        QTest::addColumn<QList<PagePoint>>("kept");
        // An empty list stays empty, and two points are returned as they are even when they
        // coincide.
        QTest::newRow("empty") << QList<PagePoint>{} << 0.5 << QList<PagePoint>{};
        QTest::newRow("two points") << QList<PagePoint>{{0, 0}, {0, 0}} << 0.5 << QList<PagePoint>{{0, 0}, {0, 0}};
        QTest::newRow("collinear") << QList<PagePoint>{{0, 0}, {5, 0}, {10, 0}} << 0.5
                                   << QList<PagePoint>{{0, 0}, {10, 0}};
        // A point exactly epsilon from the chord is dropped, so only a distance strictly above
        // epsilon keeps a point.
        QTest::newRow("exactly epsilon off is dropped")
            << QList<PagePoint>{{0, 0}, {5, 0.5}, {10, 0}} << 0.5 << QList<PagePoint>{{0, 0}, {10, 0}};
        QTest::newRow("just over epsilon survives")
            << QList<PagePoint>{{0, 0}, {5, 0.5001}, {10, 0}} << 0.5 << QList<PagePoint>{{0, 0}, {5, 0.5001}, {10, 0}};
        // Two points 2 off the chord: the earlier is kept first; the later lies 1.2 from
        // the new chord (2, 2)–(10, 0) and survives only with a small epsilon.
        const QList<PagePoint> tie{{0, 0}, {2, 2}, {8, 2}, {10, 0}};
        QTest::newRow("tie, small epsilon") << tie << 1.0 << tie;
        // With 1.9 the first split still keeps (2, 2), since 2 > 1.9, but (8, 2) then falls within
        // tolerance of the new chord and is dropped.
        QTest::newRow("tie, large epsilon") << tie << 1.9 << QList<PagePoint>{{0, 0}, {2, 2}, {10, 0}};
        // The interior points lie at distance 0, which is above −1, yet the row expects them
        // dropped.
        QTest::newRow("negative epsilon on the chord")
            << QList<PagePoint>{{0, 0}, {1, 0}, {2, 0}, {3, 0}} << -1.0 << QList<PagePoint>{{0, 0}, {3, 0}};
        // A closed stroke's chord has no length: distances are taken to its first point.
        QTest::newRow("closed loop keeps its corners") << QList<PagePoint>{{0, 0}, {10, 0}, {10, 10}, {0, 0}} << 0.5
                                                       << QList<PagePoint>{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
        // After the corners are kept, (10.2, 5) lies 0.2 from the side (10, 0)–(10, 10), below
        // 0.5, so it is dropped.
        QTest::newRow("closed loop, near points dropped")
            << QList<PagePoint>{{0, 0}, {10, 0}, {10.2, 5}, {10, 10}, {0, 0}} << 0.5
            << QList<PagePoint>{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    }

    void simplify()
    {
        QFETCH(QList<PagePoint>, points);
        QFETCH(double, epsilon);
        QFETCH(QList<PagePoint>, kept);
        QCOMPARE(PathSimplifier::simplify(points, epsilon), kept);
    }

    // --- Angle constraint ---

    void constrain_data()
    {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("snapped");
        // With a 45-degree step, 22.4 / 45 ≈ 0.498 rounds to 0 and 22.6 / 45 ≈ 0.502 rounds to 1,
        // giving 45.
        QTest::newRow("22.4 to 0") << 22.4 << 45.0 << 0.0;
        QTest::newRow("22.6 to 45") << 22.6 << 45.0 << 45.0;
        // An exact half step rounds away from zero on both sides: 22.5 goes to 45 and −22.5 to
        // −45.
        QTest::newRow("half a step goes away from zero") << 22.5 << 45.0 << 45.0;
        QTest::newRow("minus half a step") << -22.5 << 45.0 << -45.0;
        // 100 / 15 ≈ 6.67 rounds to 7, and 7 × 15 = 105; 179 / 90 ≈ 1.99 likewise rounds to 2,
        // giving 180.
        QTest::newRow("15-degree step") << 100.0 << 15.0 << 105.0;
        QTest::newRow("behind") << 179.0 << 90.0 << 180.0;
    }

    void constrain()
    {
        QFETCH(double, degrees);
        QFETCH(double, step);
        QFETCH(double, snapped);
        // A non-zero origin makes each row check that the angle is measured about it, not about
        // the page origin.
        const PagePoint origin{100, 50};
        const PagePoint offset = atDegrees(degrees, 20);
        const PagePoint p = AngleConstraint::constrain({origin.x + offset.x, origin.y + offset.y}, origin, step);
        const PagePoint expected = atDegrees(snapped, 20);
        // Checks both the snapped position and that the distance from the origin stays 20, so
        // snapping only turns the point.
        QVERIFY(near(p.qPointF(), QPointF(origin.x + expected.x, origin.y + expected.y), 1e-9));
        QVERIFY(std::abs(p.distance(origin) - 20) < 1e-9);
    }

    void constrainLeavesPointsItCannotTurn()
    {
        // A point on the origin has no direction, and a zero or NaN step gives no angle to snap
        // to; each case returns the point unchanged.
        QCOMPARE(AngleConstraint::constrain({3, 4}, {3, 4}, 45), (PagePoint{3, 4}));
        QCOMPARE(AngleConstraint::constrain({5, 4}, {3, 4}, 0), (PagePoint{5, 4}));
        QCOMPARE(AngleConstraint::constrain({5, 7}, {3, 4}, std::numeric_limits<double>::quiet_NaN()),
                 (PagePoint{5, 7}));
    }
};

QTEST_GUILESS_MAIN(TestPageSpace)
#include "TestPageSpace.moc"
