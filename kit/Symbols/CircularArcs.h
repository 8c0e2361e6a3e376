#pragma once

#include <QPainterPath>
#include <QPointF>

// Circular arcs on a QPainterPath in a y-up drawing space, angles in radians counter-clockwise
// from +x (as on paper). Qt's own arcTo counts its angles the other way round in such a space,
// and it has no arc through two tangents; the catalogues and the renderer both build their
// arcs here.
class CircularArcs
{
public:
    CircularArcs() = delete;

    // Adds a line from the current point to the arc's start when the path has one (else moves
    // there), then the arc from startAngle to endAngle, clockwise or counter-clockwise. A
    // radius that is not positive and finite adds nothing.
    static void addArc(QPainterPath& path, QPointF center, double radius, double startAngle, double endAngle,
                       bool clockwise);
    // From the current point (which must lie on the line towards corner), a line and then an
    // arc of radius tangent to the lines current point → corner and corner → next; the arc
    // ends on the second line. Degenerate corners (no turn, a zero edge, no radius) get a
    // plain line to the corner.
    static void addTangentArc(QPainterPath& path, QPointF corner, QPointF next, double radius);
};
