#pragma once

#include "MarkupModel/LinePattern.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;
class QPen;

// The few places where QPainter differs from the drawing model the renderer is written
// for (absolute dash lengths, arcs by centre and angles in a y-up space, text in a y-up
// space), written once.
class PainterHelpers
{
public:
    PainterHelpers() = delete;

    // Dashes. The renderer gives dash lengths in page points; Qt measures them in pen
    // widths. Sets pen's dash so that the lengths come out as given (phase 0); an empty
    // list makes the pen solid. A pen of width 0 counts as 1 wide, as Qt draws it.
    static void setDashLengths(QPen& pen, const QList<double>& lengths);
    // The dash of a line pattern: its unit lengths times max(lineWidth, 0.75); solid when
    // absent.
    static void applyLinePattern(QPen& pen, const std::optional<LinePattern>& pattern, double lineWidth);
    // Switches the painter's pen to a solid line, keeping everything else.
    static void clearDash(QPainter& painter);

    // Arcs in the renderer's y-up space, angles in radians counter-clockwise from +x (as on
    // paper). Adds a line from the current point to the arc's start when the path has one,
    // then the arc from startAngle to endAngle, clockwise or counter-clockwise. (Qt's own
    // arcTo measures its angles the other way round in a y-up space.)
    static void addArc(QPainterPath& path, QPointF center, double radius, double startAngle, double endAngle,
                       bool clockwise);
    // From the current point (which must lie on the line towards corner), a line and then an
    // arc of radius tangent to the lines current point → corner and corner → next; the arc
    // ends on the second line.
    static void addTangentArc(QPainterPath& path, QPointF corner, QPointF next, double radius);

    // Text. Glyphs drawn straight into the y-up page space come out upside down; call this
    // (inside save/restore) at the text's anchor to draw the text in a local y-down space.
    static void flipForText(QPainter& painter);

    // The part of the current coordinate space that can show: the device's rectangle, and
    // the clip when there is one, mapped back to the painter's current coordinates. Empty
    // when nothing can show. Patterns use it to generate only what is visible.
    static QRectF visibleRect(const QPainter& painter);
};
