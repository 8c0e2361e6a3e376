/*
 * Checks that MarkupSnapPoints::nearest returns the same point as a brute-force scan over every
 * snap point, for very large pathological markups, turned ones and one small polyline. Each markup
 * is queried at snap points, near them, between two of them and at random places on the sheet,
 * under three search radii.
 */
#include "MarkupModel/Markup.h"
#include "PathologicalMarkups.h"
#include "Snapping/MarkupSnapPoints.h"

#include <QTransform>
#include <QtTest>

#include <cmath>
#include <random>

Q_DECLARE_METATYPE(Markup)

namespace {

// The same sheet both shapes the pathological markups and bounds the random queries.
const QRectF sheet(0, 0, 2384, 1684);

// Every snap point looked at, as the pointer's search did before lines were indexed.
std::optional<PagePoint> nearestOfAll(const Markup& markup, const PagePoint& near, double within)
{
    std::optional<PagePoint> best;
    // Squared distances avoid square roots, and comparing with <= lets a point exactly at the
    // radius count and a later point at an equal distance replace an earlier one.
    double bestDistance = within * within;
    // Snap points are given in the markup's own frame, while the query is in page coordinates, so
    // each candidate is turned onto the page first.
    const QTransform toPage = markup.rotationTransform();
    for (PagePoint candidate : MarkupSnapPoints::of(markup)) {
        candidate = PagePoint::fromQPointF(toPage.map(candidate.qPointF()));
        const double d = std::pow(candidate.x - near.x, 2) + std::pow(candidate.y - near.y, 2);
        if (d <= bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

Markup named(const QString& name)
{
    for (const PathologicalMarkup& row : pathologicalMarkups(sheet)) {
        if (row.name == name)
            return row.markup;
    }
    // An unknown name yields a default Markup, which then fails the non-empty check in the test.
    return {};
}

} // namespace

class TestMarkupSnapPoints : public QObject
{
    Q_OBJECT

private slots:
    void findsTheNearestSnapPointOfAll_data();
    void findsTheNearestSnapPointOfAll();
};

void TestMarkupSnapPoints::findsTheNearestSnapPointOfAll_data()
{
    QTest::addColumn<Markup>("markup");
    QTest::newRow("polyline of 10^6 points") << named(QStringLiteral("polyline of 10^6 points with line text"));
    QTest::newRow("polygon of 10^6 points") << named(QStringLiteral("hatched polygon of 10^6 points"));
    QTest::newRow("callout of 10^5 leaders") << named(QStringLiteral("callout of 10^5 leaders"));
    QTest::newRow("cloud of 10^5 vertices") << named(QStringLiteral("cloud of 10^5 vertices and tiny arcs"));
    Markup turned = named(QStringLiteral("polyline of 10^5 long edges with line text"));
    turned.rotation = 33;
    QTest::newRow("turned polyline of 10^5 points") << turned;
    // A cloud with a note whose leaders are many: outline, box corners and heads all count.
    Markup noted = pathological::base(MarkupKind::cloud, 0);
    noted.points = pathological::wavyRing(sheet, 20'000);
    // Points from this index on form the note: two box corners, then pairs of leader head and
    // shared tail at (200, 170).
    noted.cloudNoteStart = noted.points.size();
    noted.points += {{100, 100}, {300, 160}};
    for (const PagePoint& head : pathological::star(sheet, 10'000))
        noted.points += {head, {200, 170}};
    noted.rotation = -71;
    QTest::newRow("turned cloud with a note of 10^4 leaders") << noted;
    Markup few = pathological::base(MarkupKind::polyline, 0);
    few.points = pathological::scribble(sheet, 300);
    QTest::newRow("polyline of 300 points") << few;
}

// Near the line's vertices (some exactly on one, some between two at the same distance)
// and anywhere on the sheet, the nearest snap point is the very one a look at every point
// finds, the later of equals included.
void TestMarkupSnapPoints::findsTheNearestSnapPointOfAll()
{
    QFETCH(Markup, markup);
    const QList<PagePoint> snaps = MarkupSnapPoints::of(markup);
    QVERIFY(!snaps.isEmpty());
    // A fixed seed keeps the queries the same on every run.
    std::mt19937 random(62);
    std::uniform_real_distribution<double> jitter(-8, 8);
    std::uniform_int_distribution<qsizetype> pick(0, snaps.size() - 2);
    std::uniform_real_distribution<double> x(sheet.left(), sheet.right()), y(sheet.top(), sheet.bottom());
    QList<PagePoint> queries;
    for (int i = 0; i < 12; ++i) {
        PagePoint at = snaps[pick(random)];
        // The vertex query is moved onto the page, where nearest searches.
        at = PagePoint::fromQPointF(markup.rotationTransform().map(at.qPointF()));
        queries += {at, {at.x + jitter(random), at.y + jitter(random)}};
        const PagePoint a = snaps[pick(random)], b = snaps[pick(random)];
        queries.append({(a.x + b.x) / 2, (a.y + b.y) / 2});
        queries.append({x(random), y(random)});
    }
    int found = 0;
    for (const PagePoint& near : queries) {
        // 0.5 mostly catches only exact hits, while 40 usually reaches several neighbours.
        for (const double within : {0.5, 6.0, 40.0}) {
            const std::optional<PagePoint> expected = nearestOfAll(markup, near, within);
            const std::optional<PagePoint> actual = MarkupSnapPoints::nearest(markup, near, within);
            QCOMPARE(actual.has_value(), expected.has_value());
            if (expected) {
                QCOMPARE(actual->x, expected->x);
                QCOMPARE(actual->y, expected->y);
                ++found;
            }
        }
    }
    // 12 rounds give 48 queries and 144 comparisons; requiring at least 24 hits stops the test
    // from passing with both searches always finding nothing.
    QVERIFY(found >= 24);
    // A zero radius finds nothing, even for a query lying exactly on a snap point.
    QVERIFY(!MarkupSnapPoints::nearest(markup, queries.first(), 0));
    QVERIFY(!MarkupSnapPoints::nearest(markup, {qQNaN(), 0}, 10));
}

QTEST_GUILESS_MAIN(TestMarkupSnapPoints)
#include "TestMarkupSnapPoints.moc"
