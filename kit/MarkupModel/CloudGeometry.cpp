#include "CloudGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

double reducedAngle(double radians)
{
    double r = std::fmod(radians, twoPi);
    if (r < 0)
        r += twoPi;
    return r;
}

PagePoint onCircle(const PagePoint& centre, double radius, double angle)
{
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A circular arc from angle start to angle end about centre, in page space (y upwards),
// turning clockwise (decreasing angle) or counter-clockwise, joined to the current point by a
// straight line when they differ. Built from cubic pieces of at most a quarter turn whose ends
// lie exactly on the circle (QPainterPath::arcTo places its ends only approximately, which
// would leave slivers of line between scallops).
void addArc(QPainterPath& path, const PagePoint& centre, double radius, double start, double end, bool clockwise)
{
    const double ccwSweep = reducedAngle(end - start);
    const double sweep = clockwise ? ccwSweep - twoPi : ccwSweep;
    // Rounding aside, the previous scallop ends where this one starts.
    const PagePoint from = onCircle(centre, radius, start);
    const QPointF current = path.currentPosition();
    if (std::hypot(current.x() - from.x, current.y() - from.y) > 1e-9 * std::max(1.0, radius))
        path.lineTo(from.qPointF());
    if (sweep == 0)
        return;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    const double handle = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int k = 0; k < pieces; ++k) {
        const double a0 = start + step * k;
        const double a1 = k + 1 == pieces ? start + sweep : a0 + step;
        const PagePoint p0 = onCircle(centre, radius, a0);
        const PagePoint p3 = onCircle(centre, radius, a1);
        const QPointF c1(p0.x - handle * std::sin(a0), p0.y + handle * std::cos(a0));
        const QPointF c2(p3.x + handle * std::sin(a1), p3.y - handle * std::cos(a1));
        path.cubicTo(c1, c2, p3.qPointF());
    }
}

} // namespace

qint64 CloudGeometry::scallopCount(double edgeLength, double arc)
{
    const double a = arc <= 1 ? 1 : arc;
    const double ratio = edgeLength / a;
    if (!std::isfinite(ratio))
        return 1;
    const double n = std::round(ratio); // halves away from zero
    if (n < 1)
        return 1;
    if (n > static_cast<double>(maxScallopsPerEdge))
        return maxScallopsPerEdge;
    return static_cast<qint64>(n);
}

QPainterPath CloudGeometry::path(const QList<PagePoint>& vertices, double arc)
{
    QPainterPath path;
    const qsizetype n = vertices.size();
    if (n < 2)
        return path;

    // Twice the signed area; y upwards, so a positive sum runs counter-clockwise.
    bool clockwise = false;
    if (n > 2) {
        double sum = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const PagePoint& a = vertices.at(i);
            const PagePoint& b = vertices.at((i + 1) % n);
            sum += a.x * b.y - b.x * a.y;
        }
        clockwise = sum < 0;
    }

    path.moveTo(vertices.first().qPointF());
    for (qsizetype i = 0; i < n; ++i) {
        const PagePoint& v = vertices.at(i);
        const PagePoint& w = vertices.at((i + 1) % n);
        const double dx = w.x - v.x;
        const double dy = w.y - v.y;
        const double length = std::hypot(dx, dy);
        if (!(length > 0.001) || !std::isfinite(length))
            continue;
        // Outwards: right of the direction of travel on a counter-clockwise outline.
        const double nx = (clockwise ? -dy : dy) / length;
        const double ny = (clockwise ? dx : -dx) / length;
        const qint64 count = scallopCount(length, arc);
        for (qint64 j = 0; j < count; ++j) {
            const double f0 = static_cast<double>(j) / count;
            const double f1 = static_cast<double>(j + 1) / count;
            const PagePoint a{v.x + dx * f0, v.y + dy * f0};
            const PagePoint e{v.x + dx * f1, v.y + dy * f1};
            const double chord = a.distance(e);
            if (!(chord > 0.001))
                continue;
            const double h = bulgeRatio * chord;
            const double radius = (chord * chord / 4 + h * h) / (2 * h);
            const PagePoint m{(a.x + e.x) / 2, (a.y + e.y) / 2};
            const PagePoint apex{m.x + nx * h, m.y + ny * h};
            const PagePoint centre{m.x + nx * (h - radius), m.y + ny * (h - radius)};
            const double start = std::atan2(a.y - centre.y, a.x - centre.x);
            const double end = std::atan2(e.y - centre.y, e.x - centre.x);
            const double top = std::atan2(apex.y - centre.y, apex.x - centre.x);
            // Turn the way that passes the apex before the end.
            const bool arcClockwise = reducedAngle(end - start) < reducedAngle(top - start);
            addArc(path, centre, radius, start, end, arcClockwise);
        }
    }
    path.closeSubpath();
    return path;
}
