#include "PageSpace.h"

namespace {

int normalized(int rotation)
{
    return ((rotation % 360) + 360) % 360;
}

} // namespace

QSizeF PageSpace::exportedSize(int rotation, const QRectF& box)
{
    const QRectF b = box.normalized();
    if (normalized(rotation) % 180 != 0)
        return {b.height(), b.width()};
    return b.size();
}

QTransform PageSpace::rawToExportTransform(int rotation, const QRectF& box)
{
    const QRectF b = box.normalized();
    const double minX = b.left(), maxX = b.right();
    const double minY = b.top(), maxY = b.bottom(); // y upwards: top() is the smallest y
    // QTransform(m11, m12, m21, m22, dx, dy) maps (x, y) to (m11·x + m21·y + dx, m12·x + m22·y + dy).
    switch (normalized(rotation)) {
    case 0:
        return QTransform(1, 0, 0, 1, -minX, -minY);
    case 90:
        return QTransform(0, -1, 1, 0, -minY, maxX);
    case 180:
        return QTransform(-1, 0, 0, -1, maxX, maxY);
    case 270:
        return QTransform(0, 1, -1, 0, maxY, -minX);
    default:
        return {};
    }
}

QTransform PageSpace::rawToDisplayTransform(int rotation, const QRectF& box)
{
    if (normalized(rotation) == 0)
        return {};
    return rawToExportTransform(rotation, box);
}
