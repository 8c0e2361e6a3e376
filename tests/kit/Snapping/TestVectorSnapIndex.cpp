#include "Pdf/PdfContentScanner.h"
#include "Pdf/PdfContext.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPageBuilder.h"
#include "Snapping/VectorSnapIndex.h"
#include "TestData.h"

#include <QDirIterator>
#include <QtConcurrent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>

using Points = QList<QPointF>;

namespace {

// One document whose pages and forms share one resources dictionary, so that every form
// can be drawn by name from the page and from any form.
struct Sheet
{
    PdfDocument doc = PdfDocument::create();
    PdfObject xobjects = doc.addDictionary();
    PdfObject resources = doc.addDictionary();

    Sheet() { resources.put("XObject", xobjects); }

    PdfObject form(const char* name, const QByteArray& content, const QTransform& matrix = QTransform(),
                   bool sharedResources = true)
    {
        PdfObject f = PdfPageBuilder::addForm(doc, content, QRectF(0, 0, 100, 100), matrix,
                                              sharedResources ? resources : PdfObject());
        xobjects.put(name, f);
        return f;
    }

    PdfPage page(const QByteArray& content)
    {
        return PdfPageBuilder::addPage(doc, QRectF(0, 0, 600, 600), content, resources);
    }
};

VectorSnapIndex indexOf(const QByteArray& content)
{
    Sheet sheet;
    return VectorSnapIndex(sheet.page(content));
}

Points sorted(Points points)
{
    std::sort(points.begin(), points.end(),
              [](QPointF a, QPointF b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return points;
}

QByteArray describe(const Points& points)
{
    QByteArray text = "[";
    for (const QPointF& p : points)
        text += QByteArray::number(p.x(), 'g', 10) + " " + QByteArray::number(p.y(), 'g', 10) + "; ";
    return text + "]";
}

bool fuzzyEqual(const Points& a, const Points& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x() - b[i].x()) > 1e-6 || std::abs(a[i].y() - b[i].y()) > 1e-6)
            return false;
    return true;
}

// Compares the end points in content order and the crossings as a set (the order in
// which crossings are found is not defined).
void compareIndex(const VectorSnapIndex& index, const Points& ends, const Points& crossings)
{
    const Points all(index.points().begin(), index.points().end());
    QVERIFY2(index.count() == int(ends.size() + crossings.size()), describe(all).constData());
    QVERIFY2(fuzzyEqual(all.mid(0, ends.size()), ends), describe(all).constData());
    QVERIFY2(fuzzyEqual(sorted(all.mid(ends.size())), sorted(crossings)), describe(all).constData());
}

} // namespace

class TestVectorSnapIndex : public QObject
{
    Q_OBJECT

private slots:
    void content_data();
    void content();
    void forms();
    void formNestingStopsAtTheDepthLimit();
    void formsThatDrawThemselves_data();
    void formsThatDrawThemselves();
    void formsDrawnMillionsOfTimes();
    void nearestPoint_data();
    void nearestPoint();
    void nearestPointOnEmptyIndex();
    void nearestPointMatchesTheLiteralSearch_data();
    void nearestPointMatchesTheLiteralSearch();
    void pointAndSegmentCapsHold();
    void crossingsMatchTheLiteralSearch();
    void crossingCapHolds();
    void crossingSearchIsBounded_data();
    void crossingSearchIsBounded();
    void badContentDoesNotCrash_data();
    void badContentDoesNotCrash();
    void buildsOnAWorkerThreadFromBytes();
    void sharedDrawings();
};

void TestVectorSnapIndex::content_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Points>("ends");
    QTest::addColumn<Points>("crossings");

    QTest::newRow("one rectangle") << QByteArray("10 20 30 40 re S") << Points{{10, 20}, {40, 20}, {40, 60}, {10, 60}}
                                   << Points{};
    QTest::newRow("two crossing lines") << QByteArray("0 0 m 100 100 l S 0 100 m 100 0 l S")
                                        << Points{{0, 0}, {100, 100}, {0, 100}, {100, 0}} << Points{{50, 50}};
    // The line passes between the curve's control points and through the curve itself:
    // curves give their ends only and take no part in crossings.
    QTest::newRow("curve gives its ends only") << QByteArray("0 0 m 10 80 90 80 100 0 c S 50 -10 m 50 90 l S")
                                               << Points{{0, 0}, {100, 0}, {50, -10}, {50, 90}} << Points{};
    QTest::newRow("v and y curves") << QByteArray("0 0 m 10 10 20 0 v 30 10 40 0 y S")
                                    << Points{{0, 0}, {20, 0}, {40, 0}} << Points{};
    QTest::newRow("closing segment crosses")
        << QByteArray("0 0 m 100 0 l 50 100 l h S 0 50 m 100 50 l S")
        << Points{{0, 0}, {100, 0}, {50, 100}, {0, 50}, {100, 50}} << Points{{25, 50}, {75, 50}};
    QTest::newRow("painting keeps the current point")
        << QByteArray("0 0 m 100 0 l S 100 100 l S 50 -50 m 50 50 l S 150 50 m 50 50 l S")
        << Points{{0, 0}, {100, 0}, {100, 100}, {50, -50}, {50, 50}, {150, 50}, {50, 50}} << Points{{50, 0}, {100, 50}};
    QTest::newRow("cm maps the operands") << QByteArray("2 0 0 2 10 10 cm 0 0 m 5 5 l S 0 1 -1 0 0 0 cm 1 2 m")
                                          << Points{{10, 10}, {20, 20}, {6, 12}} << Points{};
    QTest::newRow("Q restores the transform")
        << QByteArray("q 2 0 0 2 0 0 cm 1 1 m Q 1 1 l S Q Q 3 3 l S") << Points{{2, 2}, {1, 1}, {3, 3}} << Points{};
    QTest::newRow("rectangle sides cross a line")
        << QByteArray("10 10 20 20 re S 0 15 m 40 15 l S")
        << Points{{10, 10}, {30, 10}, {30, 30}, {10, 30}, {0, 15}, {40, 15}} << Points{{10, 15}, {30, 15}};
    QTest::newRow("crossing on a cell border is found once")
        << QByteArray("0 0 m 64 64 l S 0 64 m 64 0 l S") << Points{{0, 0}, {64, 64}, {0, 64}, {64, 0}}
        << Points{{32, 32}};
    QTest::newRow("crossings within a tenth count once")
        << QByteArray("0 0 m 100 100 l S 0 100 m 100 0 l S 0 50.02 m 100 50.02 l S")
        << Points{{0, 0}, {100, 100}, {0, 100}, {100, 0}, {0, 50.02}, {100, 50.02}} << Points{{50, 50}};
    QTest::newRow("parallel and overlapping lines do not cross")
        << QByteArray("0 0 m 100 0 l S 50 0 m 150 0 l S") << Points{{0, 0}, {100, 0}, {50, 0}, {150, 0}} << Points{};
    QTest::newRow("segment spanning too many cells takes no part")
        << QByteArray("0 0 m 3000 3000 l S 0 100 m 100 0 l S") << Points{{0, 0}, {3000, 3000}, {0, 100}, {100, 0}}
        << Points{};
    QTest::newRow("degenerate rectangles")
        << QByteArray("10 10 0 0 re 20 20 0 50 re f")
        << Points{{10, 10}, {10, 10}, {10, 10}, {10, 10}, {20, 20}, {20, 20}, {20, 70}, {20, 70}} << Points{};
    // A scale of 10^9 applied twice puts points beyond the coordinate limit, forty times
    // beyond the range of a double.
    const QByteArray billionfold = "1000000000.0 0 0 1000000000.0 0 0 cm ";
    QTest::newRow("coordinates beyond the limit are dropped")
        << QByteArray("q " + billionfold.repeated(2) + "1 1 m 2 2 l S 0 0 m 3 3 l S Q 5 5 m 6 6 l S")
        << Points{{0, 0}, {5, 5}, {6, 6}} << Points{};
    QTest::newRow("transforms overflowing to infinity are dropped")
        << QByteArray("q " + billionfold.repeated(40) + "1 1 m 0 0 l S Q 7 7 m") << Points{{7, 7}} << Points{};
}

void TestVectorSnapIndex::content()
{
    QFETCH(QByteArray, content);
    QFETCH(Points, ends);
    QFETCH(Points, crossings);
    compareIndex(indexOf(content), ends, crossings);
}

void TestVectorSnapIndex::forms()
{
    Sheet sheet;
    sheet.form("F", "0 0 m 10 0 l S");
    // Drawn twice under two transforms: its points come twice, at both places.
    compareIndex(VectorSnapIndex(sheet.page("q 1 0 0 1 100 100 cm /F Do Q q 1 0 0 1 200 300 cm /F Do Q")),
                 {{100, 100}, {110, 100}, {200, 300}, {210, 300}}, {});

    // The form matrix applies before the transform in force.
    sheet.form("M", "0 0 m 10 0 l S", QTransform(2, 0, 0, 2, 5, 5));
    compareIndex(VectorSnapIndex(sheet.page("1 0 0 1 100 0 cm /M Do")), {{105, 5}, {125, 5}}, {});

    // A matrix that is not six numbers counts as the identity.
    PdfObject bad = sheet.form("B", "0 0 m 10 0 l S", QTransform(3, 0, 0, 3, 0, 0));
    PdfObject fiveNumbers = sheet.doc.newArray();
    for (double n : {3, 0, 0, 3, 0})
        fiveNumbers.appendNumber(n);
    bad.put("Matrix", fiveNumbers);
    compareIndex(VectorSnapIndex(sheet.page("/B Do")), {{0, 0}, {10, 0}}, {});

    // A form without resources of its own finds nested forms through the content that draws it.
    sheet.form("Outer", "/F Do 0 5 m", QTransform(1, 0, 0, 1, 50, 0), false);
    compareIndex(VectorSnapIndex(sheet.page("/Outer Do")), {{50, 0}, {60, 0}, {50, 5}}, {});

    // A form starts without a current point, and the path around it goes on where it was:
    // the segment after the form starts at (0, 0), so it crosses the vertical line at (5, 0).
    sheet.form("P", "50 50 m 60 60 l S 70 70 l S");
    compareIndex(VectorSnapIndex(sheet.page("0 0 m /P Do 10 0 l S 5 -5 m 5 5 l S")),
                 {{0, 0}, {50, 50}, {60, 60}, {70, 70}, {10, 0}, {5, -5}, {5, 5}}, {{5, 0}});

    // A form's unbalanced Q cannot restore the page's transforms, and its unbalanced q
    // and cm end with it.
    sheet.form("U", "Q Q 0 0 m q 3 0 0 3 0 0 cm 1 1 m");
    compareIndex(VectorSnapIndex(sheet.page("q 2 0 0 2 0 0 cm /U Do 4 4 m Q 4 4 m")), {{0, 0}, {6, 6}, {8, 8}, {4, 4}},
                 {});

    // Images, missing names and non-streams are skipped.
    PdfObject image = sheet.doc.addDictionary();
    image.putName("Subtype", "Image");
    sheet.xobjects.put("I", image);
    compareIndex(VectorSnapIndex(sheet.page("/I Do /Missing Do 1 1 m")), {{1, 1}}, {});
}

void TestVectorSnapIndex::formNestingStopsAtTheDepthLimit()
{
    // F1 draws its point and F2, ... F9 draws its point: the page is depth 0, F9 depth 9.
    Sheet sheet;
    for (int level = 1; level <= 9; ++level)
        sheet.form(qPrintable(QStringLiteral("F%1").arg(level)),
                   QByteArray::number(level) + " 0 m /F" + QByteArray::number(level + 1) + " Do");
    const VectorSnapIndex index(sheet.page("/F1 Do"));
    Points expected;
    for (int level = 1; level <= 8; ++level)
        expected.append(QPointF(level, 0));
    compareIndex(index, expected, {});
}

void TestVectorSnapIndex::formsThatDrawThemselves_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<Points>("ends");

    // Drawn 40 times over at each of 8 levels, these would take 40^8 passes without a guard.
    const QByteArray fortyTimes = QByteArray("/A Do ").repeated(40);
    QTest::newRow("itself") << QByteArray("0 0 m 10 10 l S " + fortyTimes) << QByteArray("20 20 m")
                            << Points{{0, 0}, {10, 10}};
    QTest::newRow("through another form")
        << QByteArray("0 0 m 1 0 0 1 5 0 cm /B Do") << QByteArray(fortyTimes + "1 1 m") << Points{{0, 0}, {6, 1}};
}

void TestVectorSnapIndex::formsThatDrawThemselves()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(Points, ends);
    Sheet sheet;
    sheet.form("A", first);
    sheet.form("B", second);
    compareIndex(VectorSnapIndex(sheet.page("/A Do")), ends, {});
}

void TestVectorSnapIndex::formsDrawnMillionsOfTimes()
{
    // No form draws itself, but the page would draw the innermost one 100^4 times.
    Sheet sheet;
    sheet.form("A", QByteArray("/B Do ").repeated(100));
    sheet.form("B", QByteArray("/C Do ").repeated(100));
    sheet.form("C", QByteArray("/D Do ").repeated(100));
    sheet.form("D", QByteArray("/E Do ").repeated(100));
    sheet.form("E", "1 1 m");
    const VectorSnapIndex index(sheet.page("/A Do"));
    QVERIFY(index.count() > 0);
    QVERIFY(index.count() < PdfContentScanner::maxFormsEntered);
}

void TestVectorSnapIndex::nearestPoint_data()
{
    QTest::addColumn<QPointF>("query");
    QTest::addColumn<double>("radius");
    QTest::addColumn<std::optional<QPointF>>("expected");

    // Points: (3, 4), (100, 100), the tie pair (200, 1) and (202, 1) in one cell, and the
    // pair (-10, 300), (10, 300) in two cells.
    QTest::newRow("exactly at the radius") << QPointF(0, 0) << 5.0 << std::optional<QPointF>(QPointF(3, 4));
    QTest::newRow("just beyond the radius") << QPointF(0, 0) << 4.999 << std::optional<QPointF>();
    QTest::newRow("radius 0") << QPointF(3, 4) << 0.0 << std::optional<QPointF>();
    QTest::newRow("negative radius") << QPointF(3, 4) << -1.0 << std::optional<QPointF>();
    QTest::newRow("NaN radius") << QPointF(3, 4) << std::nan("") << std::optional<QPointF>();
    QTest::newRow("infinite radius") << QPointF(3, 4) << double(INFINITY) << std::optional<QPointF>();
    QTest::newRow("NaN query") << QPointF(std::nan(""), 4) << 10.0 << std::optional<QPointF>();
    QTest::newRow("the nearest of several") << QPointF(90, 90) << 200.0 << std::optional<QPointF>(QPointF(100, 100));
    QTest::newRow("across cells") << QPointF(60, 60) << 60.0 << std::optional<QPointF>(QPointF(100, 100));
    QTest::newRow("tie in one cell: the later point")
        << QPointF(201, 1) << 5.0 << std::optional<QPointF>(QPointF(202, 1));
    QTest::newRow("tie across cells: the later cell")
        << QPointF(0, 300) << 20.0 << std::optional<QPointF>(QPointF(10, 300));
    QTest::newRow("far query, huge radius") << QPointF(1e6, -1e6) << 1e300 << std::optional<QPointF>(QPointF(202, 1));
    QTest::newRow("far query, small radius") << QPointF(1e300, 1e300) << 10.0 << std::optional<QPointF>();
}

void TestVectorSnapIndex::nearestPoint()
{
    QFETCH(QPointF, query);
    QFETCH(double, radius);
    QFETCH(std::optional<QPointF>, expected);
    const VectorSnapIndex index = indexOf("3 4 m 100 100 m 200 1 m 202 1 m -10 300 m 10 300 m");
    QCOMPARE(index.count(), 6);
    QCOMPARE(index.nearestPoint(query, radius), expected);
}

void TestVectorSnapIndex::nearestPointOnEmptyIndex()
{
    QCOMPARE(VectorSnapIndex().nearestPoint(QPointF(0, 0), 100), std::nullopt);
    const VectorSnapIndex textOnly = indexOf("BT /F1 12 Tf (Hello) Tj ET 0 0 100 100 re W n");
    QCOMPARE(textOnly.count(), 4); // a clipping path counts, text does not
    QCOMPARE(indexOf("").count(), 0);
}

void TestVectorSnapIndex::nearestPointMatchesTheLiteralSearch_data()
{
    QTest::addColumn<double>("spread");
    // Points on a lattice of 2-point steps: many at exactly the same distance from a query.
    QTest::newRow("compact sheet") << 200.0;
    // Points far apart: the grid keeps a sorted list of cells instead of a table.
    QTest::newRow("scattered far apart") << 4.0e7;
}

// Searches the way the index's contract reads: the cells of 32 points around the query
// square by column, then row, each cell's points in index order, a later point at the
// same distance winning.
static std::optional<QPointF> literalSearch(const std::vector<QPointF>& points, QPointF to, double r)
{
    auto cell = [](double v) { return std::int64_t(std::floor(v / 32)); };
    double best = r * r;
    std::optional<QPointF> found;
    for (std::int64_t c = cell(to.x() - r); c <= cell(to.x() + r); ++c)
        for (std::int64_t w = cell(to.y() - r); w <= cell(to.y() + r); ++w)
            for (const QPointF& p : points) {
                if (cell(p.x()) != c || cell(p.y()) != w)
                    continue;
                const double d = (p.x() - to.x()) * (p.x() - to.x()) + (p.y() - to.y()) * (p.y() - to.y());
                if (d <= best) {
                    best = d;
                    found = p;
                }
            }
    return found;
}

void TestVectorSnapIndex::nearestPointMatchesTheLiteralSearch()
{
    QFETCH(double, spread);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> lattice(0, 100);
    std::uniform_int_distribution<int> cluster(0, 3);
    QByteArray content;
    for (int i = 0; i < 1500; ++i) {
        // Clusters at multiples of the spread, each a 200-point square of lattice points.
        const double x = cluster(random) * spread + lattice(random) * 2.0;
        const double y = cluster(random) * spread + lattice(random) * 2.0;
        content += QByteArray::number(x, 'f', 1) + ' ' + QByteArray::number(y, 'f', 1) + " m\n";
    }
    const VectorSnapIndex index = indexOf(content);
    QCOMPARE(index.count(), 1500);

    std::uniform_real_distribution<double> offset(-20, 220), radius(0.5, 60);
    for (int q = 0; q < 400; ++q) {
        QPointF to(cluster(random) * spread + offset(random), cluster(random) * spread + offset(random));
        if (q % 2 == 0)
            to = QPointF(std::round(to.x()), std::round(to.y())); // on the lattice: ties
        const double r = q % 3 == 0 ? std::round(radius(random)) : radius(random);
        QCOMPARE(index.nearestPoint(to, r), literalSearch(index.points(), to, r));
    }
}

void TestVectorSnapIndex::pointAndSegmentCapsHold()
{
    // Two crossing lines, then 224,998 short dashes that never touch (450,000 end points,
    // 225,000 segments), then a line across the first column of dashes: it lies beyond
    // both caps, so it adds neither points nor crossings.
    QByteArray content = "-20 -20 m -10 -10 l -20 -10 m -10 -20 l\n";
    Points ends{{-20, -20}, {-10, -10}, {-20, -10}, {-10, -20}};
    for (int i = 0; i < 224998; ++i) {
        const int x = (i % 500) * 4, y = (i / 500) * 4;
        content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " m " + QByteArray::number(x + 1) + ' ' +
                   QByteArray::number(y) + " l\n";
        ends.append(QPointF(x, y));
        ends.append(QPointF(x + 1, y));
    }
    content += "0.5 -1 m 0.5 2000 l S";
    QCOMPARE(ends.size(), 450000);

    const VectorSnapIndex index = indexOf(content);
    QCOMPARE(index.count(), VectorSnapIndex::pointCap + 1);
    const Points all(index.points().begin(), index.points().end());
    QVERIFY(all.mid(0, VectorSnapIndex::pointCap) == ends.mid(0, VectorSnapIndex::pointCap));
    QCOMPARE(all.last(), QPointF(-15, -15));
    const QPointF lastKept = ends[VectorSnapIndex::pointCap - 1];
    const QPointF firstDropped = ends[VectorSnapIndex::pointCap];
    QCOMPARE(index.nearestPoint(lastKept, 0.5), std::optional<QPointF>(lastKept));
    QCOMPARE(index.nearestPoint(firstDropped, 0.5), std::nullopt);

    // Past the point cap, segments are still kept (up to theirs) and still cross.
    QByteArray moves;
    for (int i = 0; i < VectorSnapIndex::pointCap; ++i)
        moves += QByteArray::number(i % 1000) + ' ' + QByteArray::number(i / 1000) + " m\n";
    const VectorSnapIndex past = indexOf(moves + "-20 -20 m -10 -10 l -20 -10 m -10 -20 l h");
    QCOMPARE(past.count(), VectorSnapIndex::pointCap + 1);
    QCOMPARE(past.points().back(), QPointF(-15, -15));
    QCOMPARE(past.nearestPoint(QPointF(-20, -20), 1), std::nullopt);
}

// Finds crossings the way the index's contract reads: segments bucketed into every cell of
// 32 points their box spans, cells by column then row, in each cell every pair in list
// order, a crossing counted in its own cell only, strictly inside both segments, the first
// of each tenth-of-a-point position kept.
static Points literalCrossings(const std::vector<std::pair<QPointF, QPointF>>& segments)
{
    auto cell = [](double v) { return std::int64_t(std::floor(v / 32)); };
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<int>> buckets;
    for (int i = 0; i < int(segments.size()); ++i) {
        const auto& [a, b] = segments[i];
        for (std::int64_t c = cell(std::min(a.x(), b.x())); c <= cell(std::max(a.x(), b.x())); ++c)
            for (std::int64_t r = cell(std::min(a.y(), b.y())); r <= cell(std::max(a.y(), b.y())); ++r)
                buckets[{c, r}].push_back(i);
    }
    Points found;
    std::set<std::pair<long long, long long>> seen;
    for (const auto& [key, list] : buckets)
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const auto& [a1, b1] = segments[list[i]];
                const auto& [a2, b2] = segments[list[j]];
                const double d1x = b1.x() - a1.x(), d1y = b1.y() - a1.y();
                const double d2x = b2.x() - a2.x(), d2y = b2.y() - a2.y();
                const double den = d1x * d2y - d1y * d2x;
                if (std::abs(den) <= 1e-9)
                    continue;
                const double ex = a2.x() - a1.x(), ey = a2.y() - a1.y();
                const double t = (ex * d2y - ey * d2x) / den, u = (ex * d1y - ey * d1x) / den;
                if (!(t > 1e-9 && t < 1 - 1e-9 && u > 1e-9 && u < 1 - 1e-9))
                    continue;
                const QPointF p(a1.x() + t * d1x, a1.y() + t * d1y);
                if (std::make_pair(cell(p.x()), cell(p.y())) != key)
                    continue;
                if (seen.insert({std::llround(10 * p.x()), std::llround(10 * p.y())}).second)
                    found.append(p);
            }
    return found;
}

void TestVectorSnapIndex::crossingsMatchTheLiteralSearch()
{
    // Short strokes and long lines over a few cells, so that some cells are crowded.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> place(0, 256), angle(0, 6.283), shortLength(0.5, 8), longLength(8, 150);
    std::vector<std::pair<QPointF, QPointF>> segments;
    QByteArray content;
    for (int i = 0; i < 900; ++i) {
        const QPointF a(std::round(place(random) * 100) / 100, std::round(place(random) * 100) / 100);
        const double length = i % 3 == 0 ? longLength(random) : shortLength(random), theta = angle(random);
        const QPointF b(std::round((a.x() + length * std::cos(theta)) * 100) / 100,
                        std::round((a.y() + length * std::sin(theta)) * 100) / 100);
        segments.emplace_back(a, b);
        content += QByteArray::number(a.x(), 'f', 2) + ' ' + QByteArray::number(a.y(), 'f', 2) + " m " +
                   QByteArray::number(b.x(), 'f', 2) + ' ' + QByteArray::number(b.y(), 'f', 2) + " l\n";
    }
    // The operands pass through MuPDF as floats.
    for (auto& [a, b] : segments) {
        a = QPointF(float(a.x()), float(a.y()));
        b = QPointF(float(b.x()), float(b.y()));
    }
    const VectorSnapIndex index = indexOf(content);
    const Points crossings(index.points().begin() + 2 * segments.size(), index.points().end());
    const Points expected = literalCrossings(segments);
    QVERIFY(expected.size() > 500);
    QCOMPARE(crossings, expected);
}

void TestVectorSnapIndex::crossingCapHolds()
{
    // 551 horizontal and 551 vertical lines cross 303,601 times: only 300,000 are kept.
    QByteArray content;
    for (int i = 0; i <= 550; ++i) {
        const QByteArray at = QByteArray::number(i + 0.5);
        content += "0 " + at + " m 551 " + at + " l " + at + " 0 m " + at + " 551 l\n";
    }
    const VectorSnapIndex index = indexOf(content + "S");
    QCOMPARE(index.count(), 4 * 551 + VectorSnapIndex::crossingCap);
}

void TestVectorSnapIndex::crossingSearchIsBounded_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");

    // Every pair crosses at one spot: without a bound, 72 million pairs to test at once.
    QByteArray star;
    const int spokes = 12000;
    for (int i = 0; i < spokes; ++i) {
        const double angle = std::numbers::pi * i / spokes;
        const double dx = 10 * std::cos(angle), dy = 10 * std::sin(angle);
        star += QByteArray::number(300 - dx, 'f', 4) + ' ' + QByteArray::number(300 - dy, 'f', 4) + " m " +
                QByteArray::number(300 + dx, 'f', 4) + ' ' + QByteArray::number(300 + dy, 'f', 4) + " l\n";
    }
    QTest::newRow("thousands of lines through one spot") << star << 2 * spokes + 1;

    // Each line spans almost 4,096 cells: without a bound, 80 million cell entries.
    QByteArray hatch;
    const int lines = 20000;
    for (int i = 0; i < lines; ++i)
        hatch +=
            QByteArray::number(i * 0.01, 'f', 2) + " 0 m " + QByteArray::number(2000 + i * 0.01, 'f', 2) + " 2000 l\n";
    QTest::newRow("thousands of long parallel lines") << hatch << 2 * lines;
}

void TestVectorSnapIndex::crossingSearchIsBounded()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QCOMPARE(indexOf(content).count(), count);
}

void TestVectorSnapIndex::badContentDoesNotCrash_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing operands") << QByteArray("m l 1 c re cm 1 2 3 v y h Do");
    QTest::newRow("unbalanced state") << QByteArray("Q Q Q q q q 1 1 m");
    QTest::newRow("garbage") << QByteArray("1 2 m ((( [ << /A 1 >> ] ) nan inf NaN Infinity 3 4 l \xff\xfe\x00 re");
    QTest::newRow("stack overflow") << QByteArray("1 ").repeated(100) + "m";
    QTest::newRow("unterminated array") << QByteArray("[ 1 2 3 4 5 6 cm 1 1 m");
}

void TestVectorSnapIndex::badContentDoesNotCrash()
{
    QFETCH(QByteArray, content);
    const VectorSnapIndex index = indexOf(content);
    for (const QPointF& p : index.points())
        QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    index.nearestPoint(QPointF(1, 1), 10);
}

void TestVectorSnapIndex::buildsOnAWorkerThreadFromBytes()
{
    Sheet sheet;
    sheet.form("F", "0 0 m 10 0 l S 5 -5 m 5 5 l S");
    sheet.page("1 1 m");
    const PdfPage second = sheet.page("q 1 0 0 1 100 100 cm /F Do Q 0 0 10 10 re");
    const QByteArray bytes = sheet.doc.toBytes({});
    const VectorSnapIndex onMain(second);

    const VectorSnapIndex onWorker = QtConcurrent::run([bytes] {
                                         const std::unique_ptr<PdfContext> context = PdfContext::main().clone();
                                         return VectorSnapIndex(*context, bytes, 1);
                                     }).result();
    QCOMPARE(onWorker.points(), onMain.points());
    QCOMPARE(onWorker.count(), 9);

    QCOMPARE(VectorSnapIndex(PdfContext::main(), bytes, 2).count(), 0);
    QCOMPARE(VectorSnapIndex(PdfContext::main(), QByteArray("not a PDF"), 0).count(), 0);
}

void TestVectorSnapIndex::sharedDrawings()
{
    QDirIterator it(testdata::folder(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    int densest = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        PdfDocument doc;
        try {
            doc = PdfDocument::open(path);
        } catch (const PdfError&) {
            continue; // damaged or protected: nothing to index
        }
        ++files;
        for (const PdfPage& page : doc.pages()) {
            const VectorSnapIndex index(page);
            QVERIFY(index.count() <= VectorSnapIndex::pointCap + VectorSnapIndex::crossingCap);
            for (const QPointF& p : index.points())
                QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
            if (index.count() > 0) {
                const QPointF some = index.points()[index.count() / 2];
                QCOMPARE(index.nearestPoint(some, 0.001).has_value(), true);
            }
            if (path.endsWith(QLatin1String("schematic_A10-MICRO_RevB_A2_notext_dense.pdf")))
                densest = index.count();
        }
    }
    QVERIFY(files >= 8);
    QVERIFY(densest > 100000);
}

QTEST_GUILESS_MAIN(TestVectorSnapIndex)
#include "TestVectorSnapIndex.moc"
