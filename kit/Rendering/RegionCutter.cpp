/*
 * Cuts lines at the outline of a region, working in device space. The constructor flattens the
 * region once into a list of device edges. inside() flattens each subpath of a path the same way
 * and hands each of its segments to cutSegment. cutSegment sorts where the segment's whole line
 * crosses those edges and keeps the stretches whose winding the fill rule counts as inside.
 * outlineCrosses() and contains() test against the same edge list, so every device point they are
 * given must be in the mapping the region was built with.
 */
#include "RegionCutter.h"

#include <QPolygonF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>

RegionCutter::RegionCutter(const QPainterPath& region, const QTransform& toDevice)
    : m_bounds(toDevice.mapRect(region.boundingRect())), m_evenOdd(region.fillRule() == Qt::OddEvenFill)
{
    for (const QPolygonF& polygon : region.toSubpathPolygons(toDevice)) {
        const qsizetype n = polygon.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& from = polygon[i];
            // The index wraps to 0 so each polygon is closed by an edge back to its first point.
            // Zero-length edges are dropped: they cross nothing.
            const QPointF& to = polygon[(i + 1) % n];
            if (from != to)
                m_edges.append(QLineF(from, to));
        }
    }
}

void RegionCutter::cutSegment(QPointF a, QPointF b, QPainterPath& into, QPointF& last) const
{
    const QPointF d = b - a;
    if (d.isNull())
        return;
    // Every crossing of the segment's whole line with the outline, with the winding change
    // it brings; an edge that only touches the line at an end counts on one side only.
    QVarLengthArray<std::pair<double, int>, 16> crossings;
    for (const QLineF& edge : m_edges) {
        const double s1 = d.x() * (edge.y1() - a.y()) - d.y() * (edge.x1() - a.x());
        const double s2 = d.x() * (edge.y2() - a.y()) - d.y() * (edge.x2() - a.x());
        // s1 and s2 are the signed sides of the edge's ends relative to the line a→b. An edge with
        // both ends on one side cannot cross it.
        if ((s1 < 0) == (s2 < 0))
            continue;
        const QPointF e = edge.p2() - edge.p1();
        const double denominator = d.x() * e.y() - d.y() * e.x();
        if (denominator == 0)
            continue;
        const QPointF w = edge.p1() - a;
        // t is the crossing's place along a→b, and an edge running from the negative side counts
        // +1. Example: a=(0,0), b=(10,0) and an edge (5,−1)→(5,1) give s1=−10, s2=10, denominator
        // 20 and t=10/20=0.5.
        crossings.append({(w.x() * e.y() - w.y() * e.x()) / denominator, s1 < 0 ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    // Far along the line before the first crossing lies outside.
    int winding = 0;
    double start = 0;
    auto isInside = [&](int w) { return m_evenOdd ? (w % 2 != 0) : w != 0; };
    for (const auto& [t, change] : crossings) {
        const bool wasInside = isInside(winding);
        winding += change;
        const bool nowInside = isInside(winding);
        if (wasInside == nowInside)
            continue;
        if (nowInside) {
            start = t;
            continue;
        }
        // An inside stretch of the whole line can reach past the segment's ends, so it is clamped
        // to t in [0, 1].
        const double t0 = std::max(start, 0.0);
        const double t1 = std::min(t, 1.0);
        if (t0 >= t1)
            continue;
        const QPointF from = a + t0 * d;
        const QPointF to = a + t1 * d;
        // A piece that starts where the last one ended extends the same subpath.
        if (from != last)
            into.moveTo(from);
        into.lineTo(to);
        last = to;
    }
}

QPainterPath RegionCutter::inside(const QPainterPath& path, const QTransform& toDevice) const
{
    QPainterPath result;
    for (const QPolygonF& line : path.toSubpathPolygons(toDevice)) {
        // A NaN point equals no real point, so the first piece of each subpath always starts with
        // moveTo.
        QPointF last(qQNaN(), qQNaN());
        for (qsizetype i = 1; i < line.size(); ++i)
            cutSegment(line[i - 1], line[i], result, last);
    }
    return result;
}

bool RegionCutter::outlineCrosses(const QRectF& rect) const
{
    for (const QLineF& edge : m_edges) {
        // Liang–Barsky: does any part of the edge lie in rect?
        double t0 = 0;
        double t1 = 1;
        // p and q test the edge against the left, right, top and bottom sides in turn, narrowing
        // [t0, t1] to the part of the edge inside. A p of 0 means the edge is parallel to that
        // side, and it hits only when it lies on the inner side.
        const double p[4] = {-edge.dx(), edge.dx(), -edge.dy(), edge.dy()};
        const double q[4] = {edge.x1() - rect.left(), rect.right() - edge.x1(), edge.y1() - rect.top(),
                             rect.bottom() - edge.y1()};
        bool hit = true;
        for (int k = 0; k < 4 && hit; ++k) {
            if (p[k] == 0) {
                hit = q[k] >= 0;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            hit = t0 <= t1;
        }
        if (hit)
            return true;
    }
    return false;
}

bool RegionCutter::contains(QPointF point) const
{
    int winding = 0;
    for (const QLineF& edge : m_edges) {
        // The half-open test counts an edge only when point.y is in [y1, y2) or [y2, y1). A vertex
        // lying on the rightward ray is then counted once, and horizontal edges never are.
        const bool up = edge.y1() <= point.y() && edge.y2() > point.y();
        const bool down = edge.y2() <= point.y() && edge.y1() > point.y();
        if (!up && !down)
            continue;
        const double x = edge.x1() + (point.y() - edge.y1()) / (edge.y2() - edge.y1()) * edge.dx();
        if (x > point.x())
            winding += up ? 1 : -1;
    }
    return m_evenOdd ? (winding % 2 != 0) : winding != 0;
}
