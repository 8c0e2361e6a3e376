/*
 * Checks that OverlayAlignment::transform turns clicked point pairs (a moving point on the layer
 * and the fixed point it should land on) into a QTransform. Two pairs give a turn, uniform scale
 * and shift; three pairs give a full affine map. The data rows in fits and noFit use QTest
 * columns: fits compares all six coefficients and then the mapped points, and noFit expects an
 * empty optional. The rows cover wrong pair counts, coinciding or collinear points, NaN, and a
 * collinearity tolerance that scales with how far apart the points are.
 */
#include "OverlayEngine/OverlayAlignment.h"

#include <QtTest>

using Pairs = QList<OverlayAlignment::Pair>;
// Registering the list type lets QTest columns and QFETCH carry a whole list of pairs per row.
Q_DECLARE_METATYPE(Pairs)

namespace {

// Relative closeness: the allowed distance is 1e-9 times (1 + the length of b), so a point near
// (4200, 0) may be off by about 4.2e-6, while one near the origin must be within about 1e-9.
bool near(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-9 * (1 + std::hypot(b.x(), b.y()));
}

} // namespace

class TestOverlayAlignment : public QObject
{
    Q_OBJECT

private slots:
    void fits_data()
    {
        // Expected transforms use Qt's layout, where a point (x, y) maps to (m11·x + m21·y + dx,
        // m12·x + m22·y + dy).
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QTransform>("expected");
        // QTransform(0, 1, -1, 0, 10, 10) sends (x, y) to (10 − y, 10 + x), so (0, 0) lands on
        // (10, 10) and (100, 0) on (10, 110).
        QTest::newRow("two pairs: quarter turn, then a shift")
            << Pairs{{{0, 0}, {10, 10}}, {{100, 0}, {10, 110}}} << QTransform(0, 1, -1, 0, 10, 10);
        QTest::newRow("two pairs in place: identity") << Pairs{{{3, 4}, {3, 4}}, {{50, -7}, {50, -7}}} << QTransform();
        // Half scale with shift 50 keeps (100, 100) in place and sends (300, 100) to (150 + 50, 50
        // + 50) = (200, 100).
        QTest::newRow("two pairs: half size about a point")
            << Pairs{{{100, 100}, {100, 100}}, {{300, 100}, {200, 100}}} << QTransform(0.5, 0, 0, 0.5, 50, 50);
        QTest::newRow("three pairs: a stretch along x")
            << Pairs{{{0, 0}, {0, 0}}, {{100, 0}, {200, 0}}, {{0, 100}, {0, 100}}} << QTransform(2, 0, 0, 1, 0, 0);
        // m21 = 0.3 adds 0.3·y to x, so (0, 10) goes to (3 + 5, 10 + 6) = (8, 16).
        QTest::newRow("three pairs: shear and shift")
            << Pairs{{{0, 0}, {5, 6}}, {{10, 0}, {15, 6}}, {{0, 10}, {8, 16}}} << QTransform(1, 0, 0.3, 1, 5, 6);
    }

    void fits()
    {
        QFETCH(Pairs, pairs);
        QFETCH(QTransform, expected);
        const std::optional<QTransform> fit = OverlayAlignment::transform(pairs);
        QVERIFY(fit);
        // Each coefficient must match within an absolute 1e-9; on failure the message prints the
        // fitted coefficients in the same order.
        const double values[] = {fit->m11() - expected.m11(), fit->m12() - expected.m12(), fit->m21() - expected.m21(),
                                 fit->m22() - expected.m22(), fit->dx() - expected.dx(),   fit->dy() - expected.dy()};
        for (double difference : values)
            QVERIFY2(std::abs(difference) < 1e-9, qPrintable(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                                                 .arg(fit->m11())
                                                                 .arg(fit->m12())
                                                                 .arg(fit->m21())
                                                                 .arg(fit->m22())
                                                                 .arg(fit->dx())
                                                                 .arg(fit->dy())));
        // Besides the coefficients, every moving point must land on its fixed point under the fit.
        for (const OverlayAlignment::Pair& pair : pairs)
            QVERIFY(near(fit->map(pair.moving.qPointF()), pair.fixed.qPointF()));
    }

    // Far-apart, turned and scaled points still land exactly where they were clicked.
    void carriesEveryPointOntoItsMatch()
    {
        // Uneven scale plus shear cannot come from a similarity, so only a full affine fit
        // reproduces this map. The points lie thousands of units apart, which is where the
        // relative tolerance in near matters.
        const QTransform truth = QTransform().translate(4200, -130).rotate(-37).scale(1.8, 0.6).shear(0.2, 0);
        const QList<QPointF> moving = {{120, 3400}, {2300, 140}, {1900, 2700}};
        Pairs pairs;
        for (const QPointF& p : moving)
            pairs.append({PagePoint::fromQPointF(p), PagePoint::fromQPointF(truth.map(p))});
        const std::optional<QTransform> affine = OverlayAlignment::transform(pairs);
        QVERIFY(affine);
        // (700, 800) is none of the clicked points, so this checks that the whole map was
        // recovered and not only the three pairs.
        QVERIFY(near(affine->map(QPointF(700, 800)), truth.map(QPointF(700, 800))));

        // With two pairs left the fit must still pass through both, but it can no longer equal the
        // stretched and sheared truth.
        pairs.removeLast();
        const std::optional<QTransform> similarity = OverlayAlignment::transform(pairs);
        QVERIFY(similarity);
        for (const OverlayAlignment::Pair& pair : pairs)
            QVERIFY(near(similarity->map(pair.moving.qPointF()), pair.fixed.qPointF()));
        // A similarity keeps right angles: one uniform scale, no shear.
        QVERIFY(std::abs(similarity->m11() - similarity->m22()) < 1e-12);
        QVERIFY(std::abs(similarity->m12() + similarity->m21()) < 1e-12);
    }

    void noFit_data()
    {
        QTest::addColumn<Pairs>("pairs");
        const OverlayAlignment::Pair a{{0, 0}, {10, 10}};
        const OverlayAlignment::Pair b{{100, 0}, {10, 110}};
        const OverlayAlignment::Pair c{{0, 100}, {-90, 10}};
        QTest::newRow("none") << Pairs{};
        QTest::newRow("one pair") << Pairs{a};
        // The fourth pair agrees exactly with the quarter turn that a, b and c describe, so four
        // pairs are refused for their count alone.
        QTest::newRow("four pairs") << Pairs{a, b, c, {{100, 100}, {-90, 110}}};
        // Moving points 0.0005 apart count as one point, leaving no direction to turn or scale by.
        QTest::newRow("moving points coincide") << Pairs{{{5, 5}, {0, 0}}, {{5.0005, 5}, {100, 0}}};
        QTest::newRow("fixed points coincide") << Pairs{{{0, 0}, {5, 5}}, {{100, 0}, {5.0005, 5}}};
        // The moving points (0, 0), (50, 50) and (100, 100) lie on one line, so no affine map is
        // determined.
        QTest::newRow("three moving points on a line")
            << Pairs{{{0, 0}, {0, 0}}, {{50, 50}, {100, 0}}, {{100, 100}, {0, 100}}};
        QTest::newRow("three fixed points on a line")
            << Pairs{{{0, 0}, {0, 0}}, {{100, 0}, {50, 50}}, {{0, 100}, {100, 100}}};
        // (0, 0) and (100, 0) both go to (0, 0), which collapses the target triangle.
        QTest::newRow("two fixed points coincide of three")
            << Pairs{{{0, 0}, {0, 0}}, {{100, 0}, {0, 0}}, {{0, 100}, {0, 100}}};
        // 1,000 points apart the tolerance is 1: a triangle of doubled area 1 is a line.
        QTest::newRow("nearly on a line, far apart")
            << Pairs{{{0, 0}, {0, 0}}, {{1000, 0}, {1000, 0}}, {{500, 0.001}, {500, 50}}};
        // A NaN coordinate must refuse the fit instead of producing a transform.
        QTest::newRow("not a number") << Pairs{{{0, 0}, {0, 0}}, {{qQNaN(), 0}, {100, 0}}};
    }

    void noFit()
    {
        QFETCH(Pairs, pairs);
        QVERIFY(!OverlayAlignment::transform(pairs));
    }

    // The tolerance grows with the spread of the points, so the same shape fits at any size.
    void toleranceFollowsTheSpread()
    {
        // Doubled area 1000 · 0.0011 = 1.1, just over the tolerance of 1 from the near-line row,
        // so this one fits.
        const Pairs justAboveOne = {{{0, 0}, {0, 0}}, {{1000, 0}, {1000, 0}}, {{500, 0.0011}, {500, 50}}};
        QVERIFY(OverlayAlignment::transform(justAboveOne));
        // The same shape at a thousandth of the size has doubled area 1 · 0.0011 = 0.0011, far
        // below 1, yet it fits, so the bound is not a fixed area.
        const Pairs small = {{{0, 0}, {0, 0}}, {{1, 0}, {1, 0}}, {{0.5, 0.0011}, {0.5, 0.5}}};
        QVERIFY(OverlayAlignment::transform(small));
    }
};

// QTEST_APPLESS_MAIN runs the slots without constructing a Qt application object.
QTEST_APPLESS_MAIN(TestOverlayAlignment)
#include "TestOverlayAlignment.moc"
