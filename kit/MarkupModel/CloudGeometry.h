#pragma once

#include "PagePoint.h"

#include <QList>
#include <QPainterPath>

// The outline of a revision cloud: a closed polygon drawn as a chain of arcs (scallops) that
// bulge outwards, whichever way round the vertices run.
class CloudGeometry
{
public:
    // The nominal chord of one scallop when a cloud's style sets no arc, page points.
    static constexpr double defaultArc = 12;
    // The height of a scallop above its chord, as a fraction of the chord.
    static constexpr double bulgeRatio = 0.52;
    // Scallops on one edge at most. An edge with more would take unbounded time and memory
    // to draw (a huge or corrupt coordinate, a tiny arc); it gets this many larger ones.
    static constexpr qint64 maxScallopsPerEdge = 10000;

    // The scallops of an edge of this length: the length over the arc (an arc of 1 or less
    // counts as 1), rounded half away from zero, at least 1 and at most
    // maxScallopsPerEdge. One for an arc that is not a number.
    static qint64 scallopCount(double edgeLength, double arc);

    // The closed scalloped path round the vertices (page space, y upwards); empty for fewer
    // than two vertices. Each edge is split into scallopCount equal chords; edges and chords
    // of 0.001 or less are skipped.
    static QPainterPath path(const QList<PagePoint>& vertices, double arc);
};
