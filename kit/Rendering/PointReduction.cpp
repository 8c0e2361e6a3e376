/*
 * Cuts long lines and polygons down to what a painter can show and drops points the device cannot
 * tell apart. window() uses the painter's device and transform to work out a device rectangle,
 * grown by the pen's margin, and a tolerance in device units. Strokes are clipped segment by
 * segment with clipSegment() into runs in device space, each run is reduced with reduced(), and
 * the runs are mapped back. Regions are cut as whole polygons with cutBy() so that they stay
 * closed. When LineIndex gives an index for the points, a coarser level and its chunk boxes let
 * segments and chunks far from the window be skipped.
 */
#include "PointReduction.h"

#include "Pdf/PdfPaintDevice.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The angle reduced into (−π, π].
double wrapped(double angle)
{
    // Both callers pass a difference of two atan2() values, which lies within (−2π, 2π), so each
    // loop runs at most once.
    while (angle > std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    while (angle <= -std::numbers::pi)
        angle += 2 * std::numbers::pi;
    return angle;
}

// One Sutherland–Hodgman pass: the polygon cut to the side of a line where inside() holds.
template <typename Inside, typename Cross>
QList<QPointF> cutBy(const QList<QPointF>& points, Inside inside, Cross cross)
{
    QList<QPointF> result;
    const qsizetype n = points.size();
    if (n == 0)
        return result;
    result.reserve(n + 4);
    // Starting from the last point makes the first edge the closing one, so the cut polygon is
    // closed as well.
    QPointF previous = points.last();
    bool previousIn = inside(previous);
    for (const QPointF& p : points) {
        const bool in = inside(p);
        // A crossing only occurs between a point inside and a point outside, so the two points
        // differ in the cut coordinate and cross() never divides by zero.
        if (in != previousIn)
            result.append(cross(previous, p));
        if (in)
            result.append(p);
        previous = p;
        previousIn = in;
    }
    return result;
}

} // namespace

double PointReduction::largestStretch(const QTransform& t)
{
    // This is the longer of the images of the unit x and y axes. Under a uniform scale of 3 it is
    // 3.
    return std::sqrt(std::max(t.m11() * t.m11() + t.m12() * t.m12(), t.m21() * t.m21() + t.m22() * t.m22()));
}

std::optional<PointReduction::Window> PointReduction::window(const QPainter& painter, double margin)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return std::nullopt;
    QRectF deviceRect(0, 0, device->width(), device->height());
    // Raster devices use tolerance and PDF output uses vectorTolerance, both in device units.
    double deviceTolerance = tolerance;
    if (const auto* pdf = dynamic_cast<const PdfPaintDevice*>(device)) {
        deviceRect = pdf->box();
        deviceTolerance = vectorTolerance;
    }
    const QTransform toDevice = painter.combinedTransform();
    const double stretch = PointReduction::largestStretch(toDevice);
    // Projective transforms are refused because the mapping and clipping that follow use only the
    // affine part.
    if (!toDevice.isInvertible() || !(stretch > 0) || !std::isfinite(stretch) ||
        toDevice.type() == QTransform::TxProject)
        return std::nullopt;
    if (painter.hasClipping())
        deviceRect = deviceRect.intersected(toDevice.mapRect(painter.clipBoundingRect()));
    if (deviceRect.isEmpty())
        return std::nullopt;
    // margin is in current space, so it is scaled to device units, with 2 more to keep cut ends
    // out of sight. A margin of 1.5 under a stretch of 2 grows the window by 5.
    const double grow = (std::isfinite(margin) ? std::max(margin, 0.0) : 0.0) * stretch + 2;
    const QRectF grown = deviceRect.adjusted(-grow, -grow, grow, grow);
    // The third value is the tolerance in current units: 0.25 device units at a stretch of 4 gives
    // 0.0625.
    return Window{grown, toDevice.inverted().mapRect(grown), deviceTolerance / stretch, toDevice, deviceTolerance};
}

namespace {

QPointF pointOf(const QPointF& p)
{
    return p;
}

QPointF pointOf(const PagePoint& p)
{
    return p.qPointF();
}

// Which sides of rect a point lies beyond (left 1, right 2, top 4, bottom 8); 16 for a
// point that is not finite.
int outcode(const QPointF& p, const QRectF& rect)
{
    // 16 lies outside the four side bits, so a point that is not finite never passes the trivial
    // inside test and is rejected through the 16 check.
    if (!PointReduction::isFinitePoint(p))
        return 16;
    return (p.x() < rect.left() ? 1 : 0) | (p.x() > rect.right() ? 2 : 0) | (p.y() < rect.top() ? 4 : 0) |
           (p.y() > rect.bottom() ? 8 : 0);
}

using SegmentRanges = QList<std::pair<qsizetype, qsizetype>>;

SegmentRanges everySegment(qsizetype n, bool closed)
{
    // A closed line has an extra segment from its last point back to its first, so n points give n
    // segments, while an open line has n − 1.
    const qsizetype segments = closed ? n : n - 1;
    return segments > 0 ? SegmentRanges{{0, segments}} : SegmentRanges{};
}

// clipped() over the segments in ranges (ascending, apart) of the points taken through t,
// without a copy of them: segments wholly beyond one side of rect cost a comparison. The
// segments left out must lie wholly outside rect: the runs are then those of every segment.
template <typename Point>
QList<QList<QPointF>> clippedThrough(const QList<Point>& points, bool closed, const QTransform& t, const QRectF& rect,
                                     const SegmentRanges& ranges)
{
    QList<QList<QPointF>> runs;
    const qsizetype n = points.size();
    if (n == 0)
        return runs;
    const auto map = [&t](const Point& point) {
        const QPointF p = pointOf(point);
        return QPointF(t.m11() * p.x() + t.m21() * p.y() + t.dx(), t.m12() * p.x() + t.m22() * p.y() + t.dy());
    };
    bool open = false; // the last run ends where the next segment starts
    QPointF a;
    int codeA = 0;
    qsizetype next = -1; // the segment a starts
    for (const auto& [from, to] : ranges) {
        // A range that does not continue the previous one restarts from its own first point, so no
        // run joins across the gap.
        if (from != next) {
            open = false;
            a = map(points[from]);
            codeA = outcode(a, rect);
        }
        for (qsizetype i = from; i < to; ++i) {
            // On a closed line, the segment from point n − 1 wraps round to point 0.
            const QPointF b = map(points[i + 1 == n ? 0 : i + 1]);
            const int codeB = outcode(b, rect);
            const int both = codeA & codeB;
            double t0 = 0, t1 = 1;
            // A segment is dropped when both its ends lie beyond the same side, when either end is
            // not finite, or when clipSegment() finds no part of it inside.
            if (both != 0 || (codeA | codeB) & 16 ||
                ((codeA | codeB) != 0 && !PointReduction::clipSegment(a, b, rect, t0, t1))) {
                open = false;
            } else {
                const QPointF enter = t0 > 0 ? a + t0 * (b - a) : a;
                const QPointF leave = t1 < 1 ? a + t1 * (b - a) : b;
                // A new run starts when the previous segment did not end inside, or when this
                // segment enters from outside.
                if (!open || t0 > 0)
                    runs.append({enter});
                runs.last().append(leave);
                // The run stays open only when the segment leaves at its own end b, which then
                // lies inside.
                open = t1 >= 1;
            }
            a = b;
            codeA = codeB;
        }
        next = to;
    }
    // Ranges that stop short of the closing segment leave nothing to join round point 0.
    if (ranges.isEmpty() || next != (closed ? n : n - 1))
        open = false;
    // A lone point has no segment, so it is kept as a run of its own when it lies inside.
    if (n == 1 && outcode(map(points[0]), rect) == 0)
        runs.append({map(points[0])});
    // A closed line cut open: its last run continues into its first.
    if (closed && runs.size() > 1 && runs.last().last() == runs.first().first() && open) {
        QList<QPointF> joined = runs.takeLast();
        joined.append(runs.first().mid(1));
        runs.first() = joined;
    }
    return runs;
}

template <typename Point>
QList<QList<QPointF>> clippedThrough(const QList<Point>& points, bool closed, const QTransform& t, const QRectF& rect)
{
    return clippedThrough(points, closed, t, rect, everySegment(points.size(), closed));
}

template <typename Point> QPainterPath plainPath(const QList<Point>& points, bool closed)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const Point& p : points)
        polygon.append(pointOf(p));
    path.addPolygon(polygon);
    if (closed)
        path.closeSubpath();
    return path;
}

// The runs drawn: each reduced to budget device units, taken back to current space; a run
// round the whole of a closed line is closed.
QPainterPath runsPath(const QList<QList<QPointF>>& runs, bool closed, double budget, const QTransform& back)
{
    QPainterPath path;
    for (const QList<QPointF>& run : runs) {
        // Only a single run that returns to its start is the whole closed line left uncut. Because
        // reduced() keeps both ends, the repeated last point is removed before the path is closed.
        const bool ring = closed && runs.size() == 1 && run.size() > 2 && run.first() == run.last();
        QList<QPointF> kept = PointReduction::reduced(run, budget);
        if (ring)
            kept.removeLast();
        // The runs are in device space; back takes them to the painter's current space, and the
        // painter's own transform maps them to the device again.
        path.addPolygon(back.map(QPolygonF(kept)));
        if (ring)
            path.closeSubpath();
    }
    return path;
}

template <typename Point>
QPainterPath strokeOf(const QPainter& painter, const QList<Point>& points, bool closed, double margin)
{
    // Lines below minimumPoints are drawn as they are, without clipping or reduction.
    if (points.size() < PointReduction::minimumPoints)
        return plainPath(points, closed);
    const std::optional<PointReduction::Window> w = PointReduction::window(painter, margin);
    if (!w)
        return plainPath(points, closed);
    // Clipping and reduction both work in device units, so the tolerance stays the same at any
    // zoom.
    return runsPath(clippedThrough(points, closed, w->toDevice, w->deviceRect), closed, w->deviceTolerance,
                    w->toDevice.inverted());
}

template <typename Point> QPainterPath regionOf(const QPainter& painter, const QList<Point>& points, double margin)
{
    if (points.size() < PointReduction::minimumPoints)
        return plainPath(points, true);
    const std::optional<PointReduction::Window> w = PointReduction::window(painter, margin);
    if (!w)
        return plainPath(points, true);
    QList<QPointF> device;
    device.reserve(points.size());
    for (const Point& p : points)
        device.append(w->toDevice.map(pointOf(p)));
    // The region is cut as a whole polygon, not in runs, so the edges along the window keep the
    // fill closed.
    const QList<QPointF> inside = PointReduction::clippedPolygon(device, w->deviceRect);
    QPainterPath path;
    // With fewer than 3 points left, none of the region shows and an empty path is returned.
    if (inside.size() < 3)
        return path;
    path.addPolygon(w->toDevice.inverted().map(QPolygonF(PointReduction::reduced(inside, w->deviceTolerance))));
    path.closeSubpath();
    return path;
}

// Current space round the window, a pixel wider: a chunk whose box misses it has no point
// in the window.
QRectF nearWindow(const PointReduction::Window& w, const QTransform& back)
{
    // The extra device unit on each side is widened along with the window before it is mapped back
    // to current space.
    return back.mapRect(w.deviceRect.adjusted(-1, -1, 1, 1));
}

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) && std::isfinite(r.bottom());
}

QPainterPath strokeIndexed(const QPainter& painter, const LineIndex& index, double margin)
{
    const LineIndex::Level& whole = index.whole();
    const std::optional<PointReduction::Window> w = PointReduction::window(painter, margin);
    if (!w)
        return plainPath(whole.points, whole.closed);
    const double stretch = PointReduction::largestStretch(w->toDevice);
    const LineIndex::Level& level = index.level(stretch, w->deviceTolerance);
    const QTransform back = w->toDevice.inverted();
    // The level's points are already simplified by level.tolerance in current units, which comes
    // to level.tolerance × stretch on the device, so reduced() gets only the rest of the budget. A
    // deviceTolerance of 0.5 with a level tolerance of 0.1 at a stretch of 2 leaves 0.3.
    return runsPath(clippedThrough(level.points, level.closed, w->toDevice, w->deviceRect,
                                   level.segmentsNear(nearWindow(*w, back))),
                    level.closed, w->deviceTolerance - level.tolerance * stretch, back);
}

// The polygon as regionOf() cuts it, each chunk that misses the window replaced by the
// line from its first point to the next chunk's: both lie in the chunk's box, outside the
// window, so every point of the window is wound round as often as by the whole polygon.
QPainterPath regionIndexed(const QPainter& painter, const LineIndex& index, double margin)
{
    const LineIndex::Level& whole = index.whole();
    const std::optional<PointReduction::Window> w = PointReduction::window(painter, margin);
    if (!w)
        return plainPath(whole.points, true);
    const double stretch = PointReduction::largestStretch(w->toDevice);
    const LineIndex::Level& level = index.level(stretch, w->deviceTolerance);
    const QTransform back = w->toDevice.inverted();
    const QRectF near = nearWindow(*w, back);
    // Without finite points a chunk's box leaves some out: every chunk is taken whole.
    const bool skips = index.finite() && finiteRect(near);
    const QList<QPointF>& points = level.points;
    const qsizetype segments = level.segments();
    QList<QPointF> device;
    // Chunks are walked in order, so the device polygon keeps the order and winding of the points.
    for (qsizetype c = 0; c < level.boxes.size(); ++c) {
        const qsizetype from = c * LineIndex::chunkSegments;
        const qsizetype to =
            skips && !level.chunkMeets(c, near) ? from + 1 : std::min(from + LineIndex::chunkSegments, segments);
        for (qsizetype i = from; i < to; ++i)
            device.append(w->toDevice.map(points[i]));
    }
    const QList<QPointF> inside = PointReduction::clippedPolygon(device, w->deviceRect);
    QPainterPath path;
    if (inside.size() < 3)
        return path;
    // The budget is split between the level and reduced() the same way as for strokes.
    path.addPolygon(
        back.map(QPolygonF(PointReduction::reduced(inside, w->deviceTolerance - level.tolerance * stretch))));
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath PointReduction::stroke(const QPainter& painter, const QList<QPointF>& points, bool closed, double margin)
{
    return strokeOf(painter, points, closed, margin);
}

QPainterPath PointReduction::stroke(const QPainter& painter, const QList<PagePoint>& points, bool closed, double margin)
{
    // When LineIndex::of() gives no index, the points are clipped and reduced directly.
    if (const std::shared_ptr<const LineIndex> index = LineIndex::of(points, closed))
        return strokeIndexed(painter, *index, margin);
    return strokeOf(painter, points, closed, margin);
}

QPainterPath PointReduction::stroke(const QPainter& painter, const QList<PagePoint>& points, QPointF first,
                                    QPointF last, double margin)
{
    // first and last replace the line's end points, both for the index and for the fallback.
    if (const std::shared_ptr<const LineIndex> index = LineIndex::of(points, false, first, last))
        return strokeIndexed(painter, *index, margin);
    QList<QPointF> line;
    line.reserve(points.size());
    for (const PagePoint& p : points)
        line.append(p.qPointF());
    if (!line.isEmpty()) {
        line.first() = first;
        line.last() = last;
    }
    return strokeOf(painter, line, false, margin);
}

QPainterPath PointReduction::region(const QPainter& painter, const QList<PagePoint>& points, double margin)
{
    if (const std::shared_ptr<const LineIndex> index = LineIndex::of(points, true))
        return regionIndexed(painter, *index, margin);
    return regionOf(painter, points, margin);
}

QList<QList<QPointF>> PointReduction::clipped(const LineIndex::Level& level, const QTransform& toDevice,
                                              const QRectF& deviceRect)
{
    const QTransform back = toDevice.inverted();
    // The one-unit margin matches the one nearWindow() adds for strokes.
    return clippedThrough(level.points, level.closed, toDevice, deviceRect,
                          level.segmentsNear(back.mapRect(deviceRect.adjusted(-1, -1, 1, 1))));
}

QList<QPointF> PointReduction::reduced(const QList<QPointF>& points, double tolerance)
{
    const qsizetype n = points.size();
    // Two points or fewer, or a tolerance that is not positive (NaN included), are returned
    // unchanged.
    if (n <= 2 || !(tolerance > 0))
        return points;
    QList<QPointF> result;
    result.append(points.first());

    // The run from anchor: every point passed since lies within tolerance of a segment from
    // anchor whose direction is within [lo, hi] (about the direction ref) and whose length
    // is at least reach.
    QPointF anchor = points.first();
    QPointF candidate = anchor;
    bool hasCone = false;
    double ref = 0, lo = 0, hi = 0, reach = 0;
    // pass() narrows the cone of directions. A point at distance r from the anchor lies within
    // tolerance of every ray whose angle from it is at most asin(tolerance / r): with tolerance 1
    // and r = 2, that is π/6 on either side.
    const auto pass = [&](const QPointF& q) {
        const QPointF d = q - anchor;
        const double r = std::hypot(d.x(), d.y());
        // reach grows with each point passed, so the point that ends a run can be no nearer the
        // anchor than any point it stands for.
        reach = std::max(reach, r);
        // A point within tolerance of the anchor fits every direction, so it does not narrow the
        // cone.
        if (!(r > tolerance))
            return;
        const double half = std::asin(tolerance / r);
        const double angle = std::atan2(d.y(), d.x());
        if (!hasCone) {
            hasCone = true;
            ref = angle;
            lo = -half;
            hi = half;
            return;
        }
        // Angles are measured from ref and wrapped, so the cone never splits across ±π.
        const double c = wrapped(angle - ref);
        lo = std::max(lo, c - half);
        hi = std::min(hi, c + half);
    };
    const auto fits = [&](const QPointF& p) {
        // Until some point lies beyond tolerance, any point may end the run.
        if (!hasCone)
            return true;
        const QPointF d = p - anchor;
        if (std::hypot(d.x(), d.y()) < reach || lo > hi)
            return false;
        const double c = wrapped(std::atan2(d.y(), d.x()) - ref);
        return c >= lo && c <= hi;
    };
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF& p = points[i];
        // When p cannot end the run, the last point that could is kept and becomes the new anchor.
        // The cone starts again from it, and p is passed into the new run.
        if (!fits(p)) {
            result.append(candidate);
            anchor = candidate;
            hasCone = false;
            reach = 0;
        }
        pass(p);
        candidate = p;
    }
    // The last point is always kept, even when it equals the first and is the only other point.
    if (result.last() != candidate || result.size() == 1)
        result.append(candidate);
    return result;
}

QList<QList<QPointF>> PointReduction::clipped(const QList<QPointF>& points, bool closed, const QRectF& rect)
{
    return clippedThrough(points, closed, QTransform(), rect);
}

QList<QPointF> PointReduction::clippedPolygon(const QList<QPointF>& points, const QRectF& rect)
{
    QList<QPointF> result;
    result.reserve(points.size());
    for (const QPointF& p : points) {
        // Points that are not finite are dropped before cutting, so the cut never meets a NaN.
        if (PointReduction::isFinitePoint(p))
            result.append(p);
    }
    const double left = rect.left(), right = rect.right(), top = rect.top(), bottom = rect.bottom();
    const auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& b) {
            const double t = (x - a.x()) / (b.x() - a.x());
            return QPointF(x, a.y() + t * (b.y() - a.y()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& b) {
            const double t = (y - a.y()) / (b.y() - a.y());
            return QPointF(a.x() + t * (b.x() - a.x()), y);
        };
    };
    // Four passes are made, one for each side, and each pass keeps the polygon closed by adding
    // edges along its side.
    result = cutBy(
        result, [left](const QPointF& p) { return p.x() >= left; }, atX(left));
    result = cutBy(
        result, [right](const QPointF& p) { return p.x() <= right; }, atX(right));
    result = cutBy(
        result, [top](const QPointF& p) { return p.y() >= top; }, atY(top));
    result = cutBy(
        result, [bottom](const QPointF& p) { return p.y() <= bottom; }, atY(bottom));
    return result;
}

bool PointReduction::clipSegment(const QPointF& a, const QPointF& b, const QRectF& rect, double& t0, double& t1)
{
    // This is the Liang–Barsky method. For each side, p[k] is how fast the segment moves outwards
    // and q[k] is how far a lies inside; the crossing at q / p narrows [t0, t1].
    t0 = 0;
    t1 = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to a side lies wholly outside when a is beyond that side; otherwise
        // the side sets no limit.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double r = q[k] / p[k];
        // Moving inwards (p < 0) the crossing is an entry and raises t0; moving outwards it is an
        // exit and lowers t1. With a at x = −1, b at x = 3 and the left side at 0, p = −4, q = −1
        // and t0 = 0.25.
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}
