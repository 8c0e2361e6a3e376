/*
 * Adds circular arcs to a QPainterPath using y-up, counter-clockwise radian angles. addArc
 * normalises the requested sweep to the chosen direction and hands it to Qt in degrees.
 * addTangentArc works out the fillet between the incoming and outgoing lines at a corner, draws a
 * line to its first tangent point, and lets addArc draw the arc. The small vector helpers serve
 * that corner geometry.
 */
#include "CircularArcs.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

double length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

} // namespace

void CircularArcs::addArc(QPainterPath& path, QPointF center, double radius, double startAngle, double endAngle,
                          bool clockwise)
{
    if (!(radius > 0) || !std::isfinite(radius))
        return;
    const double delta = endAngle - startAngle;
    double sweep;
    // A counter-clockwise sweep is taken in [0, 2π), or a full turn when delta reaches 2π. For
    // example, start 0 and end −π/2 counter-clockwise give 3π/2. A clockwise sweep is mirrored
    // into (−2π, 0].
    if (!clockwise)
        sweep = delta >= twoPi ? twoPi : std::fmod(std::fmod(delta, twoPi) + twoPi, twoPi);
    else
        sweep = delta <= -twoPi ? -twoPi : -std::fmod(std::fmod(-delta, twoPi) + twoPi, twoPi);
    const QPointF start = center + radius * QPointF(std::cos(startAngle), std::sin(startAngle));
    if (path.elementCount() == 0)
        path.moveTo(start);
    else
        path.lineTo(start);
    // Angles equal modulo 2π leave only the line or move to the start point.
    if (sweep == 0)
        return;
    // Qt's angles run clockwise in a y-up space: mirror both.
    const QRectF rect(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    path.arcTo(rect, -startAngle * 180 / std::numbers::pi, -sweep * 180 / std::numbers::pi);
}

void CircularArcs::addTangentArc(QPainterPath& path, QPointF corner, QPointF next, double radius)
{
    // With an empty path the corner stands in for the current point, so in becomes zero and the
    // degenerate branch applies.
    const QPointF from = path.elementCount() > 0 ? path.currentPosition() : corner;
    const QPointF in = from - corner;
    const QPointF out = next - corner;
    const double lenIn = length(in);
    const double lenOut = length(out);
    if (!(radius > 0) || lenIn == 0 || lenOut == 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF a = in / lenIn;
    const QPointF b = out / lenOut;
    const double theta = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
    const double halfTan = std::tan(theta / 2);
    // Parallel edges, whether running straight on or doubling back, have no fillet.
    if (std::abs(cross(a, b)) < 1e-12 || !(halfTan > 0)) {
        path.lineTo(corner);
        return;
    }
    // For a right-angle corner, theta is π/2 and tan(π/4) is 1, so each tangent point lies radius
    // from the corner. The centre lies radius·√2 away along the bisector.
    const double t = radius / halfTan; // from the corner to each tangent point
    const QPointF t1 = corner + t * a;
    const QPointF t2 = corner + t * b;
    const QPointF bisector = (a + b) / length(a + b);
    const QPointF center = corner + bisector * (radius / std::sin(theta / 2));
    const double start = std::atan2(t1.y() - center.y(), t1.x() - center.x());
    const double end = std::atan2(t2.y() - center.y(), t2.x() - center.x());
    // Travelling towards the corner (−a) and turning onto b: a left turn runs counter-clockwise.
    const bool clockwise = cross(-a, b) < 0;
    path.lineTo(t1);
    addArc(path, center, radius, start, end, clockwise);
}
