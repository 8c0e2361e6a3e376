#pragma once

#include "PagePoint.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>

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

    // Scallops laid out as arcs in one visiblePath() at most; the rest are drawn as their
    // chords. Far more than any cloud a person draws shows at once.
    static constexpr qint64 maxArcs = 25000;

    // What of path() can show in window (page space): the same outline wherever a scallop's
    // box reaches window, while the scallops wholly outside it become their chords (a run of
    // them one straight line), and scallops no higher than flat (page points: what the
    // device cannot show as a bulge) become their chords too. Costs what window holds: the
    // scallops outside it are stepped over, not laid out. Its fill, within window, is the
    // fill of path().
    static QPainterPath visiblePath(const QList<PagePoint>& vertices, double arc, const QRectF& window, double flat);
    // path().boundingRect(), measured from each edge's first and last scallop (the others lie
    // between them): patterns anchored to a cloud's bounds stay put whatever part is drawn.
    static QRectF bounds(const QList<PagePoint>& vertices, double arc);
};
