/*
 * Tests revision-cloud geometry and the cloud operations on Markup. CloudGeometry turns each
 * outline edge into a whole number of scallops and builds a closed path of arcs that bulge
 * outward. On Markup, a note is added as extra points appended after the outline vertices, with
 * `cloudNoteStart` marking where they begin. The note tests check how adding and removing a note,
 * and inserting or removing nodes, move that boundary. The helpers read curve end points out of a
 * QPainterPath, test whether a point lies on the 48 × 48 square, and build a bare cloud markup.
 */
#include "MarkupModel/CloudGeometry.h"
#include "MarkupModel/Markup.h"
#include "TestMetaTypes.h"

#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The same 48-unit square in both windings; at the default arc of 12, each edge gets 48 / 12 = 4
// scallops.
const QList<PagePoint> squareCCW{{0, 0}, {48, 0}, {48, 48}, {0, 48}};
const QList<PagePoint> squareCW{{0, 0}, {0, 48}, {48, 48}, {48, 0}};

// The end points of the path's curves, and how many straight lines it has.
QList<QPointF> curveEnds(const QPainterPath& path, int* lines)
{
    QList<QPointF> ends;
    *lines = 0;
    // QPainterPath stores each cubic curve as three elements: the curveTo element with the first
    // control point, then two data elements. The end point is therefore at i + 2.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isLineTo())
            ++*lines;
        else if (e.isCurveTo())
            ends.append(path.elementAt(i + 2));
    }
    return ends;
}

bool onSquareOutline(const QPointF& p)
{
    // A 1e-9 tolerance absorbs floating-point error in arc end points, and the range check rejects
    // points on the square's sides extended past its corners.
    const auto is = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    const bool inRange = p.x() > -1e-9 && p.x() < 48 + 1e-9 && p.y() > -1e-9 && p.y() < 48 + 1e-9;
    return inRange && (is(p.x(), 0) || is(p.x(), 48) || is(p.y(), 0) || is(p.y(), 48));
}

// Only the kind and points are set, so every other field keeps Markup's default.
Markup cloud(const QList<PagePoint>& points)
{
    Markup m;
    m.kind = MarkupKind::cloud;
    m.points = points;
    return m;
}

} // namespace

class TestRevisionCloud : public QObject
{
    Q_OBJECT

private slots:
    void scallopCount_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("arc");
        QTest::addColumn<qint64>("count");
        // 48 / 12 = 4 exactly. 17.9 / 12 ≈ 1.49 rounds down to 1, and 18 / 12 = 1.5 rounds up to
        // 2.
        QTest::newRow("48 at the default arc") << 48.0 << 12.0 << qint64(4);
        QTest::newRow("17.9 rounds down") << 17.9 << 12.0 << qint64(1);
        QTest::newRow("18: the half goes up") << 18.0 << 12.0 << qint64(2);
        // 2 / 12 ≈ 0.17 would round to 0, but an edge gets at least one scallop.
        QTest::newRow("shorter than half an arc") << 2.0 << 12.0 << qint64(1);
        // Arcs below 1, including 0, are treated as 1, so a length of 5 gives 5 scallops.
        QTest::newRow("arc 0.5 counts as 1") << 5.0 << 0.5 << qint64(5);
        QTest::newRow("arc 0 counts as 1") << 5.0 << 0.0 << qint64(5);
        // A NaN or infinite arc, or an infinite edge, falls back to a single scallop.
        QTest::newRow("arc not a number") << 48.0 << std::numeric_limits<double>::quiet_NaN() << qint64(1);
        QTest::newRow("infinite arc") << 48.0 << std::numeric_limits<double>::infinity() << qint64(1);
        // A finite but enormous edge gets the per-edge cap instead of a count that could overflow
        // qint64.
        QTest::newRow("huge edge is capped") << 1e300 << 12.0 << CloudGeometry::maxScallopsPerEdge;
        QTest::newRow("infinite edge") << std::numeric_limits<double>::infinity() << 12.0 << qint64(1);
    }

    void scallopCount()
    {
        QFETCH(double, length);
        QFETCH(double, arc);
        QFETCH(qint64, count);
        QCOMPARE(CloudGeometry::scallopCount(length, arc), count);
    }

    void squareHasFourScallopsPerEdgeBulgingOutward_data()
    {
        QTest::addColumn<QList<PagePoint>>("vertices");
        QTest::newRow("counter-clockwise") << squareCCW;
        QTest::newRow("clockwise") << squareCW;
    }

    void squareHasFourScallopsPerEdgeBulgingOutward()
    {
        QFETCH(QList<PagePoint>, vertices);
        // Both windings are drawn so the test shows that the bulge side does not depend on vertex
        // order.
        const QPainterPath path = CloudGeometry::path(vertices, CloudGeometry::defaultArc);

        // Every scallop ends on the outline: 16 chord ends, the last one back at the start;
        // scallops join without lines between them (closing the path may add one).
        int onOutline = 0;
        int lines = 0;
        for (const QPointF& end : curveEnds(path, &lines))
            onOutline += onSquareOutline(end) ? 1 : 0;
        // 4 edges × 4 scallops = 16 curve ends, each landing on the square's outline.
        QCOMPARE(onOutline, 16);
        QVERIFY(lines <= 1);

        // Scallops of chord 12 rise 0.52 × 12 = 6.24 outside every edge, none inside.
        const QRectF bounds = path.boundingRect();
        // The square spans 0 to 48, so outward scallops put the bounds at −6.24 and 48 + 6.24 =
        // 54.24 on every side.
        QVERIFY(std::abs(bounds.left() + 6.24) < 1e-3);
        QVERIFY(std::abs(bounds.top() + 6.24) < 1e-3);
        QVERIFY(std::abs(bounds.right() - 54.24) < 1e-3);
        QVERIFY(std::abs(bounds.bottom() - 54.24) < 1e-3);
        QVERIFY(path.contains(QPointF(24, 24)));
        // Points outside the square but under a scallop count as inside the path, which shows the
        // bulge encloses area outward.
        QVERIFY(path.contains(QPointF(6, -5)));  // inside the first scallop, below the bottom edge
        QVERIFY(path.contains(QPointF(53, 18))); // and beyond the right edge

        // The first scallop of the bottom edge is an arc of radius 6.005 about (6, −0.235).
        const double h = 6.24;
        // For half-chord 6 and rise h, the circle's radius is (6² + h²) / 2h = (36 + 38.94) /
        // 12.48 ≈ 6.0046.
        const double radius = (36 + h * h) / (2 * h);
        QCOMPARE(std::round(radius * 1000) / 1000, 6.005);
        // The centre sits at y = radius − h ≈ −0.235, so the arc's lowest point is at −0.235 −
        // 6.005 = −6.24, matching the bounds.
        const QPointF centre(6, -(h - radius));
        int sampled = 0;
        // 4001 samples along the whole path; those more than 0.5 below the bottom edge with x
        // between 0.5 and 11.5 can only be on the first scallop. Each must lie within 0.01 of the
        // circle, and more than 10 must be found.
        for (int i = 0; i <= 4000; ++i) {
            const QPointF p = path.pointAtPercent(i / 4000.0);
            if (p.y() < -0.5 && p.x() > 0.5 && p.x() < 11.5) {
                QVERIFY(std::abs(std::hypot(p.x() - centre.x(), p.y() - centre.y()) - radius) < 0.01);
                ++sampled;
            }
        }
        QVERIFY(sampled > 10);
    }

    void zeroLengthEdgeAddsNothing()
    {
        const QPainterPath plain = CloudGeometry::path(squareCCW, 12);
        QList<PagePoint> doubled = squareCCW;
        // Repeating vertex 2 makes an edge of length 0, which must add no scallops or elements,
        // leaving the path equal to the plain one.
        doubled.insert(2, squareCCW.at(2));
        QCOMPARE(CloudGeometry::path(doubled, 12), plain);
    }

    void fewVertices()
    {
        // With fewer than two vertices there is no edge, so the path is empty.
        QVERIFY(CloudGeometry::path({}, 12).isEmpty());
        QVERIFY(CloudGeometry::path({{5, 5}}, 12).isEmpty());
        // Two vertices: the edge walked both ways, bulging on opposite sides.
        const QRectF bounds = CloudGeometry::path({{0, 0}, {24, 0}}, 12).boundingRect();
        QVERIFY(std::abs(bounds.top() + 6.24) < 1e-3);
        QVERIFY(std::abs(bounds.bottom() - 6.24) < 1e-3);
    }

    void cloudPathUsesTheOutlineAndArc()
    {
        Markup m = cloud(squareCCW);
        // A fresh cloud's arc size is 12, the default arc.
        QCOMPARE(m.cloudArcSize(), 12.0);
        m.style.cloudArc = 24;
        m = m.addingCloudNote({100, 100}, 12, QStringLiteral("Revised"));
        // The path uses only the outline vertices before the note and the style's arc of 24, so
        // the note's points near (100, 100) change neither it nor the bounds.
        QCOMPARE(m.cloudPath(), CloudGeometry::path(squareCCW, 24));
        QCOMPARE(m.cloudOutlineBounds(), (PageRect{0, 0, 48, 48}));
        // An empty cloud gives an empty path and a default PageRect.
        QVERIFY(cloud({}).cloudPath().isEmpty());
        QCOMPARE(cloud({}).cloudOutlineBounds(), PageRect{});
    }

    void nearestOutlinePoint()
    {
        // No vertices gives no point, and a single vertex is nearest to anything.
        QVERIFY(!cloud({}).nearestCloudOutlinePoint({1, 1}));
        QCOMPARE(cloud({{3, 4}}).nearestCloudOutlinePoint({100, 100}), std::optional<PagePoint>({3, 4}));
        const Markup square = cloud(squareCCW);
        // Off-square points project onto the nearest edge: (20, −5) onto the bottom edge at (20,
        // 0), and (60, 20) onto the right edge at (48, 20).
        QCOMPARE(square.nearestCloudOutlinePoint({20, -5}), std::optional<PagePoint>({20, 0}));
        QCOMPARE(square.nearestCloudOutlinePoint({60, 20}), std::optional<PagePoint>({48, 20}));
        // The centre is as near to every edge: the first edge wins.
        QCOMPARE(square.nearestCloudOutlinePoint({24, 24}), std::optional<PagePoint>({24, 0}));
    }

    void addingANote()
    {
        // Five outline vertices, so the note's four points go at indices 5 to 8, and the note
        // start equals the old vertex count.
        const Markup five = cloud({{0, 0}, {48, 0}, {48, 48}, {24, 60}, {0, 48}});
        const Markup noted = five.addingCloudNote({100, 24}, 10, QStringLiteral("See detail 4"));
        QCOMPARE(noted.points.size(), 9);
        QCOMPARE(noted.cloudNoteStart, std::optional<qint64>(5));
        QVERIFY(noted.cloudHasNote());
        QCOMPARE(noted.text, std::optional<QString>(QStringLiteral("See detail 4")));
        QCOMPARE(noted.fontSize, std::optional<double>(10));
        // Indices 5 and 6 both hold the box point, 7 the outline point nearest to it, and 8 the
        // elbow.
        QCOMPARE(noted.points.at(5), (PagePoint{100, 24}));
        QCOMPARE(noted.points.at(6), (PagePoint{100, 24}));
        QCOMPARE(noted.points.at(7), (PagePoint{48, 24})); // the nearest outline point
        // The elbow faces the head: half the gap of 52, capped at 1.5 × 10.
        QCOMPARE(noted.points.at(8), (PagePoint{85, 24}));
        // A cloud that already has a note is returned unchanged.
        QCOMPARE(noted.addingCloudNote({0, 0}, 12, std::nullopt), noted);

        // A box point on the outline: the elbow 4 outside the empty box.
        const Markup onOutline = five.addingCloudNote({48, 10}, 12, std::nullopt);
        // The gap is 0 here, so the elbow goes 4 past the outline: 48 + 4 = 52.
        QCOMPARE(onOutline.points.at(8), (PagePoint{52, 10}));

        const Markup empty = cloud({}).addingCloudNote({30, 40}, 12, std::nullopt);
        // With no outline the note starts at index 0, and the nearest outline point, at index 2,
        // falls back to (0, 0).
        QCOMPARE(empty.points.at(2), (PagePoint{0, 0}));

        Markup notACloud = five;
        notACloud.kind = MarkupKind::polygon;
        // Only clouds take a note; another kind is returned as it is.
        QCOMPARE(notACloud.addingCloudNote({100, 24}, 10, std::nullopt), notACloud);
    }

    void removingAndAddingANoteAgain()
    {
        const Markup noted = cloud(squareCCW).addingCloudNote({100, 24}, 10, QStringLiteral("x"));
        // Removing the note restores the four square vertices and clears the start and text. The
        // font size of 10 set with the note stays.
        const Markup bare = noted.removingCloudNote();
        QCOMPARE(bare.points, squareCCW);
        QVERIFY(!bare.cloudNoteStart);
        QVERIFY(!bare.text);
        QCOMPARE(bare.fontSize, std::optional<double>(10));
        // Re-adding on the four-vertex square puts the note start at 4.
        QCOMPARE(bare.addingCloudNote({100, 24}, 10, std::nullopt).cloudNoteStart, std::optional<qint64>(4));

        Markup negative = noted;
        negative.cloudNoteStart = -2;
        // A negative note start makes removal leave no points at all.
        QVERIFY(negative.removingCloudNote().points.isEmpty());
    }

    void nodeEditsKeepTheNoteStart()
    {
        const Markup noted = cloud(squareCCW).addingCloudNote({100, 24}, 10, std::nullopt);
        // The noted square has 8 points with the note at 4; inserting at 0 pushes the start to 5.
        QCOMPARE(noted.insertingNode({-5, -5}, 0).cloudNoteStart, std::optional<qint64>(5));
        // Inserting at index 4, the note start itself, makes the point the outline's new last
        // vertex rather than part of the note.
        const Markup lastVertex = noted.insertingNode({-5, 24}, 4);
        QCOMPARE(lastVertex.cloudNoteStart, std::optional<qint64>(5));
        QCOMPARE(lastVertex.cloudOutline().last(), (PagePoint{-5, 24}));
        // Inserting at 6, inside the note, leaves the start at 4. Removing vertex 0 pulls it to 3,
        // while removing point 4, the first note point, keeps it at 4 and leaves 7 points.
        QCOMPARE(noted.insertingNode({1, 1}, 6).cloudNoteStart, std::optional<qint64>(4));
        QCOMPARE(noted.removingNode(0).cloudNoteStart, std::optional<qint64>(3));
        QCOMPARE(noted.removingNode(4).cloudNoteStart, std::optional<qint64>(4));
        QCOMPARE(noted.removingNode(4).points.size(), 7);

        // Indices outside 0…8 for insertion, or 0…7 for removal, leave the markup unchanged.
        // Inserting at 8, the point count, appends.
        QCOMPARE(noted.insertingNode({1, 1}, -1), noted);
        QCOMPARE(noted.insertingNode({1, 1}, 9), noted);
        QCOMPARE(noted.removingNode(8), noted);
        QCOMPARE(noted.insertingNode({1, 1}, 8).points.last(), (PagePoint{1, 1}));
    }
};

QTEST_GUILESS_MAIN(TestRevisionCloud)
#include "TestRevisionCloud.moc"
