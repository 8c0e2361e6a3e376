#pragma once

#include "LineIndex.h"
#include "MarkupModel/PagePoint.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <optional>

class QPainter;

// Lines of very many points drawn for what the device can show. A stored stroke, polyline
// or polygon may hold a million points; drawn as stored, every point costs the stroker, the
// rasteriser and memory however little of it shows. Here the points are taken to the
// device, the parts beyond the visible area are cut away, and each remaining run keeps only
// the points the device resolution needs: no point left out lies farther than tolerance
// from the line drawn instead, so no drawn pixel moves by more than a fraction of one.
// The stored markup is never changed; lines of fewer than minimumPoints are drawn as stored.
class PointReduction
{
public:
    PointReduction() = delete;

    // Lines of fewer points are drawn as they are.
    static constexpr qsizetype minimumPoints = 256;
    // Device pixels a point left out may lie from the line drawn instead (raster targets).
    static constexpr double tolerance = 0.1;
    // The same on a PDF, whose device units are points and which a reader may enlarge: a
    // hundredth of a point, a tenth of a pixel at 720 %.
    static constexpr double vectorTolerance = 0.01;

    // Where drawing can show on the painter's device, in its current space.
    struct Window
    {
        QRectF deviceRect; // the visible part grown by the margin asked for, device space
        QRectF rect;       // the same in current space (its bounding box)
        double unit = 0;   // current-space length of the tolerance
        QTransform toDevice;
        double deviceTolerance = tolerance;
    };
    // The visible area grown by margin (current-space units) plus two device pixels, and the
    // tolerance's length there; nothing when the painter's transform cannot be inverted or
    // nothing can show.
    static std::optional<Window> window(const QPainter& painter, double margin);

    // The largest length a unit vector of current space takes on the device.
    static double largestStretch(const QTransform& t);
    static bool isFinitePoint(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

    // The polyline through points (current space) as far as it can show in the window: runs
    // that continue each other stay one subpath; closed joins the last point to the first.
    // A path of the points as they are when there are fewer than minimumPoints or the
    // painter offers no window.
    static QPainterPath stroke(const QPainter& painter, const QList<QPointF>& points, bool closed, double margin);
    // Stored points of LineIndex::minimumPoints or more are drawn through their index: only
    // the chunks near the window are walked, at the coarsest resolution that keeps within
    // the tolerance.
    static QPainterPath stroke(const QPainter& painter, const QList<PagePoint>& points, bool closed, double margin);
    // The open line through points with its first and last point drawn at first and last.
    static QPainterPath stroke(const QPainter& painter, const QList<PagePoint>& points, QPointF first, QPointF last,
                               double margin);
    // The region inside the polygon through points, as far as it can show in the window: the
    // polygon cut to the window (its fill within the window is the polygon's, by either fill
    // rule) and reduced. A path of the polygon as it is on the same terms as stroke().
    static QPainterPath region(const QPainter& painter, const QList<PagePoint>& points, double margin);

    // The steps, in one space. The points of a run that any straight line needs: the first,
    // the last, and between them each point where a line within tolerance of every point
    // passed must turn (every point left out lies within tolerance of the segment drawn over
    // it). Linear in the points.
    static QList<QPointF> reduced(const QList<QPointF>& points, double tolerance);
    // The part t0 ≤ t ≤ t1 of the segment a → b inside rect (Liang–Barsky); false when none.
    static bool clipSegment(const QPointF& a, const QPointF& b, const QRectF& rect, double& t0, double& t1);
    // The pieces of the polyline inside rect, each segment cut at its edges (Liang–Barsky);
    // pieces that continue each other are one run.
    static QList<QList<QPointF>> clipped(const QList<QPointF>& points, bool closed, const QRectF& rect);
    // The same for a level of an indexed line taken through toDevice, walking only the chunks
    // near deviceRect: the very runs of the walk of every segment.
    static QList<QList<QPointF>> clipped(const LineIndex::Level& level, const QTransform& toDevice,
                                         const QRectF& deviceRect);
    // The polygon cut to rect (Sutherland–Hodgman): parts outside are replaced by runs along
    // rect's edges, which leaves the winding of every point inside rect as it was.
    static QList<QPointF> clippedPolygon(const QList<QPointF>& points, const QRectF& rect);
};
