/*
 * Turns the segments, in order, into one Qt painter path in symbol units, unscaled and y down,
 * delegating arcs to CircularArcs.
 */
#include "SymbolPath.h"

#include "CircularArcs.h"

QPainterPath SymbolPath::painterPath() const
{
    QPainterPath path;
    for (const SymbolSegment& segment : segments) {
        switch (segment.kind) {
        case SymbolSegment::Kind::move:
            path.moveTo(segment.x, segment.y);
            break;
        case SymbolSegment::Kind::line:
            // A line runs from the current point; with no move before it, that point is the
            // origin.
            path.lineTo(segment.x, segment.y);
            break;
        case SymbolSegment::Kind::arc:
            CircularArcs::addArc(path, QPointF(segment.centerX, segment.centerY), segment.radius, segment.startAngle,
                                 segment.endAngle, !segment.sweepsPositive);
            break;
        case SymbolSegment::Kind::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}
