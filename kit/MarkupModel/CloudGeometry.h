#pragma once

#include "PagePoint.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <utility>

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
    // A cloud of very many vertices drawn in parts that the renderer cuts and reduces to the
    // device like any long line.
    struct Parts
    {
        // Runs of the outline drawn straight, each a polyline (page space): the edges and
        // scallops away from the window, the scallops too flat to show their bulge and those
        // beyond the arcs allowed.
        QList<QList<QPointF>> straight;
        // The scallops laid out as arcs, each a subpath of its own.
        QPainterPath arcs;
        // Each of those closed along its chord, turning the way the outline turns: with the
        // region of the vertices' polygon they wind round every point as often as path() does
        // (winding numbers add), so the two together fill as the cloud fills.
        QPainterPath bulges;
    };
    // The parts of the edges in edgeRanges (ascending ranges [from, to) of edges, edge i from
    // vertex i to the next, the last to the first), laid out as visiblePath() lays them out
    // with at most maxArcs arcs. clockwise is runsClockwise(vertices). The edges outside the
    // ranges are left out: the caller knows they are away from window. The edges in
    // straightEdges (ascending ranges [from, to)) are drawn straight whatever their scallops:
    // the caller draws them crowded under the pen.
    static Parts visibleParts(const QList<PagePoint>& vertices,
                              const QList<std::pair<qsizetype, qsizetype>>& edgeRanges, double arc,
                              const QRectF& window, double flat, qint64 maxArcs, bool clockwise,
                              const QList<std::pair<qsizetype, qsizetype>>& straightEdges = {});
    // The length of a scallop's arc over its chord: an edge's scallops are as long as the edge
    // times this.
    static double scallopLengthRatio();
    // The length of path() from its start to the start of each edge's scallops, and last its
    // whole length: n + 1 values for n vertices (edges path() skips add nothing).
    static QList<double> outlineLengths(const QList<PagePoint>& vertices, double arc);
    // A piece of the outline near a window, with where it runs along path().
    struct Piece
    {
        QPointF from, to; // its ends
        // A scallop laid out as an arc round centre, from the angle start turning by sweep
        // (radians, counter-clockwise positive); else the piece is drawn straight.
        bool isArc = false;
        QPointF centre;
        double radius = 0, start = 0, sweep = 0;
        // path()'s length where the piece starts, and the piece's own length along path()
        // (a piece drawn straight may stand for scallops too flat to show).
        double along = 0, length = 0;
    };
    // The pieces of the edges in edgeRanges that can reach window, as visibleParts() lays
    // them out (at most maxArcs arcs, the flat scallops straight), each with where it runs
    // along path(): lengths are outlineLengths(). Edges and scallops that cannot reach window
    // are left out.
    static QList<Piece> visiblePieces(const QList<PagePoint>& vertices,
                                      const QList<std::pair<qsizetype, qsizetype>>& edgeRanges, double arc,
                                      const QRectF& window, double flat, qint64 maxArcs, bool clockwise,
                                      const QList<double>& lengths);
    // Whether the vertices run clockwise (y upwards), which sets the side scallops bulge to.
    static bool runsClockwise(const QList<PagePoint>& vertices);
    // The longest chord a scallop can have on an outline whose edges are at most longestEdge
    // long: scallops reach this far times bulgeRatio beyond their vertices' box.
    static double longestChord(double arc, double longestEdge);

    // path().boundingRect(), measured from each edge's first and last scallop (the others lie
    // between them): patterns anchored to a cloud's bounds stay put whatever part is drawn.
    static QRectF bounds(const QList<PagePoint>& vertices, double arc);
};
