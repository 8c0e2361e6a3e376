#pragma once

#include "PointReduction.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

class QPen;

// The dashes of a long line laid out only where they can show. Qt dashes a path from its
// start to its end, however little of it shows: an outline of a hundred thousand vertices
// costs the same at 800 % as seen whole. Here the caller hands over only the pieces of the
// line near the window, each with where it runs along the whole line (its length from the
// line's start), so that every dash keeps the place in the pattern the whole line gives it;
// each piece is cut to the window and its dashes taken to the device and reduced there like
// any long line. Stroked with a solid pen of the same width, round caps and joins, the
// dashes are those of the whole line dashed (a dash crossing from one piece into the next
// continues as one run).
class VisibleDashes
{
public:
    // Dash periods shorter than this many device pixels are drawn as a solid line: their
    // dashes crowd every pixel.
    static constexpr double shortestPeriod = 0.5;

    // The pen's pattern (its lengths are pen widths, a pen of width 0 counting as 1) and its
    // offset, laid out in window (current space).
    VisibleDashes(const QPen& pen, const PointReduction::Window& window);

    // The straight piece a → b (current space), along which the whole line's length runs from
    // from to to (the piece may stand for a longer curve too flat to show: its dashes are then
    // spread over it evenly).
    void line(QPointF a, QPointF b, double from, double to);
    // The circular arc round centre of radius, from the angle start turning by sweep (radians,
    // counter-clockwise positive, current space), along which the line's length runs from
    // from to to.
    void arc(QPointF centre, double radius, double start, double sweep, double from, double to);

    // The dashes laid out so far, in current space: each a subpath of its own.
    QPainterPath path();
    // Runs of dashes laid out so far (a dash crossing pieces is one run).
    qsizetype runCount() const { return m_runs; }

private:
    // Adds the part of the line between lengths from and to that lies on dashes, where(s)
    // giving the device point at length s.
    template <typename Where> void dashes(double from, double to, Where&& where, int steps);
    void extend(double from, double to, const QList<QPointF>& device);
    void endRun();

    PointReduction::Window m_window;
    QTransform m_back;
    QList<double> m_pattern; // on, off, on, off, … (current space)
    double m_period = 0;
    double m_offset = 0;
    bool m_solid = false;
    QList<QPointF> m_run; // device space
    double m_runEnd = 0;  // the line's length where the run ends
    QPainterPath m_path;
    qsizetype m_runs = 0;
};
