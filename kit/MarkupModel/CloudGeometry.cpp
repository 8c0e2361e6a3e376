#include "CloudGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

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

namespace {

// One edge of the outline and its scallops.
struct Edge
{
    PagePoint v;
    double dx = 0, dy = 0;
    double nx = 0, ny = 0; // outwards
    qint64 count = 0;

    // Where the chord of scallop j starts (j = count: where the last ends).
    PagePoint at(qint64 j) const
    {
        const double f = static_cast<double>(j) / count;
        return {v.x + dx * f, v.y + dy * f};
    }
};

// The edge from v to w, or nothing when it is too short or not finite to draw.
std::optional<Edge> edgeOf(const PagePoint& v, const PagePoint& w, bool clockwise, double arc)
{
    const double dx = w.x - v.x;
    const double dy = w.y - v.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.001) || !std::isfinite(length))
        return std::nullopt;
    // Outwards: right of the direction of travel on a counter-clockwise outline.
    return Edge{v,
                dx,
                dy,
                (clockwise ? -dy : dy) / length,
                (clockwise ? dx : -dx) / length,
                CloudGeometry::scallopCount(length, arc)};
}

// The scallop from a to e bulging towards (nx, ny), as an arc added to path.
void addScallop(QPainterPath& path, const PagePoint& a, const PagePoint& e, double nx, double ny)
{
    const double chord = a.distance(e);
    if (!(chord > 0.001))
        return;
    const double h = CloudGeometry::bulgeRatio * chord;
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

// The scallop from a to e bulging towards (nx, ny) as addScallop() lays it out: its circle,
// the angle it starts at and its sweep (negative: clockwise).
CloudGeometry::Piece scallopPiece(const PagePoint& a, const PagePoint& e, double nx, double ny)
{
    const double chord = a.distance(e);
    const double h = CloudGeometry::bulgeRatio * chord;
    const double radius = (chord * chord / 4 + h * h) / (2 * h);
    const PagePoint m{(a.x + e.x) / 2, (a.y + e.y) / 2};
    const PagePoint apex{m.x + nx * h, m.y + ny * h};
    const PagePoint centre{m.x + nx * (h - radius), m.y + ny * (h - radius)};
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    const double end = std::atan2(e.y - centre.y, e.x - centre.x);
    const double top = std::atan2(apex.y - centre.y, apex.x - centre.x);
    const bool arcClockwise = reducedAngle(end - start) < reducedAngle(top - start);
    const double ccwSweep = reducedAngle(end - start);
    CloudGeometry::Piece piece;
    piece.from = a.qPointF();
    piece.to = e.qPointF();
    piece.isArc = true;
    piece.centre = centre.qPointF();
    piece.radius = radius;
    piece.start = start;
    piece.sweep = arcClockwise ? ccwSweep - twoPi : ccwSweep;
    return piece;
}

// The box a scallop of this chord can reach: the chord's box grown by the scallop's height
// (a scallop bulges beyond its chord's ends by less than that).
QRectF scallopReach(const PagePoint& a, const PagePoint& e)
{
    const double h = CloudGeometry::bulgeRatio * a.distance(e);
    return QRectF(QPointF(std::min(a.x, e.x), std::min(a.y, e.y)), QPointF(std::max(a.x, e.x), std::max(a.y, e.y)))
        .adjusted(-h, -h, h, h);
}

// The scallops j0 ≤ j < j1 of an edge: their range of j whose reach meets window, found by
// where the window's box lies along the edge.
std::pair<qint64, qint64> scallopsNear(const Edge& edge, const QRectF& window)
{
    const double lengthSquared = edge.dx * edge.dx + edge.dy * edge.dy;
    double tMin = std::numeric_limits<double>::infinity();
    double tMax = -tMin;
    for (const QPointF& corner : {window.topLeft(), window.topRight(), window.bottomLeft(), window.bottomRight()}) {
        const double t = ((corner.x() - edge.v.x) * edge.dx + (corner.y() - edge.v.y) * edge.dy) / lengthSquared;
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    if (!std::isfinite(tMin) || !std::isfinite(tMax))
        return {0, edge.count};
    // A scallop reaches about its height (under a chord) beyond its own span along the edge.
    const double slack = 1.0 / edge.count;
    const double from = std::floor((tMin - slack) * edge.count);
    const double to = std::ceil((tMax + slack) * edge.count);
    const qint64 j0 = static_cast<qint64>(std::clamp(from, 0.0, static_cast<double>(edge.count)));
    const qint64 j1 = static_cast<qint64>(std::clamp(to, 0.0, static_cast<double>(edge.count)));
    return {j0, std::max(j0, j1)};
}

} // namespace

QPainterPath CloudGeometry::path(const QList<PagePoint>& vertices, double arc)
{
    QPainterPath path;
    const qsizetype n = vertices.size();
    if (n < 2)
        return path;
    const bool clockwise = CloudGeometry::runsClockwise(vertices);
    path.moveTo(vertices.first().qPointF());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<Edge> edge = edgeOf(vertices.at(i), vertices.at((i + 1) % n), clockwise, arc);
        if (!edge)
            continue;
        for (qint64 j = 0; j < edge->count; ++j)
            addScallop(path, edge->at(j), edge->at(j + 1), edge->nx, edge->ny);
    }
    path.closeSubpath();
    return path;
}

QPainterPath CloudGeometry::visiblePath(const QList<PagePoint>& vertices, double arc, const QRectF& window, double flat)
{
    QPainterPath path;
    const qsizetype n = vertices.size();
    if (n < 2)
        return path;
    const bool clockwise = CloudGeometry::runsClockwise(vertices);
    qint64 arcs = 0;
    path.moveTo(vertices.first().qPointF());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<Edge> edge = edgeOf(vertices.at(i), vertices.at((i + 1) % n), clockwise, arc);
        if (!edge)
            continue;
        const auto [j0, j1] = scallopsNear(*edge, window);
        // Before j0 and from j1 on nothing reaches the window. Scallops drawn as chords run
        // straight along the edge: a run of them is one line, drawn up to where the next arc
        // starts or the edge ends.
        const bool flatScallops = bulgeRatio * edge->at(0).distance(edge->at(1)) <= flat;
        qint64 drawnTo = -1; // the end of the last scallop laid out as an arc
        for (qint64 j = flatScallops ? j1 : j0; j < j1 && arcs < maxArcs; ++j) {
            const PagePoint a = edge->at(j);
            const PagePoint e = edge->at(j + 1);
            if (!scallopReach(a, e).intersects(window))
                continue;
            // The arc joins itself to the run before it with a line.
            addScallop(path, a, e, edge->nx, edge->ny);
            drawnTo = j + 1;
            ++arcs;
        }
        if (drawnTo != edge->count)
            path.lineTo(edge->at(edge->count).qPointF());
    }
    path.closeSubpath();
    return path;
}

QRectF CloudGeometry::bounds(const QList<PagePoint>& vertices, double arc)
{
    const qsizetype n = vertices.size();
    if (n < 2)
        return {};
    const bool clockwise = CloudGeometry::runsClockwise(vertices);
    QPainterPath ends;
    ends.moveTo(vertices.first().qPointF());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<Edge> edge = edgeOf(vertices.at(i), vertices.at((i + 1) % n), clockwise, arc);
        if (!edge)
            continue;
        // Every scallop of an edge is the first moved along it: the first and the last bound
        // them all.
        ends.moveTo(edge->at(0).qPointF());
        addScallop(ends, edge->at(0), edge->at(1), edge->nx, edge->ny);
        if (edge->count > 1) {
            ends.moveTo(edge->at(edge->count - 1).qPointF());
            addScallop(ends, edge->at(edge->count - 1), edge->at(edge->count), edge->nx, edge->ny);
        }
    }
    return ends.boundingRect();
}

bool CloudGeometry::runsClockwise(const QList<PagePoint>& vertices)
{
    const qsizetype n = vertices.size();
    if (n <= 2)
        return false;
    // Twice the signed area; y upwards, so a positive sum runs counter-clockwise.
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const PagePoint& a = vertices.at(i);
        const PagePoint& b = vertices.at((i + 1) % n);
        sum += a.x * b.y - b.x * a.y;
    }
    return sum < 0;
}

double CloudGeometry::longestChord(double arc, double longestEdge)
{
    // An edge's chords are its length over a count rounded from length / arc: at most 1.5
    // arcs, unless the count is capped, when they are the edge over the cap.
    const double a = arc <= 1 || !std::isfinite(arc) ? 1 : arc;
    const double capped = std::isfinite(longestEdge) ? longestEdge / double(maxScallopsPerEdge) : 0;
    return std::max(1.5 * a, capped);
}

CloudGeometry::Parts CloudGeometry::visibleParts(const QList<PagePoint>& vertices,
                                                 const QList<std::pair<qsizetype, qsizetype>>& edgeRanges, double arc,
                                                 const QRectF& window, double flat, qint64 maxArcs, bool clockwise,
                                                 const QList<std::pair<qsizetype, qsizetype>>& straightEdges)
{
    Parts parts;
    qsizetype straightRange = 0;
    const auto drawnStraight = [&](qsizetype i) {
        while (straightRange < straightEdges.size() && straightEdges[straightRange].second <= i)
            ++straightRange;
        return straightRange < straightEdges.size() && straightEdges[straightRange].first <= i;
    };
    const qsizetype n = vertices.size();
    if (n < 2)
        return parts;
    QList<QPointF> run;
    const auto endRun = [&] {
        if (run.size() >= 2)
            parts.straight.append(run);
        run.clear();
    };
    const auto extend = [&](const PagePoint& p) {
        const QPointF q = p.qPointF();
        if (!std::isfinite(q.x()) || !std::isfinite(q.y())) {
            endRun();
            return;
        }
        if (run.isEmpty() || run.last() != q)
            run.append(q);
    };
    qint64 arcs = 0;
    QPointF lastArcEnd;
    qsizetype next = -1; // the edge the run reaches
    for (const auto& [from, to] : edgeRanges) {
        if (from != next)
            endRun();
        for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, n); ++i) {
            const PagePoint& v = vertices.at(i);
            const PagePoint& w = vertices.at((i + 1) % n);
            if (run.isEmpty())
                extend(v);
            const std::optional<Edge> edge = edgeOf(v, w, clockwise, arc);
            if (edge && arcs < maxArcs && bulgeRatio * edge->at(0).distance(edge->at(1)) > flat && !drawnStraight(i)) {
                const auto [j0, j1] = scallopsNear(*edge, window);
                for (qint64 j = j0; j < j1 && arcs < maxArcs; ++j) {
                    const PagePoint a = edge->at(j);
                    const PagePoint e = edge->at(j + 1);
                    if (!scallopReach(a, e).intersects(window))
                        continue;
                    extend(a);
                    // An arc that follows the last one goes on from it, joined as path() joins
                    // them.
                    const bool follows = run.size() == 1 && arcs > 0 && lastArcEnd == run.first();
                    endRun();
                    if (!follows)
                        parts.arcs.moveTo(a.qPointF());
                    addScallop(parts.arcs, a, e, edge->nx, edge->ny);
                    parts.bulges.moveTo(a.qPointF());
                    addScallop(parts.bulges, a, e, edge->nx, edge->ny);
                    parts.bulges.closeSubpath();
                    extend(e);
                    lastArcEnd = e.qPointF();
                    ++arcs;
                }
            }
            extend(w);
        }
        next = to;
    }
    endRun();
    return parts;
}

double CloudGeometry::scallopLengthRatio()
{
    // Per unit of chord: the scallop's height h, its radius r = (1/4 + h²) / 2h, and the arc
    // through the apex turns by 2 acos((r − h) / r) about the centre.
    constexpr double h = bulgeRatio;
    const double r = (0.25 + h * h) / (2 * h);
    return 2 * r * std::acos((r - h) / r);
}

QList<double> CloudGeometry::outlineLengths(const QList<PagePoint>& vertices, double arc)
{
    const qsizetype n = vertices.size();
    QList<double> lengths;
    if (n < 2)
        return lengths;
    lengths.reserve(n + 1);
    const bool clockwise = runsClockwise(vertices);
    const double ratio = scallopLengthRatio();
    double along = 0;
    for (qsizetype i = 0; i < n; ++i) {
        lengths.append(along);
        if (const std::optional<Edge> edge = edgeOf(vertices.at(i), vertices.at((i + 1) % n), clockwise, arc))
            along += ratio * std::hypot(edge->dx, edge->dy);
    }
    lengths.append(along);
    return lengths;
}

QList<CloudGeometry::Piece> CloudGeometry::visiblePieces(const QList<PagePoint>& vertices,
                                                         const QList<std::pair<qsizetype, qsizetype>>& edgeRanges,
                                                         double arc, const QRectF& window, double flat, qint64 maxArcs,
                                                         bool clockwise, const QList<double>& lengths)
{
    QList<Piece> pieces;
    const qsizetype n = vertices.size();
    if (n < 2 || lengths.size() != n + 1)
        return pieces;
    const double ratio = scallopLengthRatio();
    qint64 arcs = 0;
    for (const auto& [from, to] : edgeRanges) {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, n); ++i) {
            const std::optional<Edge> edge = edgeOf(vertices.at(i), vertices.at((i + 1) % n), clockwise, arc);
            if (!edge)
                continue;
            const double chord = edge->at(0).distance(edge->at(1));
            const double scallopLength = ratio * chord;
            const double along = lengths[i];
            if (arcs >= maxArcs || bulgeRatio * chord <= flat) {
                Piece straight;
                straight.from = edge->at(0).qPointF();
                straight.to = edge->at(edge->count).qPointF();
                straight.along = along;
                straight.length = lengths[i + 1] - along;
                pieces.append(straight);
                continue;
            }
            const auto [j0, j1] = scallopsNear(*edge, window);
            for (qint64 j = j0; j < j1; ++j) {
                const PagePoint a = edge->at(j);
                const PagePoint e = edge->at(j + 1);
                if (!scallopReach(a, e).intersects(window))
                    continue;
                Piece piece = arcs < maxArcs ? scallopPiece(a, e, edge->nx, edge->ny) : Piece{};
                piece.from = a.qPointF();
                piece.to = e.qPointF();
                piece.along = along + scallopLength * double(j);
                piece.length = scallopLength;
                pieces.append(piece);
                if (piece.isArc)
                    ++arcs;
            }
        }
    }
    return pieces;
}
