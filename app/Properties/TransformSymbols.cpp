/*
 * Draws the transform symbols as vector paths in a 24 × 24 box. shape() is the single table from a
 * symbol name to its stroked and filled paths, and it returns false for any name it does not know.
 * has() uses it only to test a name, paint() scales the paths onto a painter, and icon() renders
 * normal and dimmed pixmaps at 1× and 2× into a QIcon.
 */
#include "TransformSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace {

// An arrow head at tip pointing along (dx, dy).
void head(QPainterPath& path, QPointF tip, QPointF along)
{
    // along need not be unit length, e.g. {-0.6, 1}; it is normalised here, and the barbs take
    // their length from u and n alone.
    const double length = std::hypot(along.x(), along.y());
    const QPointF u = along / length;
    const QPointF n(-u.y(), u.x());
    // For tip (12, 3) pointing along (0, -1): u = (0, -1), n = (1, 0), so the barbs end at (14.6,
    // 6.2) and (9.4, 6.2), 3.2 behind the tip and 2.6 to each side.
    path.moveTo(tip - 3.2 * u + 2.6 * n);
    path.lineTo(tip);
    path.lineTo(tip - 3.2 * u - 2.6 * n);
}

// The strokes of a symbol in a 24 × 24 box, and the parts that are filled.
bool shape(const QString& name, QPainterPath& stroke, QPainterPath& fill)
{
    if (name == QLatin1String("arrow.up.and.down.and.arrow.left.and.right")) {
        stroke.moveTo(12, 3);
        stroke.lineTo(12, 21);
        stroke.moveTo(3, 12);
        stroke.lineTo(21, 12);
        head(stroke, {12, 3}, {0, -1});
        head(stroke, {12, 21}, {0, 1});
        head(stroke, {3, 12}, {-1, 0});
        head(stroke, {21, 12}, {1, 0});
    } else if (name == QLatin1String("plus.square.on.square")) {
        stroke.addRoundedRect(QRectF(8, 8, 12, 12), 2, 2);
        stroke.moveTo(16, 5);
        stroke.lineTo(16, 4);
        stroke.lineTo(4, 4);
        stroke.lineTo(4, 16);
        stroke.lineTo(5, 16);
        stroke.moveTo(14, 11);
        stroke.lineTo(14, 17);
        stroke.moveTo(11, 14);
        stroke.lineTo(17, 14);
    } else if (name == QLatin1String("angle")) {
        stroke.moveTo(20, 19);
        stroke.lineTo(4, 19);
        stroke.lineTo(15, 5);
        stroke.moveTo(11, 19);
        stroke.arcTo(QRectF(-3, 12, 14, 14), 0, 52);
    } else if (name == QLatin1String("arrow.up.left.and.arrow.down.right")) {
        stroke.moveTo(5, 5);
        stroke.lineTo(19, 19);
        head(stroke, {5, 5}, {-1, -1});
        head(stroke, {19, 19}, {1, 1});
    } else if (name == QLatin1String("rotate.left") || name == QLatin1String("rotate.right")) {
        const bool left = name == QLatin1String("rotate.left");
        stroke.addRoundedRect(QRectF(7, 11, 12, 9), 1.5, 1.5);
        QPainterPath arc;
        // The right turn mirrors the left one by swapping the x values of the arc's start, control
        // and end points.
        arc.moveTo(left ? 16 : 8, 8);
        arc.cubicTo(left ? 14 : 10, 4.5, left ? 8 : 16, 4.5, left ? 6 : 18, 8);
        stroke.addPath(arc);
        head(stroke, {left ? 6.0 : 18.0, 8}, {left ? -0.6 : 0.6, 1});
        // The whole right-turn stroke, box and arrow, is moved 2 units left.
        if (!left)
            stroke.translate(-2, 0);
    } else if (name == QLatin1String("arrow.left.and.right.righttriangle.left.righttriangle.right") ||
               name == QLatin1String("arrow.up.and.down.righttriangle.up.righttriangle.down")) {
        fill.moveTo(10.5, 7);
        fill.lineTo(10.5, 18);
        fill.lineTo(3, 18);
        fill.closeSubpath();
        stroke.moveTo(13.5, 7);
        stroke.lineTo(13.5, 18);
        stroke.lineTo(21, 18);
        stroke.closeSubpath();
        stroke.moveTo(8, 3.5);
        stroke.lineTo(16, 3.5);
        head(stroke, {8, 3.5}, {-1, 0});
        head(stroke, {16, 3.5}, {1, 0});
        // Flipping vertically is the same picture mirrored across the diagonal.
        if (name.startsWith(QLatin1String("arrow.up"))) {
            // This matrix swaps x and y; for example (10.5, 7) maps to (7, 10.5), turning the
            // side-by-side triangles into stacked ones.
            const QTransform diagonal(0, 1, 1, 0, 0, 0);
            fill = diagonal.map(fill);
            stroke = diagonal.map(stroke);
        }
    } else if (name == QLatin1String("square.3.layers.3d.top.filled") ||
               name == QLatin1String("square.3.layers.3d.bottom.filled")) {
        const bool top = name == QLatin1String("square.3.layers.3d.top.filled");
        // Each diamond is 8 tall and they start 5 apart, at y 3, 8 and 13, so neighbouring layers
        // overlap.
        const auto layer = [](double y) {
            QPainterPath diamond;
            diamond.moveTo(12, y);
            diamond.lineTo(20, y + 4);
            diamond.lineTo(12, y + 8);
            diamond.lineTo(4, y + 4);
            diamond.closeSubpath();
            return diamond;
        };
        for (double y : {3.0, 8.0, 13.0}) {
            // Bring to front fills the top layer and send to back fills the bottom one; the other
            // two layers are only outlined.
            if ((top && y == 3.0) || (!top && y == 13.0))
                fill.addPath(layer(y));
            else
                stroke.addPath(layer(y));
        }
    } else {
        // An unknown name leaves both paths empty and reports false, so paint() draws nothing for
        // it.
        return false;
    }
    return true;
}

} // namespace

bool TransformSymbols::has(const QString& name)
{
    QPainterPath stroke, fill;
    return shape(name, stroke, fill);
}

void TransformSymbols::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& ink)
{
    QPainterPath stroke, fill;
    if (!shape(name, stroke, fill))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // The scale maps the 24-unit box onto the given box, so the 1.6 pen width scales with it too.
    painter.scale(box.width() / 24, box.height() / 24);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    // The filled parts are drawn with the same pen as well, so they get the same rounded outline
    // as the strokes.
    painter.setBrush(ink);
    painter.drawPath(fill);
    // save() and restore() hand the painter back with its transform, pen and brush as the caller
    // left them.
    painter.restore();
}

QIcon TransformSymbols::icon(const QString& name, int size, const QColor& ink)
{
    QIcon icon;
    // Drawing at device pixel ratios 1 and 2 gives a sharp icon on standard and high-density
    // screens; size 14 gives 14 × 14 and 28 × 28 pixel maps, both 14 logical units wide.
    for (const double scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, name, QRectF(0, 0, size, size), ink);
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal);
        QPixmap dim(pixmap.size());
        dim.setDevicePixelRatio(scale);
        dim.fill(Qt::transparent);
        QPainter dimmer(&dim);
        // The disabled state is the same picture at 35% opacity, which is how the restack buttons
        // look when refresh() disables them.
        dimmer.setOpacity(0.35);
        dimmer.drawPixmap(0, 0, pixmap);
        dimmer.end();
        icon.addPixmap(dim, QIcon::Disabled);
    }
    return icon;
}
