// The raster stroker's outlines against Qt's own stroke of the same path: the same pixels up
// to anti-aliasing at the edges, whatever the path's turns and lengths, at the scales and
// turns the canvas draws at; and the pens and targets it leaves to Qt drawn exactly as Qt
// draws them.

#include "Rendering/RasterStroker.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Draw = std::function<void(QPainter&, const QPainterPath&, const QPen&)>;

QImage draw(const QPainterPath& path, const QPen& pen, const QTransform& transform, double opacity, const Draw& how,
            double pixelRatio = 1)
{
    QImage image(int(400 * pixelRatio), int(300 * pixelRatio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(transform);
    painter.setOpacity(opacity);
    how(painter, path, pen);
    painter.end();
    return image;
}

void qtStroke(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    painter.strokePath(path, pen);
}

// The path with every curve cut into 32 straight pieces, finer than a tenth of a pixel
// asks here: Qt's stroke of straight pieces is exact, where its offset curves stray.
QPainterPath straightened(const QPainterPath& path)
{
    QPainterPath result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            result.moveTo(e);
        } else if (e.isLineTo()) {
            result.lineTo(e);
        } else if (e.isCurveTo()) {
            const QPointF p0 = result.currentPosition();
            const QPointF p1 = e;
            const QPointF p2 = path.elementAt(i + 1);
            const QPointF p3 = path.elementAt(i + 2);
            for (int k = 1; k <= 32; ++k) {
                const double t = k / 32.0;
                const double s = 1 - t;
                result.lineTo(s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3);
            }
            i += 2;
        }
    }
    return result;
}

void qtStrokeStraightened(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    painter.strokePath(straightened(path), pen);
}

void ourStroke(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    RasterStroker::stroke(painter, path, pen);
}

struct Comparison
{
    int inked = 0;     // pixels either image marks
    int differing = 0; // pixels apart by more than an edge's anti-aliasing can make them
    int worst = 0;     // the largest difference of a pixel
};

Comparison compare(const QImage& a, const QImage& b)
{
    Comparison c;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x]))});
            if (p[x] != 0xffffffff || q[x] != 0xffffffff)
                ++c.inked;
            if (d > 80)
                ++c.differing;
            c.worst = std::max(c.worst, d);
        }
    }
    return c;
}

QPen roundPen(double width, QColor color = QColor(20, 40, 160))
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPainterPath zigzag()
{
    QPainterPath path;
    path.moveTo(20, 20);
    for (int i = 1; i < 12; ++i)
        path.lineTo(20 + 12 * i, i % 2 ? 60 : 24);
    return path;
}

// A freehand stroke of points a pixel apart, much shorter than the pen is wide.
QPainterPath dense()
{
    QPainterPath path;
    path.moveTo(30, 60);
    for (int i = 1; i < 120; ++i)
        path.lineTo(30 + i, 60 + 18 * std::sin(i / 9.0));
    return path;
}

QPainterPath rectangle()
{
    QPainterPath path;
    path.addRect(30, 25, 110, 60);
    return path;
}

QPainterPath ellipse()
{
    QPainterPath path;
    path.addEllipse(QPointF(90, 60), 60, 35);
    return path;
}

// A ring smaller than the pen is wide: the stroke is a solid disc.
QPainterPath smallRing()
{
    QPainterPath path;
    path.addEllipse(QPointF(60, 50), 3, 3);
    return path;
}

// Scallops as a revision cloud draws them, plus a second, open subpath.
QPainterPath scallops()
{
    QPainterPath path;
    path.moveTo(30, 70);
    for (int i = 0; i < 6; ++i)
        path.arcTo(QRectF(30 + 20 * i, 60, 20, 20), 180, -180);
    path.moveTo(30, 20);
    path.lineTo(150, 30);
    return path;
}

// A coil of many points wound a few times, the pen a third of the gap between its turns: a
// long wide stroke, outlined piece by piece.
QPainterPath coil()
{
    QPainterPath path;
    path.moveTo(100, 60);
    for (int i = 1; i < 600; ++i) {
        const double a = 2 * std::numbers::pi * 4 * i / 600.0;
        const double r = 8 + 48 * i / 600.0;
        path.lineTo(100 + r * std::cos(a), 60 + r * std::sin(a));
    }
    return path;
}

// Straight back on itself, then a turn of a hair.
QPainterPath hairpin()
{
    QPainterPath path;
    path.moveTo(30, 40);
    path.lineTo(130, 40);
    path.lineTo(60, 40);
    path.lineTo(60, 40.01);
    path.lineTo(140, 80);
    return path;
}

} // namespace

class TestRasterStroker : public QObject
{
    Q_OBJECT

private slots:
    void matchesQtStroke_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<double>("width");
        QTest::addColumn<QTransform>("transform");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("pixelRatio");
        const QTransform fitted = QTransform::fromScale(0.594, 0.594);
        const QTransform doubled = QTransform::fromScale(2, 2);
        const QTransform turned = QTransform().translate(120, -10).rotate(30).scale(1.5, 1.5);
        const QTransform mirrored = QTransform(1.5, 0, 0, -1.5, 10, 260);
        const struct
        {
            const char* name;
            QPainterPath path;
            double width;
        } shapes[] = {
            {"zigzag", zigzag(), 6},
            {"dense", dense(), 14},
            {"rectangle", rectangle(), 4},
            {"ellipse", ellipse(), 5},
            {"small ring", smallRing(), 16},
            {"scallops", scallops(), 3},
            {"hairpin", hairpin(), 9},
            {"coil", coil(), 4},
            {"coil under a vast pen", coil(), 150},
        };
        const struct
        {
            const char* name;
            QTransform transform;
        } views[] = {{"fitted", fitted}, {"doubled", doubled}, {"turned", turned}, {"mirrored", mirrored}};
        for (const auto& shape : shapes)
            for (const auto& view : views)
                QTest::addRow("%s %s", shape.name, view.name)
                    << shape.path << shape.width << view.transform << 1.0 << 1.0;
        QTest::addRow("dense translucent") << dense() << 14.0 << doubled << 0.4 << 1.0;
        QTest::addRow("scallops translucent") << scallops() << 3.0 << turned << 0.4 << 1.0;
        // An image of two pixels a point, as the tool library's cards are drawn.
        QTest::addRow("ellipse high density") << ellipse() << 2.0 << fitted << 1.0 << 2.0;
        QTest::addRow("zigzag high density") << zigzag() << 1.2 << turned << 1.0 << 2.0;
    }

    // Only edge pixels differ, by what anti-aliasing of two outlines a tenth of a pixel apart
    // makes (and a few more at the cusps of scallops, where Qt's joins of short pieces square
    // off the round): no gap, hole, spike or double blend anywhere.
    void matchesQtStroke()
    {
        QFETCH(QPainterPath, path);
        QFETCH(double, width);
        QFETCH(QTransform, transform);
        QFETCH(double, opacity);
        QFETCH(double, pixelRatio);
        const QPen pen = roundPen(width);
        const QImage theirs = draw(path, pen, transform, opacity, qtStrokeStraightened, pixelRatio);
        const QImage ours = draw(path, pen, transform, opacity, ourStroke, pixelRatio);
        const Comparison c = compare(theirs, ours);
        QVERIFY(c.inked > 100);
        QVERIFY2(c.differing * 100 <= c.inked && c.worst <= 160,
                 qPrintable(
                     QStringLiteral("%1 of %2 pixels differ, worst by %3").arg(c.differing).arg(c.inked).arg(c.worst)));
    }

    // Pens, transforms and paths it cannot outline are Qt's own drawing, pixel for pixel.
    void leavesTheRestToQt_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QPen>("pen");
        QTest::addColumn<QTransform>("transform");
        QPen dashed = roundPen(4);
        dashed.setStyle(Qt::DashLine);
        QPen flat = roundPen(4);
        flat.setCapStyle(Qt::FlatCap);
        QPen mitred = roundPen(4);
        mitred.setJoinStyle(Qt::MiterJoin);
        QPen cosmetic = roundPen(4);
        cosmetic.setCosmetic(true);
        QPainterPath dot;
        dot.moveTo(50, 50);
        dot.lineTo(50, 50);
        QPainterPath lonePoint = zigzag();
        lonePoint.moveTo(100, 100);
        QTest::addRow("dashed") << zigzag() << dashed << QTransform();
        QTest::addRow("flat caps") << zigzag() << flat << QTransform();
        QTest::addRow("mitred joins") << zigzag() << mitred << QTransform();
        QTest::addRow("cosmetic") << zigzag() << cosmetic << QTransform::fromScale(2, 2);
        QTest::addRow("hairline") << zigzag() << roundPen(1.5) << QTransform::fromScale(0.5, 0.5);
        QTest::addRow("stretched") << ellipse() << roundPen(4) << QTransform::fromScale(2, 1);
        QTest::addRow("sheared") << ellipse() << roundPen(4) << QTransform().shear(0.3, 0);
        QTest::addRow("dot") << dot << roundPen(8) << QTransform();
        QTest::addRow("lone point") << lonePoint << roundPen(8) << QTransform();
    }

    void leavesTheRestToQt()
    {
        QFETCH(QPainterPath, path);
        QFETCH(QPen, pen);
        QFETCH(QTransform, transform);
        QCOMPARE(draw(path, pen, transform, 1, ourStroke), draw(path, pen, transform, 1, qtStroke));
    }

    // Points that are not finite are no outline: Qt decides what they draw.
    void notFiniteIsNoOutline()
    {
        QPainterPath path;
        path.moveTo(0, 0);
        path.lineTo(qInf(), 10);
        QVERIFY(RasterStroker::outline(path, 3).isEmpty());
        QVERIFY(!RasterStroker::outline(zigzag(), 3).isEmpty());
    }
};

QTEST_MAIN(TestRasterStroker)
#include "TestRasterStroker.moc"
