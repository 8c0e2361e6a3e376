#pragma once

#include "MarkupModel/LineEnding.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Closed arrowheads of very many leaders (heads along an arc a hair apart), filled for what
// the device can show: a run of neighbours is filled as the hull of its first and last
// arrowhead, which strays from their union by no more than the tolerance.
//
// Every arrowhead is one triangle turned and moved. Where each arrowhead A_i of a run lies
// within eta of the triangle of the run's middle turn put at its centroid g_i (eta: half
// the run's turn times the farthest corner from the centroid), the centroids lie within
// epsilon of the segment from the first one to the last and step by at most gap, the hull
// of the first and last arrowheads and the union of the run stray from each other by at
// most 2 eta + epsilon + gap / 2: those take 0.4, 0.2 and 0.4 of the tolerance. Heads
// stored in another order (leaders of two reaches taking turns) keep a few runs open at
// once; an arrowhead that joins none starts a run of its own.
class ArrowheadRuns
{
public:
    // Arrowheads of ending (a closed arrow or a reversed one, of a positive size), in a space
    // whose tolerance is tolerance long.
    ArrowheadRuns(const LineEnding& ending, double tolerance);

    // The arrowhead at head pointing along the unit direction.
    void add(QPointF head, QPointF direction);
    // The runs so far, each a polygon turned as the arrowheads are (for the winding rule);
    // the runs start afresh.
    QPainterPath path();

private:
    static constexpr qsizetype openRuns = 8;

    struct Run
    {
        QPointF firstHead, firstDirection, endHead, endDirection;
        QPointF first, end, last;         // centroids: the first, the farthest (the end), the last added
        double turn0 = 0;                 // the first's direction
        double turnLow = 0, turnHigh = 0; // the members' directions less turn0
        double far = 0;                   // the end's centroid from the first's
        double coneLow = 0, coneHigh = 0; // directions from the first centroid an end may take,
        double coneBase = 0;              // less coneBase
        bool hasCone = false;
        bool hasEnd = false; // an end beyond epsilon of the first
        qsizetype count = 1;
    };

    bool take(Run& run, QPointF head, QPointF direction, QPointF centroid, double turn) const;
    void addRun(const Run& run);

    LineEnding m_ending;
    double m_centroid; // from the head towards the base, in sizes
    double m_turn;     // half the turn a run may take
    double m_epsilon;
    double m_gap;
    QList<Run> m_runs;
    QPainterPath m_path;
};
