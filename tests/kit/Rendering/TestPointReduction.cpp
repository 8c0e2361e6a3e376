// Lines of very many points drawn for what the device shows: the reduced line stays within
// the tolerance of every point of the stored one, the cut line and region are exactly the
// parts inside the window, and a markup drawn so looks as it does drawn whole, at fit and
// zoomed in, for strokes, hatched polygons and clouds.

#include "MarkupModel/CloudGeometry.h"
#include "MarkupModel/Markup.h"
#include "Rendering/ArrowheadRuns.h"
#include "Rendering/LineIndex.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/PainterHelpers.h"
#include "Rendering/PointReduction.h"
#include "Rendering/RasterStroker.h"
#include "Rendering/VisibleDashes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

Q_DECLARE_METATYPE(Markup)
Q_DECLARE_METATYPE(LineEndingShape)

namespace {

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double squared = d.x() * d.x() + d.y() * d.y();
    double t = squared > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / squared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The largest distance of any point of `original` from the polyline `reduced`, whose points
// are some of the original ones in order: each original point is measured against the
// reduced segment that passes over it (and the next, where a repeated point leaves it open
// which).
double largestStray(const QList<QPointF>& original, const QList<QPointF>& reduced)
{
    double worst = 0;
    qsizetype s = 0;
    for (const QPointF& p : original) {
        double best = std::numeric_limits<double>::infinity();
        for (qsizetype k = s; k <= s + 1 && k + 1 < reduced.size(); ++k)
            best = std::min(best, distanceToSegment(p, reduced[k], reduced[k + 1]));
        worst = std::max(worst, best);
        if (s + 2 < reduced.size() && p == reduced[s + 1])
            ++s;
    }
    return worst;
}

QList<QPointF> spiral(int count, double turns, double jitter)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        const double a = 2 * std::numbers::pi * turns * t;
        const double r = 10 + 180 * t + jitter * std::sin(i * 12.9898);
        points.append({200 + r * std::cos(a), 150 + r * std::sin(a)});
    }
    return points;
}

QList<QPointF> randomWalk(int count, double step, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-step, step);
    QList<QPointF> points{{200, 150}};
    for (int i = 1; i < count; ++i)
        points.append(points.last() + QPointF(d(rng), d(rng)));
    return points;
}

// Back and forth along one line, overshooting a little further each time.
QList<QPointF> backAndForth(int count)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append({i % 2 ? 100.0 + i * 0.01 : 10.0, 50.0 + 0.001 * i});
    return points;
}

QImage canvas(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Pixels whose channels differ by more than a quarter of full scale.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max(
                    {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 64)
                ++count;
        }
    }
    return count;
}

// Page space to a 400 x 300 image: y up, at scale round the point centre.
QTransform view(double scale, QPointF centre)
{
    QTransform t;
    t.translate(200, 150);
    t.scale(scale, -scale);
    t.translate(-centre.x(), -centre.y());
    return t;
}

} // namespace

class TestPointReduction : public QObject
{
    Q_OBJECT

private slots:
    // No point of the stored line lies farther than the tolerance from the reduced one, and
    // a line dense beyond what the device shows keeps few of its points.
    void reducedLineStaysWithinTolerance_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("atMost");
        QTest::newRow("dense spiral") << spiral(100000, 5, 0) << 0.1 << 20000;
        QTest::newRow("spiral with jitter under the tolerance") << spiral(100000, 5, 0.04) << 0.1 << 30000;
        QTest::newRow("random walk of tiny steps") << randomWalk(50000, 0.02, 7) << 0.1 << 50000;
        QTest::newRow("random walk of large steps") << randomWalk(5000, 30, 11) << 0.1 << 5000;
        QTest::newRow("back and forth along a line") << backAndForth(2000) << 0.1 << 2000;
        QList<QPointF> repeated(10000, QPointF(5, 5));
        repeated.append(QPointF(50, 5));
        QTest::newRow("one point many times, then another") << repeated << 0.1 << 3;
    }
    void reducedLineStaysWithinTolerance()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, tolerance);
        QFETCH(int, atMost);
        const QList<QPointF> kept = PointReduction::reduced(points, tolerance);
        QVERIFY(kept.size() <= atMost);
        QCOMPARE(kept.first(), points.first());
        QCOMPARE(kept.last(), points.last());
        const double stray = largestStray(points, kept);
        QVERIFY2(stray <= tolerance * 1.0001, qPrintable(QString::number(stray)));
    }

    // The cut line holds exactly the parts inside the window: every piece inside it, and
    // every stored point inside it on a piece.
    void clippedLineIsThePartInside()
    {
        const QList<QPointF> points = randomWalk(3000, 40, 3);
        const QRectF window(150, 100, 100, 80);
        const QList<QList<QPointF>> runs = PointReduction::clipped(points, false, window);
        QVERIFY(!runs.isEmpty());
        const QRectF slack = window.adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
        for (const QList<QPointF>& run : runs) {
            QVERIFY(run.size() >= 2);
            for (const QPointF& p : run)
                QVERIFY(slack.contains(p));
        }
        for (const QPointF& p : points) {
            if (!window.contains(p))
                continue;
            bool onPiece = false;
            for (const QList<QPointF>& run : runs)
                onPiece = onPiece || run.contains(p);
            QVERIFY(onPiece);
        }
    }

    // An indexed line walked for a tile visits only the chunks near it, and gives the very
    // runs of the walk of every segment: lines open and closed, tiles at fit and zoomed in,
    // turned, and the coarser levels alike. An edit of the points (which copies them) gets an
    // index of its own.
    void indexedWalkIsTheWholeWalk_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<QRectF>("tile");
        const QRectF band(80, 110, 256, 64);
        const QTransform turned = view(4, {200, 150}) * QTransform().rotate(90);
        for (const bool closed : {false, true}) {
            const char* line = closed ? "closed" : "open";
            QTest::newRow(qPrintable(QStringLiteral("%1, tile at fit").arg(line)))
                << closed << view(1, {200, 150}) << QRectF(100, 40, 128, 64);
            QTest::newRow(qPrintable(QStringLiteral("%1, band at 800 %").arg(line)))
                << closed << view(8, {330, 150}) << band;
            QTest::newRow(qPrintable(QStringLiteral("%1, turned").arg(line)))
                << closed << turned << QRectF(37, 61, 90, 70);
        }
    }
    void indexedWalkIsTheWholeWalk()
    {
        QFETCH(bool, closed);
        QFETCH(QTransform, transform);
        QFETCH(QRectF, tile);
        QList<PagePoint> points;
        for (const QPointF& p : spiral(60000, 30, 0.05))
            points.append(PagePoint::fromQPointF(p));
        const std::shared_ptr<const LineIndex> index = LineIndex::of(points, closed);
        QVERIFY(index);
        QCOMPARE(LineIndex::of(QList<PagePoint>(points), closed), index);
        const auto sameRuns = [](const QList<QList<QPointF>>& a, const QList<QList<QPointF>>& b) {
            if (a.size() != b.size())
                return false;
            for (qsizetype r = 0; r < a.size(); ++r) {
                if (a[r].size() != b[r].size())
                    return false;
                for (qsizetype i = 0; i < a[r].size(); ++i) {
                    if (a[r][i].x() != b[r][i].x() || a[r][i].y() != b[r][i].y())
                        return false;
                }
            }
            return true;
        };
        const double stretch = std::sqrt(std::abs(transform.determinant()));
        for (const LineIndex::Level* level : {&index->whole(), &index->level(stretch, PointReduction::tolerance)}) {
            // The same level with every chunk near: the walk of every segment.
            LineIndex::Level everywhere = *level;
            for (LineIndex::Box& box : everywhere.boxes)
                box = {-1e300, -1e300, 1e300, 1e300};
            const QList<QList<QPointF>> all = PointReduction::clipped(everywhere, transform, tile);
            QVERIFY(!all.isEmpty());
            QVERIFY(sameRuns(PointReduction::clipped(*level, transform, tile), all));
        }
        QList<PagePoint> edited = points;
        edited[points.size() / 2].x += 50;
        const std::shared_ptr<const LineIndex> again = LineIndex::of(edited, closed);
        QVERIFY(again != index);
        QCOMPARE(again->whole().points[points.size() / 2].x(), edited[points.size() / 2].x);
    }

    // The cut polygon fills exactly what the polygon fills inside the window, by the
    // non-zero rule, however it winds and crosses itself.
    void clippedPolygonKeepsTheWindingInside()
    {
        const QList<QPointF> points = randomWalk(400, 80, 5);
        const QRectF window(150, 100, 100, 80);
        QPainterPath whole;
        whole.addPolygon(QPolygonF(points));
        whole.closeSubpath();
        whole.setFillRule(Qt::WindingFill);
        QPainterPath cut;
        cut.addPolygon(QPolygonF(PointReduction::clippedPolygon(points, window)));
        cut.closeSubpath();
        cut.setFillRule(Qt::WindingFill);
        int inside = 0;
        for (double y = window.top() + 0.37; y < window.bottom(); y += 1.3) {
            for (double x = window.left() + 0.29; x < window.right(); x += 1.3) {
                QCOMPARE(cut.contains(QPointF(x, y)), whole.contains(QPointF(x, y)));
                inside += whole.contains(QPointF(x, y)) ? 1 : 0;
            }
        }
        QVERIFY(inside > 0);
    }

    // A cloud's visible part fills what the whole cloud fills inside the window, and its
    // bounds are the whole path's.
    void visibleCloudIsTheWholeCloudInsideTheWindow_data()
    {
        QTest::addColumn<QList<PagePoint>>("outline");
        QTest::addColumn<double>("arc");
        QTest::newRow("square") << QList<PagePoint>{{0, 0}, {400, 0}, {400, 300}, {0, 300}} << 12.0;
        QTest::newRow("clockwise triangle") << QList<PagePoint>{{0, 0}, {150, 380}, {390, 10}} << 30.0;
        QTest::newRow("edge of one scallop") << QList<PagePoint>{{0, 0}, {10, 0}, {10, 10}} << 40.0;
    }
    void visibleCloudIsTheWholeCloudInsideTheWindow()
    {
        QFETCH(QList<PagePoint>, outline);
        QFETCH(double, arc);
        const QPainterPath whole = CloudGeometry::path(outline, arc);
        QCOMPARE(CloudGeometry::bounds(outline, arc), whole.boundingRect());
        const QRectF window(120, 60, 90, 70);
        QPainterPath visible = CloudGeometry::visiblePath(outline, arc, window, 0);
        QPainterPath reference = whole;
        visible.setFillRule(Qt::WindingFill);
        reference.setFillRule(Qt::WindingFill);
        QVERIFY(visible.elementCount() <= whole.elementCount());
        for (double y = window.top() + 0.31; y < window.bottom(); y += 0.9) {
            for (double x = window.left() + 0.23; x < window.right(); x += 0.9)
                QCOMPARE(visible.contains(QPointF(x, y)), reference.contains(QPointF(x, y)));
        }
    }

    // Markups of many points drawn as the renderer draws them (reduced to the device) look as
    // their whole paths drawn by Qt: at fit, zoomed in, and turned.
    void reducedMarkupsLookAsDrawnWhole_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<QTransform>("transform");
        Markup pen;
        pen.kind = MarkupKind::pen;
        pen.style.lineWidth = 2;
        for (const QPointF& p : spiral(200000, 20, 0.005))
            pen.points.append(PagePoint::fromQPointF(p));
        Markup polygon;
        polygon.kind = MarkupKind::polygon;
        polygon.style.lineWidth = 1;
        polygon.style.fill = MarkupColor{0.2, 0.4, 0.9, 1};
        polygon.style.hatch = Hatch{HatchKind::cross, 6, std::nullopt};
        for (int i = 0; i < 20000; ++i) {
            const double a = 2 * std::numbers::pi * i / 20000;
            const double r = i % 2 ? 120 : 140;
            polygon.points.append({200 + r * std::cos(a), 150 + r * std::sin(a)});
        }
        Markup cloud;
        cloud.kind = MarkupKind::cloud;
        cloud.style.lineWidth = 2;
        cloud.style.fill = MarkupColor{0.9, 0.9, 0.2, 1};
        cloud.style.hatch = Hatch{HatchKind::diagonal, 5, std::nullopt};
        cloud.points = {{-3000, -3000}, {3400, -3000}, {3400, 3300}, {-3000, 3300}};
        // A cloud traced round many vertices: its scallops laid out where they show, its
        // region the cut polygon with their bulges.
        Markup traced;
        traced.kind = MarkupKind::cloud;
        traced.style.lineWidth = 1.5;
        traced.style.fill = MarkupColor{0.3, 0.8, 0.4, 1};
        traced.style.hatch = Hatch{HatchKind::diagonal, 7, std::nullopt};
        for (int i = 0; i < 600; ++i) {
            const double a = 2 * std::numbers::pi * i / 600;
            const double r = 125 + 6 * std::sin(9 * a);
            traced.points.append({200 + r * std::cos(a), 150 + r * std::sin(a)});
        }
        const QTransform turned = view(4, {200, 150}) * QTransform().rotate(90);
        for (const auto& [name, markup] : {std::pair{"pen", pen}, std::pair{"hatched polygon", polygon},
                                           std::pair{"hatched cloud", cloud}, std::pair{"traced cloud", traced}}) {
            QTest::newRow((std::string(name) + " at fit").c_str()) << markup << view(1, {200, 150});
            QTest::newRow((std::string(name) + " at 800 %").c_str()) << markup << view(8, {330, 150});
            QTest::newRow((std::string(name) + " turned").c_str()) << markup << turned;
        }
        Markup edge = cloud;
        edge.style.hatch.reset();
        QTest::newRow("cloud edge at 800 %") << edge << view(8, {3400, 100});
        // A dashed one: its dashes laid out only near the window, each where its length along
        // the whole outline puts it in the pattern.
        Markup dashed = traced;
        dashed.style.hatch.reset();
        dashed.style.linePattern = LinePattern::dashed;
        QTest::newRow("dashed traced cloud at fit") << dashed << view(1, {200, 150});
        QTest::newRow("dashed traced cloud at 800 %") << dashed << view(8, {330, 150});
        QTest::newRow("dashed traced cloud turned") << dashed << turned;
        dashed.style.linePattern = LinePattern::dashDot;
        QTest::newRow("dash-dotted traced cloud at 800 %") << dashed << view(8, {200, 262});
    }
    void reducedMarkupsLookAsDrawnWhole()
    {
        QFETCH(Markup, markup);
        QFETCH(QTransform, transform);
        QImage reduced = canvas({400, 300});
        {
            QPainter painter(&reduced);
            painter.setTransform(transform);
            MarkupRenderer::draw(painter, markup, 0);
        }
        // The whole path, stroked and filled as the renderer does but without reduction.
        const auto drawWhole = [&](QPainter& painter) {
            QPainterPath path;
            if (markup.kind == MarkupKind::cloud && markup.style.linePattern) {
                // Flattened finely, so that Qt's dashes measure the scallops as arcs (a chord
                // a thousandth of the scallop's length short would move the last dashes by
                // pixels).
                const QTransform fine = QTransform::fromScale(1e5, 1e5);
                for (const QPolygonF& polygon : markup.cloudPath().toSubpathPolygons(fine))
                    path.addPolygon(fine.inverted().map(polygon));
            } else if (markup.kind == MarkupKind::cloud) {
                path = markup.cloudPath();
            } else {
                QPolygonF polygon;
                for (const PagePoint& p : markup.points)
                    polygon.append(p.qPointF());
                path.addPolygon(polygon);
                if (markup.kind == MarkupKind::polygon)
                    path.closeSubpath();
            }
            QPen pen(markup.style.color.qColor());
            pen.setWidthF(markup.style.lineWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            PainterHelpers::applyLinePattern(pen, markup.style.linePattern, markup.style.lineWidth);
            painter.setPen(pen);
            MarkupRenderer::fillOrHatch(painter, path, markup.style, 0);
            RasterStroker::stroke(painter, path, pen);
        };
        QImage whole = canvas({400, 300});
        if (markup.style.linePattern) {
            // Qt's dashes end in caps of its own, a little unlike the outlines the renderer
            // fills: the true picture is drawn at eight times the resolution and averaged down.
            QImage fine = canvas({3200, 2400});
            QPainter painter(&fine);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(transform * QTransform::fromScale(8, 8));
            drawWhole(painter);
            painter.end();
            whole = fine.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        } else {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(transform);
            drawWhole(painter);
        }
        if (markup.kind == MarkupKind::pen) {
            // A line of points a small fraction of a pixel apart, stroked whole, piles up the
            // anti-aliased edges of its overlapping pieces into a wider line. Its true picture
            // is drawn at eight times the resolution without anti-aliasing and averaged down.
            QImage fine = canvas({3200, 2400});
            QPainter painter(&fine);
            painter.setTransform(transform * QTransform::fromScale(8, 8));
            QPolygonF polygon;
            for (const PagePoint& p : markup.points)
                polygon.append(p.qPointF());
            QPainterPath path;
            path.addPolygon(polygon);
            QPen pen(markup.style.color.qColor());
            pen.setWidthF(markup.style.lineWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(path, pen);
            painter.end();
            whole = fine.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        const int differing = differingPixels(reduced, whole);
        if (qEnvironmentVariableIsSet("POINT_REDUCTION_DUMP")) {
            reduced.save(QStringLiteral("/tmp/w62/%1-reduced.png").arg(QTest::currentDataTag()));
            whole.save(QStringLiteral("/tmp/w62/%1-whole.png").arg(QTest::currentDataTag()));
            QImage d = whole.copy();
            for (int y = 0; y < d.height(); ++y)
                for (int x = 0; x < d.width(); ++x) {
                    const QRgb p = reduced.pixel(x, y), q = whole.pixel(x, y);
                    if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))}) > 64)
                        d.setPixel(x, y, qRgb(255, 0, 255));
                }
            d.save(QStringLiteral("/tmp/w62/%1-diff.png").arg(QTest::currentDataTag()));
        }
        QVERIFY2(differing <= 40, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        // Something was drawn.
        QVERIFY(differingPixels(reduced, canvas({400, 300})) > 100);
    }

    // A line handed over in pieces near the window, each with its length along the whole
    // line, is dashed as the whole line: every dash that reaches the window, from where the
    // pattern puts it to where it ends (or the window cuts it), one run however many pieces
    // it crosses, and none beyond the window.
    void piecesAreDashedAsTheWholeLine_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("at fit") << 0.0 << view(1, {200, 150});
        QTest::newRow("zoomed in, offset") << 2.5 << view(8, {231, 150});
        QTransform turned;
        turned.translate(200, 150);
        turned.rotate(90);
        turned.scale(3, -3);
        turned.translate(-210, -150);
        QTest::newRow("turned") << 1.0 << turned;
    }
    void piecesAreDashedAsTheWholeLine()
    {
        QFETCH(double, offset);
        QFETCH(QTransform, transform);
        QImage image = canvas({400, 300});
        QPainter painter(&image);
        painter.setTransform(transform);
        QPen pen;
        pen.setWidthF(2);
        PainterHelpers::setDashLengths(pen, {4, 3});
        pen.setDashOffset(offset / 2);
        const std::optional<PointReduction::Window> w = PointReduction::window(painter, 0);
        QVERIFY(w);
        // Along y = 150 from x = -1000 on: the line's length there is x + 1000. Pieces of
        // uneven lengths, none a whole number of periods.
        VisibleDashes dashes(pen, *w);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> step(0.3, 9.0);
        for (double x = -1000; x < 1400;) {
            const double next = x + step(rng);
            dashes.line({x, 150}, {next, 150}, x + 1000, next + 1000);
            x = next;
        }
        const QPainterPath path = dashes.path();
        const QList<QPolygonF> runs = path.toSubpathPolygons();
        // The window along the line, in the line's length.
        const QRectF seen = w->rect;
        QList<std::pair<double, double>> expected;
        for (double start = -offset; start < 2400; start += 7) {
            const double from = std::max(start, seen.left() + 1000);
            const double to = std::min(start + 4, seen.right() + 1000);
            if (to > from)
                expected.append({from, to});
        }
        QVERIFY(expected.size() > 3);
        QCOMPARE(runs.size(), expected.size());
        QCOMPARE(dashes.runCount(), expected.size());
        for (qsizetype i = 0; i < runs.size(); ++i) {
            QVERIFY2(std::abs(runs[i].first().x() + 1000 - expected[i].first) < 1e-6,
                     qPrintable(QStringLiteral("dash %1 starts at %2").arg(i).arg(runs[i].first().x() + 1000)));
            QVERIFY2(std::abs(runs[i].last().x() + 1000 - expected[i].second) < 1e-6,
                     qPrintable(QStringLiteral("dash %1 ends at %2").arg(i).arg(runs[i].last().x() + 1000)));
            for (const QPointF& p : runs[i])
                QVERIFY(std::abs(p.y() - 150) < 1e-9);
        }
    }

    // Closed arrowheads of very many leaders filled as runs of neighbours: the runs' fill
    // and the union of the arrowheads stray from each other by no more than the tolerance
    // (each lies inside the other grown by it, sampled at a twentieth of a point: 2 pixels
    // for a tolerance of 0.1), however the heads lie and turn; heads a hair apart along an
    // arc are filled as far fewer polygons than there are arrowheads.
    void arrowheadRunsStayWithinTheTolerance_data()
    {
        QTest::addColumn<QList<QPointF>>("heads");
        QTest::addColumn<QList<QPointF>>("directions");
        QTest::addColumn<LineEndingShape>("shape");
        QTest::addColumn<int>("atMost"); // polygons; -1: not counted
        const auto outward = [](const QList<QPointF>& heads, QPointF from) {
            QList<QPointF> directions;
            for (const QPointF& h : heads)
                directions.append((h - from) / std::hypot(h.x() - from.x(), h.y() - from.y()));
            return directions;
        };
        // Heads round an elbow at two reaches taking turns, pointing away from it: close
        // round it (turning quickly), and far (a short stretch of a wide arc).
        QList<QPointF> ring, arc;
        for (int i = 0; i < 4000; ++i) {
            const double a = 2 * std::numbers::pi * i / 4000;
            const double r = i % 2 ? 13 : 15;
            ring.append({20 + r * std::cos(a), 20 + r * std::sin(a)});
        }
        for (int i = 0; i < 800; ++i) {
            const double a = std::numbers::pi / 2 + 0.03 * (i / 800.0 - 0.5);
            const double r = i % 2 ? 697 : 700;
            arc.append({20 + r * std::cos(a), r * std::sin(a) - 680});
        }
        const QPointF far(20, -680);
        QTest::newRow("round an elbow") << ring << outward(ring, {20, 20.5}) << LineEndingShape::closedArrow << -1;
        QTest::newRow("round an elbow, reversed")
            << ring << outward(ring, {20, 20.5}) << LineEndingShape::reverseClosedArrow << -1;
        QTest::newRow("a wide arc") << arc << outward(arc, far) << LineEndingShape::closedArrow << 80;
        QTest::newRow("a wide arc, reversed") << arc << outward(arc, far) << LineEndingShape::reverseClosedArrow << 80;
        QList<QPointF> twice;
        for (const QPointF& h : arc)
            twice << h << h;
        QTest::newRow("a wide arc, each twice") << twice << outward(twice, far) << LineEndingShape::closedArrow << 80;
        // Heads round a small circle, all pointing one way; a wide arc with strays among its
        // heads (arrowheads of their own, turned as the runs are).
        QList<QPointF> circle;
        for (int i = 0; i < 2000; ++i) {
            const double a = 2 * std::numbers::pi * i / 2000;
            circle.append({20 + 3 * std::cos(a), 20 + 3 * std::sin(a)});
        }
        QTest::newRow("a circle, one way")
            << circle << QList<QPointF>(circle.size(), QPointF(1, 0)) << LineEndingShape::closedArrow << -1;
        QList<QPointF> strays = arc, straysDirections = outward(arc, far);
        for (int i = 0; i < 40; ++i) {
            strays.insert(20 * i, arc[20 * i] + QPointF(0.5, -2));
            straysDirections.insert(20 * i, {std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2});
        }
        QTest::newRow("a wide arc with strays, reversed")
            << strays << straysDirections << LineEndingShape::reverseClosedArrow << -1;
        // A row turning slowly, then quickly.
        QList<QPointF> row, rowDirections;
        for (int i = 0; i < 2000; ++i) {
            row.append({5 + 0.015 * i, 20});
            const double a = std::numbers::pi / 2 + (i < 1000 ? 0.0002 : 0.003) * i;
            rowDirections.append({std::cos(a), std::sin(a)});
        }
        QTest::newRow("a row turning") << row << rowDirections << LineEndingShape::closedArrow << -1;
        // Heads zigzagging across a line, and at random.
        QList<QPointF> zigzag;
        for (int i = 0; i < 2000; ++i)
            zigzag.append({5 + 0.015 * i, 20 + (i % 40 < 20 ? 0.02 * (i % 20) : 0.4 - 0.02 * (i % 20))});
        QTest::newRow("a zigzag") << zigzag << QList<QPointF>(zigzag.size(), QPointF(0, 1))
                                  << LineEndingShape::closedArrow << -1;
        std::mt19937 rng(62);
        std::uniform_real_distribution<double> place(15, 25), turn(0, 2 * std::numbers::pi);
        QList<QPointF> scattered, scatteredDirections;
        for (int i = 0; i < 2000; ++i) {
            scattered.append({place(rng), place(rng)});
            const double a = turn(rng);
            scatteredDirections.append({std::cos(a), std::sin(a)});
        }
        QTest::newRow("at random") << scattered << scatteredDirections << LineEndingShape::closedArrow << -1;
    }
    void arrowheadRunsStayWithinTheTolerance()
    {
        QFETCH(QList<QPointF>, heads);
        QFETCH(QList<QPointF>, directions);
        QFETCH(LineEndingShape, shape);
        QFETCH(int, atMost);
        const LineEnding ending{shape, 9};
        const double tolerance = 0.1;
        ArrowheadRuns runs(ending, tolerance);
        QPainterPath each, strokes;
        for (qsizetype i = 0; i < heads.size(); ++i) {
            runs.add(heads[i], directions[i]);
            MarkupRenderer::addEnding(each, strokes, ending, heads[i], directions[i]);
        }
        QPainterPath filled = runs.path();
        QVERIFY(strokes.isEmpty());
        QVERIFY(runs.path().isEmpty());
        if (atMost >= 0)
            QVERIFY2(filled.toSubpathPolygons().size() <= atMost,
                     qPrintable(QStringLiteral("%1 polygons").arg(filled.toSubpathPolygons().size())));
        each.setFillRule(Qt::WindingFill);
        filled.setFillRule(Qt::WindingFill);

        // Sampled without smoothing at 20 pixels a point; a path grown by the tolerance (and
        // half a pixel for the sampling) is the path stroked round as wide.
        constexpr double scale = 20;
        const auto sampled = [&](const QPainterPath& path, double grow) {
            QImage image(880, 880, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(scale, scale);
            painter.fillPath(path, Qt::black);
            if (grow > 0)
                painter.strokePath(path, QPen(Qt::black, 2 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            return image;
        };
        const double grow = tolerance + 0.5 / scale;
        const QImage runsImage = sampled(filled, 0), eachImage = sampled(each, 0);
        const QImage runsGrown = sampled(filled, grow), eachGrown = sampled(each, grow);
        int beyondUnion = 0, leftOut = 0, ink = 0;
        for (int y = 0; y < runsImage.height(); ++y) {
            for (int x = 0; x < runsImage.width(); ++x) {
                const bool inRuns = qRed(runsImage.pixel(x, y)) < 128, inEach = qRed(eachImage.pixel(x, y)) < 128;
                ink += inEach;
                beyondUnion += inRuns && qRed(eachGrown.pixel(x, y)) >= 128;
                leftOut += inEach && qRed(runsGrown.pixel(x, y)) >= 128;
            }
        }
        QVERIFY(ink > 1000);
        QCOMPARE(beyondUnion, 0);
        QCOMPARE(leftOut, 0);
    }

    // A callout of very many leaders, drawn for what shows (cut to the window, leaders and
    // endings within the tolerance of one drawn left out), looks as its leaders drawn one by
    // one, and leaders stored again, or a hair aside, change nothing: at fit, zoomed in and
    // turned. Leaders of one elbow packed closer than the pen is wide (a dense fan, heads at two
    // reaches taking turns) look as drawn one by one too: the fans they are drawn as neither
    // leave ink out nor spread beyond it. Enough leaders to be indexed look so drawn in bands
    // too (a band walks only the leaders that may reach it), and after an edit of a callout
    // drawn before (an edit gets an index of its own).
    void manyLeadersLookAsDrawnOneByOne_data()
    {
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("oneElbow");
        QTest::addColumn<bool>("inBands");
        QTest::addColumn<bool>("edited");
        QTransform turned;
        turned.translate(200, 150);
        turned.rotate(90);
        turned.scale(3, -3);
        turned.translate(-250, -120);
        for (const bool fan : {false, true}) {
            const int count = fan ? 3000 : 240;
            const char* kind = fan ? "dense fan, " : "";
            QTest::addRow("%sat fit", kind) << view(1, {200, 150}) << count << fan << false << false;
            QTest::addRow("%sat 800 %%", kind) << view(8, {300, 150}) << count << fan << false << false;
            QTest::addRow("%sturned", kind) << turned << count << fan << false << false;
        }
        // Enough leaders to be indexed, drawn in bands as the tiles draw them (each band walks
        // the leaders that may reach it), and edited after a drawing indexed them.
        for (const bool fan : {false, true}) {
            const char* kind = fan ? "dense fan" : "many elbows";
            const int count = fan ? 1500 : 600; // leaders stored twice: indexed
            QTest::addRow("%s, in bands, at fit", kind) << view(1, {200, 150}) << count << fan << true << false;
            QTest::addRow("%s, in bands, at 800 %%", kind) << view(8, {300, 150}) << count << fan << true << false;
            QTest::addRow("%s, in bands, turned", kind) << turned << count << fan << true << false;
            QTest::addRow("%s, edited after drawing", kind) << view(1, {200, 150}) << count << fan << true << true;
        }
    }
    void manyLeadersLookAsDrawnOneByOne()
    {
        QFETCH(QTransform, transform);
        QFETCH(int, count);
        QFETCH(bool, oneElbow);
        QFETCH(bool, inBands);
        QFETCH(bool, edited);
        const auto drawn = [&](const Markup& markup) {
            QImage image = canvas({400, 300});
            QPainter painter(&image);
            if (!inBands) {
                painter.setTransform(transform);
                MarkupRenderer::draw(painter, markup, 0);
                return image;
            }
            for (int top = 0; top < image.height(); top += 64) {
                for (int left = 0; left < image.width(); left += 128) {
                    painter.resetTransform();
                    painter.setClipRect(QRect(left, top, 128, 64));
                    painter.setTransform(transform);
                    MarkupRenderer::draw(painter, markup, 0);
                }
            }
            return image;
        };
        Markup callout;
        callout.kind = MarkupKind::callout;
        callout.style.lineWidth = 1.2;
        callout.points = {{185, 140}, {215, 160}};
        Markup unique = callout;
        // Leaders fanning out, each stored twice: as it is and with its head a thousandth of
        // a point aside. The repeated callout stores them all again.
        for (int i = 0; i < count; ++i) {
            const double a = 2 * std::numbers::pi * i / count;
            const double reach = oneElbow && i % 2 ? 0.85 : 1.0;
            const PagePoint head{200 + reach * 130 * std::cos(a), 150 + reach * 110 * std::sin(a)};
            const PagePoint elbow =
                oneElbow ? PagePoint{200, 175} : PagePoint{200 + 45 * std::cos(a), 150 + 30 * std::sin(a)};
            unique.points.append(head);
            unique.points.append(elbow);
            for (const PagePoint& h : {head, PagePoint{head.x + 0.001, head.y}}) {
                callout.points.append(h);
                callout.points.append(elbow);
            }
        }
        if (edited) {
            // Drawn (and so indexed) first; then the first third of its leaders point elsewhere.
            drawn(callout);
            for (qsizetype i = 2; i < callout.points.size() / 3; i += 2)
                callout.points[i] = {callout.points[i].x / 2, callout.points[i].y + 60};
            for (qsizetype i = 2; i < unique.points.size() / 3; i += 2)
                unique.points[i] = {unique.points[i].x / 2, unique.points[i].y + 60};
        }
        Markup repeated = callout;
        repeated.points.append(callout.points.mid(2));
        const QImage many = drawn(callout);
        if (qEnvironmentVariableIsSet("POINT_REDUCTION_DUMP")) {
            many.save(QStringLiteral("/tmp/w62/leaders %1-many.png").arg(QTest::currentDataTag()));
            drawn(repeated).save(QStringLiteral("/tmp/w62/leaders %1-repeated.png").arg(QTest::currentDataTag()));
        }
        QVERIFY2(differingPixels(drawn(repeated), many) == 0, "the repeated leaders change the picture");

        // The same leaders as callouts of few leaders each, which draw them one by one, at
        // eight times the resolution and averaged down (their anti-aliased edges would pile
        // up where they overlap). The edges of the averaged picture are softer: a pixel in
        // a hundred of the ink may differ, while a leader or an ending left out would differ
        // by many more.
        QImage fine = canvas({3200, 2400});
        {
            QPainter painter(&fine);
            painter.setTransform(transform * QTransform::fromScale(8, 8));
            for (qsizetype from = 2; from < unique.points.size(); from += 2 * 40) {
                Markup few = unique;
                few.points = unique.points.mid(0, 2) + unique.points.mid(from, 2 * 40);
                MarkupRenderer::draw(painter, few, 0);
            }
        }
        const QImage whole = fine.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int ink = differingPixels(many, canvas({400, 300}));
        QVERIFY(ink > 1000);
        const int differing = differingPixels(many, whole);
        QVERIFY2(differing <= ink / 100, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(ink)));
    }
};

QTEST_MAIN(TestPointReduction)
#include "TestPointReduction.moc"
