#pragma once

#include <QList>
#include <QPointF>

#include <utility>

// An outline whose turns crowd closer than a device pixel, drawn as its envelope. A cloud
// traced round a star of a hundred thousand points, seen whole, is teeth a few hundredths of
// a pixel apart and tens of pixels tall: no reduction that keeps within a tolerance of the
// line can leave a point out, and every edge costs the stroker, the rasteriser and a hatch's
// cutter though the pen covers the teeth solid.
//
// A run of such teeth p0, p1, p2, … with every other point close (|p(k) − p(k+2)| at most
// gap) and turning left and right by turns sweeps the union of the triangles
// p(k) p(k+1) p(k+2): the band between the chain of its even points and the chain of its odd
// points, which lies within gap / 2 of the run. The line is drawn along the even chain
// instead, and the band is handed back: stroked, the band's outline with the band filled in
// the pen's colour covers what the run's stroke covers (at most gap / 2 more); filled, the line's region differs from
// the run's inside the band only, where an opaque stroke covers it. Runs of fewer than minimumTeeth triangles are kept
// as they are. Works in one space (the device's: gap is in device pixels).
class OutlineEnvelope
{
public:
    OutlineEnvelope() = delete;

    // Runs shorter than this (triangles) are left: too few to cost anything.
    static constexpr qsizetype minimumTeeth = 16;

    struct Collapsed
    {
        QList<QPointF> line;         // the polyline, its crowded runs along their even chains
        QList<QList<QPointF>> bands; // each crowded run's band as a closed polygon
        // The polyline's pieces between the crowded runs: stroked with the bands' outlines,
        // they stroke the line without going over the even chains twice (a stroke drawn in
        // pieces lays its anti-aliased edges on twice where they meet).
        QList<QList<QPointF>> apart;
    };
    // The crowded runs of the polyline through points, each the range [first, last] of its
    // points, ascending.
    static QList<std::pair<qsizetype, qsizetype>> crowdedRuns(const QList<QPointF>& points, double gap);
    // The polyline through points with its crowded runs collapsed; tolerance, when positive,
    // reduces the chains of a collapsed run as PointReduction::reduced() does.
    static Collapsed collapsed(const QList<QPointF>& points, double gap, double tolerance);
};
