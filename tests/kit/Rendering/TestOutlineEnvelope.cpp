// Outlines whose turns crowd closer than a pixel drawn as their envelope: the band handed
// back holds exactly what the crowded teeth sweep and lies within the gap of them, the line's
// region changes only inside it, and a cloud of crowded teeth drawn so (filled, hatched,
// plain, translucent; at fit, at 800 % and turned) looks as the whole cloud drawn at eight
// times the resolution and averaged down.

#include "MarkupModel/Markup.h"
#include "Rendering/MarkupRenderer.h"
#include "Rendering/OutlineEnvelope.h"
#include "Rendering/RasterStroker.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

Q_DECLARE_METATYPE(Markup)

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

double distanceToLine(QPointF p, const QList<QPointF>& line)
{
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line[i - 1], line[i]));
    return best;
}

QPainterPath closedPath(const QList<QPointF>& points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

// count teeth round (100, 100) from radius outer to inner and back, over turns of a turn.
QList<QPointF> teeth(int count, double inner, double outer, double turns)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double a = turns * 2 * std::numbers::pi * i / count;
        const double r = i % 2 ? inner : outer;
        points.append({100 + r * std::cos(a), 100 + r * std::sin(a)});
    }
    return points;
}

// A star of count vertices round the canvas's centre, a tooth from inner to outer each.
QList<PagePoint> star(int count, double inner, double outer)
{
    QList<PagePoint> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const double r = i % 2 ? inner : outer;
        points.append({200 + r * std::cos(a), 150 + r * std::sin(a)});
    }
    return points;
}

QImage canvas(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

int channelDifference(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

// Pixels whose channels differ by more than limit (of 255).
int differingPixels(const QImage& a, const QImage& b, int limit)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += channelDifference(a.pixel(x, y), b.pixel(x, y)) > limit ? 1 : 0;
    return count;
}

QTransform view(double scale, QPointF centre, int turn = 0)
{
    QTransform t;
    t.translate(200, 150);
    t.rotate(turn);
    t.scale(scale, -scale);
    t.translate(-centre.x(), -centre.y());
    return t;
}

} // namespace

class TestOutlineEnvelope : public QObject
{
    Q_OBJECT

private slots:
    // Teeth crowded closer than the gap become one band, which holds every point the
    // triangles of the teeth hold and nothing farther than half the gap from them, while the
    // region inside the collapsed line differs from the one inside the teeth only within the
    // band. Teeth farther apart, and a smooth curve of points as close, are kept.
    void crowdedTeethBecomeTheirBand_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("collapses");
        QTest::newRow("crowded teeth") << teeth(2000, 60, 80, 0.05) << 0.2 << true;
        QTest::newRow("crowded teeth, an odd count") << teeth(2001, 60, 80, 0.05) << 0.2 << true;
        QTest::newRow("crowded teeth round a whole turn") << teeth(4000, 30, 40, 1) << 0.2 << true;
        QTest::newRow("teeth farther apart than the gap") << teeth(200, 60, 80, 0.05) << 0.2 << false;
        QList<QPointF> smooth;
        for (int i = 0; i < 2000; ++i) {
            const double a = 0.3 * std::numbers::pi * i / 2000;
            smooth.append({100 + 70 * std::cos(a), 100 + 70 * std::sin(a)});
        }
        QTest::newRow("smooth curve of close points") << smooth << 0.2 << false;
    }
    void crowdedTeethBecomeTheirBand()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, gap);
        QFETCH(bool, collapses);
        const OutlineEnvelope::Collapsed collapsed = OutlineEnvelope::collapsed(points, gap, 0);
        QCOMPARE(collapsed.line.first(), points.first());
        QCOMPARE(collapsed.line.last(), points.last());
        if (!collapses) {
            QCOMPARE(collapsed.line, points);
            QCOMPARE(collapsed.apart, QList<QList<QPointF>>{points});
            QVERIFY(collapsed.bands.isEmpty());
            return;
        }
        QCOMPARE(collapsed.bands.size(), 1);
        QVERIFY(collapsed.line.size() < points.size() / 2 + 2);
        QPainterPath band = closedPath(collapsed.bands.first());
        QPainterPath triangles;
        triangles.setFillRule(Qt::WindingFill);
        for (qsizetype k = 0; k + 2 < points.size(); ++k) {
            // Each the same way round, so that their union is what the winding rule fills.
            const QPointF a = points[k + 1] - points[k], b = points[k + 2] - points[k];
            const bool left = a.x() * b.y() - a.y() * b.x() > 0;
            triangles.addPolygon(QPolygonF(left ? QList<QPointF>{points[k], points[k + 1], points[k + 2]}
                                                : QList<QPointF>{points[k], points[k + 2], points[k + 1]}));
            triangles.closeSubpath();
        }
        const QPainterPath teethRegion = closedPath(points);
        const QPainterPath lineRegion = closedPath(collapsed.line);
        const QRectF box = teethRegion.boundingRect().adjusted(-1, -1, 1, 1);
        int inBand = 0;
        for (double y = box.top() + 0.137; y < box.bottom(); y += 0.71) {
            for (double x = box.left() + 0.291; x < box.right(); x += 0.71) {
                const QPointF p(x, y);
                const bool inside = band.contains(p);
                inBand += inside ? 1 : 0;
                // Sampled where the containment is clear: well inside or outside the triangles.
                QCOMPARE(inside, triangles.contains(p));
                if (inside)
                    QVERIFY(distanceToLine(p, points) <= gap / 2 + 1e-9);
                if (!inside)
                    QCOMPARE(lineRegion.contains(p), teethRegion.contains(p));
            }
        }
        QVERIFY(inBand > 100);
    }

    // A cloud of teeth crowded closer than a pixel, drawn with its outline's teeth as their
    // envelope, looks as the whole cloud (every scallop, every tooth) drawn at eight times
    // the resolution and averaged down: filled, hatched, plain, and under a translucent pen
    // (whose bands must not lay it on twice), at fit, at 800 % (where the teeth are half a
    // pixel apart, under a pen eight times as wide) and turned. Drawn one by one, the teeth
    // and their scallops pile their anti-aliased edges up into an outline a pixel too wide.
    void crowdedCloudLooksAsDrawnWhole_data()
    {
        QTest::addColumn<Markup>("markup");
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<int>("pageRotation");
        Markup plain;
        plain.kind = MarkupKind::cloud;
        plain.style.color = MarkupColor{0.8, 0.1, 0.1, 1};
        plain.style.lineWidth = 1.2;
        plain.style.cloudArc = 0.5;
        plain.points = star(6000, 54, 60);
        Markup filled = plain;
        filled.style.fill = MarkupColor{0.2, 0.7, 0.3, 1};
        Markup hatched = filled;
        // Hatch lines wider than a pixel: a hairline has no coverage to average.
        hatched.style.hatch = Hatch{HatchKind::cross, 5, 1.5};
        Markup translucent = plain;
        translucent.style.opacity = 0.5;
        const QPointF centre(200, 150);
        const QPointF onTeeth(200 + 57, 150);
        for (const auto& [name, markup] : {std::pair{"plain", plain}, std::pair{"filled", filled},
                                           std::pair{"hatched", hatched}, std::pair{"translucent", translucent}}) {
            QTest::addRow("%s at fit", name) << markup << view(1, centre) << 0;
            QTest::addRow("%s at 800 %%", name) << markup << view(8, onTeeth) << 0;
            QTest::addRow("%s turned", name) << markup << view(1, centre, 90) << 90;
        }
    }
    void crowdedCloudLooksAsDrawnWhole()
    {
        QFETCH(Markup, markup);
        QFETCH(QTransform, transform);
        QFETCH(int, pageRotation);
        const QSize size(400, 300);
        QImage drawn = canvas(size);
        {
            QPainter painter(&drawn);
            painter.setTransform(transform);
            MarkupRenderer::draw(painter, markup, pageRotation);
        }
        // The whole cloud: every scallop of every edge, filled, hatched and stroked as the
        // renderer does without reducing anything.
        constexpr int fine = 8;
        QImage whole = canvas(size * fine);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(transform * QTransform::fromScale(fine, fine));
            painter.setOpacity(markup.style.opacity);
            const QPainterPath path = markup.cloudPath();
            QPen pen(markup.style.color.qColor());
            pen.setWidthF(markup.style.lineWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            MarkupRenderer::fillOrHatch(painter, path, markup.style, pageRotation);
            RasterStroker::stroke(painter, path, pen);
        }
        const QImage reference = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int ink = differingPixels(reference, canvas(size), 32);
        const int far = differingPixels(drawn, reference, 64);
        const int near = differingPixels(drawn, reference, 32);
        if (qEnvironmentVariableIsSet("OUTLINE_ENVELOPE_DUMP")) {
            drawn.save(QStringLiteral("/tmp/envelope %1-drawn.png").arg(QTest::currentDataTag()));
            reference.save(QStringLiteral("/tmp/envelope %1-whole.png").arg(QTest::currentDataTag()));
            QImage d = reference.copy();
            for (int y = 0; y < d.height(); ++y)
                for (int x = 0; x < d.width(); ++x)
                    if (channelDifference(drawn.pixel(x, y), reference.pixel(x, y)) > 32)
                        d.setPixel(x, y,
                                   channelDifference(drawn.pixel(x, y), reference.pixel(x, y)) > 64
                                       ? qRgb(0, 0, 255)
                                       : qRgb(255, 0, 255));
            d.save(QStringLiteral("/tmp/envelope %1-diff.png").arg(QTest::currentDataTag()));
            qInfo("%d ink, %d differ by an eighth, %d by a quarter", ink, near, far);
        }
        QVERIFY(ink > 1000);
        // The edges of the averaged picture are softer: a pixel in a hundred of the ink may
        // differ by an eighth of full scale, one in five hundred by a quarter.
        QVERIFY2(near <= ink / 100,
                 qPrintable(QStringLiteral("%1 of %2 pixels differ by an eighth").arg(near).arg(ink)));
        QVERIFY2(far <= ink / 500, qPrintable(QStringLiteral("%1 of %2 pixels differ by a quarter").arg(far).arg(ink)));
    }
};

QTEST_MAIN(TestOutlineEnvelope)
#include "TestOutlineEnvelope.moc"
