// Lines, arrows and polylines, and the stroke tools other kinds share: line endings,
// filleted and chamfered corners, and text set into gaps of a line.
#include "MarkupRenderer.h"

#include "LabelLine.h"
#include "LineIndex.h"
#include "LineTextPlacement.h"
#include "PainterHelpers.h"
#include "PointReduction.h"
#include "RasterStroker.h"
#include "RegionCutter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Euclidean length of a vector; it measures segment lengths and turns direction vectors into unit
// vectors throughout this file.
double stepLength(QPointF v)
{
    return std::hypot(v.x(), v.y());
}
// The z part of the 2D cross product; for unit vectors its size is the sine of the angle between
// them, which addCorner uses to spot nearly straight corners.
double stepCross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}
// For unit vectors this is the cosine of the angle between them, which addCorner feeds to acos.
double stepDot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Strokes with whatever pen the painter holds, going through RasterStroker rather than
// QPainter::strokePath.
void stroke(QPainter& painter, const QPainterPath& path)
{
    RasterStroker::stroke(painter, path, painter.pen());
}

// The path is taken by value so the fill rule is set on a copy; winding fill keeps overlapping
// subpaths, such as two endings added to one path, from cancelling into holes.
void fill(QPainter& painter, QPainterPath path)
{
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, painter.brush());
}

// The first point starts the path and each later one is joined by a straight segment; an empty
// list gives an empty path.
QPainterPath polygonPath(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed)
        path.closeSubpath();
    return path;
}

// Trimming makes a label of only whitespace count as empty, which lineTextSlots treats as no
// label.
QString trimmedLabel(const LineText& lineText)
{
    return lineText.text.trimmed();
}

// Laid out from the trimmed text, so the measured bounds leave out surrounding whitespace.
LabelLine labelLine(const MarkupRenderer::LineTextRun& run)
{
    return LabelLine::make(trimmedLabel(run.lineText), run.lineText.size, run.style);
}

// The corner rule at vertex v between u and w (see corneredPath).
void addCorner(QPainterPath& path, QPointF u, QPointF v, QPointF w, const CornerStyle& corner)
{
    // The corner is cut back a distance t along both edges, and t is at most half of each edge, so
    // two corners sharing an edge never overlap: corner size 10 with edges of 8 and 30 gives t =
    // 4.
    const double lenIn = stepLength(v - u);
    const double lenOut = stepLength(w - v);
    if (lenIn > 0 && lenOut > 0) {
        const double t = std::min({corner.size, lenIn / 2, lenOut / 2});
        const QPointF a = (u - v) / lenIn;
        const QPointF b = (w - v) / lenOut;
        // A cut under 0.05, or edges whose unit vectors have |sine| ≤ 0.001 (nearly straight on or
        // folded back), falls through to a plain sharp vertex below.
        if (t > 0.05 && std::abs(stepCross(a, b)) > 0.001) {
            path.lineTo(v + t * a);
            if (corner.treatment == CornerTreatment::fillet) {
                // theta is the angle between the edges as seen from v; an arc tangent to both
                // edges at distance t from v has radius t·tan(theta/2), so a right angle gives
                // radius t. The clamp keeps rounding from pushing the dot product outside acos's
                // domain.
                const double theta = std::acos(std::clamp(stepDot(a, b), -1.0, 1.0));
                const double radius = t * std::tan(theta / 2);
                if (radius > 0.01) {
                    PainterHelpers::addTangentArc(path, v, v + t * b, radius);
                    return;
                }
            }
            // Chamfer, or a fillet whose radius came out too small: a straight cut between the two
            // trim points.
            path.lineTo(v + t * b);
            return;
        }
    }
    // A zero-length edge or a skipped corner keeps the vertex sharp.
    path.lineTo(v);
}

} // namespace

// Only the two filled arrows count as closed; drawLine and drawPolyline shorten the shaft by their
// size so the stroke ends at the arrow's base instead of showing through its tip.
bool MarkupRenderer::isClosedEnding(LineEndingShape shape)
{
    return shape == LineEndingShape::closedArrow || shape == LineEndingShape::reverseClosedArrow;
}

// With nothing to draw it returns before save, so painter state is untouched. The dash is cleared
// so ending outlines come out solid, and fills go down before strokes.
void MarkupRenderer::drawEnding(QPainter& painter, const LineEnding& ending, QPointF at, QPointF outward)
{
    QPainterPath fills;
    QPainterPath strokes;
    addEnding(fills, strokes, ending, at, outward);
    if (fills.isEmpty() && strokes.isEmpty())
        return;
    painter.save();
    PainterHelpers::clearDash(painter);
    if (!fills.isEmpty())
        fill(painter, fills);
    if (!strokes.isEmpty())
        stroke(painter, strokes);
    painter.restore();
}

// o must be a unit vector pointing away from the line, n is o turned a quarter turn, h is half the
// size and base lies s back from the tip. At (0,0) with o = (1,0) and s = 10, a closed arrow is
// the triangle (0,0), (-10,4), (-10,-4).
void MarkupRenderer::addEnding(QPainterPath& fills, QPainterPath& strokes, const LineEnding& ending, QPointF at,
                               QPointF outward)
{
    const double s = ending.size;
    // Shape none, and a size that is zero, negative, NaN (which fails s > 0) or infinite, add
    // nothing.
    if (ending.shape == LineEndingShape::none || !(s > 0) || !std::isfinite(s))
        return;
    const QPointF& p = at;
    const QPointF o = outward;
    const QPointF n(-o.y(), o.x());
    const double h = s / 2;
    const QPointF base = p - s * o;
    switch (ending.shape) {
    case LineEndingShape::none:
        break;
    case LineEndingShape::square:
        // A square of side s centred on the end point, with sides along and across the line.
        fills.addPath(polygonPath({p + h * o + h * n, p + h * o - h * n, p - h * o - h * n, p - h * o + h * n}, true));
        break;
    case LineEndingShape::circle:
        fills.addEllipse(p, h, h);
        break;
    case LineEndingShape::diamond:
        fills.addPath(polygonPath({p + h * o, p + h * n, p - h * o, p - h * n}, true));
        break;
    case LineEndingShape::openArrow:
        // An open arrow is a stroked chevron whose arms reach back to base, each 0.4·s to the
        // side.
        strokes.addPath(polygonPath({base + 0.4 * s * n, p, base - 0.4 * s * n}, false));
        break;
    case LineEndingShape::closedArrow:
        fills.addPath(polygonPath({p, base + 0.4 * s * n, base - 0.4 * s * n}, true));
        break;
    case LineEndingShape::butt:
        strokes.addPath(polygonPath({p + h * n, p - h * n}, false));
        break;
    case LineEndingShape::reverseOpenArrow:
        // The reverse arrows put the tip at base, pointing back along the line, with the wide side
        // at the end point.
        strokes.addPath(polygonPath({p + 0.4 * s * n, base, p - 0.4 * s * n}, false));
        break;
    case LineEndingShape::reverseClosedArrow:
        fills.addPath(polygonPath({base, p + 0.4 * s * n, p - 0.4 * s * n}, true));
        break;
    case LineEndingShape::slash: {
        // 0.7071·h along o + n (length √2) gives a 45° stroke of half-length h, so the slash is s
        // long.
        const double k = 0.7071 * h;
        strokes.addPath(polygonPath({p + k * (o + n), p - k * (o + n)}, false));
        break;
    }
    }
}

// With fewer than three points there is nothing to round and the points are just joined. A closed
// path starts at the midpoint of its closing edge so the first vertex gets a corner too; an open
// path corners only interior vertices and keeps both ends exact.
QPainterPath MarkupRenderer::corneredPath(const QList<QPointF>& points, bool closed, const CornerStyle& corner)
{
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0)
        return path;
    if (n < 3) {
        path.moveTo(points[0]);
        for (qsizetype i = 1; i < n; ++i)
            path.lineTo(points[i]);
        if (closed)
            path.closeSubpath();
        return path;
    }
    if (closed) {
        path.moveTo((points[n - 1] + points[0]) / 2);
        for (qsizetype i = 0; i < n; ++i)
            addCorner(path, points[(i + n - 1) % n], points[i], points[(i + 1) % n], corner);
        path.closeSubpath();
    } else {
        path.moveTo(points[0]);
        for (qsizetype i = 1; i + 1 < n; ++i)
            addCorner(path, points[i - 1], points[i], points[i + 1], corner);
        path.lineTo(points[n - 1]);
    }
    return path;
}

// No resolved line text means no run; the text colour falls back to the stroke colour, and the
// page rotation is stored normalized.
std::optional<MarkupRenderer::LineTextRun> MarkupRenderer::lineTextRun(const Markup& markup, int pageRotation)
{
    const std::optional<LineText> lineText = markup.resolvedLineText();
    if (!lineText)
        return std::nullopt;
    const MarkupColor color = markup.style.textColor.value_or(markup.style.color);
    return LineTextRun{*lineText, markup.style, color.qColor(), normalizedRotation(pageRotation)};
}

// Places labels at equal shares of the line's arc length, each lying wholly within one segment.
// Fewer than two points, a blank label or a total length that is zero, NaN or infinite place
// nothing.
QList<MarkupRenderer::LineTextSlot> MarkupRenderer::lineTextSlots(const QList<QPointF>& along,
                                                                  const LineTextRun& labels, double vertexClearance)
{
    QList<LineTextSlot> placed;
    const qsizetype n = along.size();
    if (n < 2 || trimmedLabel(labels.lineText).isEmpty())
        return placed;
    QList<double> cumulative(n, 0.0);
    for (qsizetype i = 1; i < n; ++i)
        cumulative[i] = cumulative[i - 1] + stepLength(along[i] - along[i - 1]);
    const double total = cumulative[n - 1];
    if (!(total > 0) || !std::isfinite(total))
        return placed;

    // The slot is the label's bounds padded by 0.6 × the text size on each side across the line,
    // and by one pad in height.
    const QRectF bounds = labelLine(labels).bounds();
    const double pad = 0.6 * labels.lineText.size;
    const double width = bounds.width() + 2 * pad;
    const double height = bounds.height() + pad;
    if (!(width > 0))
        return placed;

    // A total of 500, width 40 and spacing 100 gives floor(500 / max(100, 44)) = 5 labels, centred
    // at 50, 150 … 450; at least one label is always tried.
    const double count = std::max(std::floor(total / std::max(labels.lineText.spacing, 1.1 * width)), 1.0);
    // A label per 1.1 widths at most: a count this large means a degenerate input.
    if (!std::isfinite(count) || count > 1.0e6)
        return placed;
    const int k = int(count);
    const double halfExtent = vertexClearance + width / 2;
    const double rotation = normalizedRotation(labels.pageRotation) * std::numbers::pi / 180;
    qsizetype i = 0;
    for (int j = 0; j < k; ++j) {
        // m is the middle of the j-th share. Because m only increases, i moves forward only, and
        // it stops on the last segment.
        const double m = total / k * (j + 0.5);
        while (i + 2 < n && m > cumulative[i + 1])
            ++i;
        const double segment = cumulative[i + 1] - cumulative[i];
        // A label is dropped rather than bent around a vertex: with width 40 and clearance 10 it
        // needs 30 of the same segment on each side of m.
        if (!(segment > 0) || m - halfExtent < cumulative[i] || m + halfExtent > cumulative[i + 1])
            continue;
        const QPointF dir = (along[i + 1] - along[i]) / stepLength(along[i + 1] - along[i]);
        const QPointF center = along[i] + (m - cumulative[i]) * dir;
        // The segment's angle relative to the page rotation is wrapped into (-π, π]; beyond a
        // quarter turn either way the text would read upside down on the display, so its angle is
        // turned by π.
        const double alpha = std::atan2(dir.y(), dir.x());
        double delta = std::fmod(alpha - rotation, 2 * std::numbers::pi);
        if (delta <= -std::numbers::pi)
            delta += 2 * std::numbers::pi;
        else if (delta > std::numbers::pi)
            delta -= 2 * std::numbers::pi;
        const bool upsideDown = delta < -std::numbers::pi / 2 + 1e-9 || delta > std::numbers::pi / 2 + 1e-9;
        placed.append({center, upsideDown ? alpha + std::numbers::pi : alpha, width, height});
    }
    return placed;
}

namespace {

// Labels keep clear of vertices by the corner size so they do not sit on a fillet or chamfer;
// without a corner style the clearance is 0.
double lineTextClearance(const MarkupRenderer::LineTextRun& labels)
{
    return labels.style.corner ? labels.style.corner->size : 0;
}

// strokeWithLineText over labels already placed.
void strokeAroundSlots(QPainter& painter, const QPainterPath& path, const LineTextPlacement& placement,
                       const MarkupRenderer::LineTextRun& labels)
{
    using LineTextSlot = MarkupRenderer::LineTextSlot;
    // With no slots the line is one plain stroke.
    if (placement.all().isEmpty()) {
        stroke(painter, path);
        return;
    }
    // Only labels that can show are cut out and drawn, found by where they lie: a long line
    // with many labels costs what its visible part costs.
    const QRectF visible = PainterHelpers::visibleRect(painter);
    // The transform's area scale, passed on with the visible rect so placement.shown can choose
    // which slots to draw.
    const double deviceArea = std::abs(painter.combinedTransform().determinant());
    QList<LineTextSlot> shown;
    QList<QPolygonF> cutouts;
    for (const qsizetype i : placement.shown(visible, deviceArea)) {
        shown.append(placement.all()[i]);
        cutouts.append(LineTextPlacement::cutout(shown.last()));
    }
    if (shown.isEmpty()) {
        stroke(painter, path);
        return;
    }

    // The stroke shows everywhere but in the label boxes: an even-odd clip of one rectangle
    // round everything, with the boxes as holes.
    const double margin = painter.pen().widthF() + 1;
    QRectF outer = path.controlPointRect().united(visible);
    for (const QPolygonF& cut : cutouts)
        outer = outer.united(cut.boundingRect());
    QPainterPath clip;
    // Under odd-even fill each box inside the outer rectangle becomes a hole.
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(outer.adjusted(-margin, -margin, margin, margin));
    for (const QPolygonF& cut : cutouts) {
        clip.addPolygon(cut);
        clip.closeSubpath();
    }
    const QPen& pen = painter.pen();
    const QTransform toDevice = painter.combinedTransform();
    // Pen width scaled by the square root of |determinant|, the mean linear scale: width 0.5 at
    // scale 2 gives 0.5·√4 = 1.
    const double deviceWidth = pen.widthF() * std::sqrt(std::abs(toDevice.determinant()));
    const QPaintEngine* engine = painter.paintEngine();
    // A solid line at most one device pixel wide on a raster engine is cut into pieces in device
    // coordinates and stroked there, with the transform reset and the pen set to its device width;
    // anything else is clipped.
    if (engine && engine->type() == QPaintEngine::Raster && deviceWidth <= 1 && pen.style() == Qt::SolidLine) {
        // A hairline on a raster target: cut instead of clipped (see RegionCutter).
        const QPainterPath pieces = RegionCutter(clip, toDevice).inside(path, toDevice);
        QPen devicePen = pen;
        devicePen.setWidthF(deviceWidth);
        painter.save();
        painter.resetTransform();
        RasterStroker::stroke(painter, pieces, devicePen);
        painter.restore();
    } else {
        // save and restore keep the clip from reaching the label drawing below or the caller.
        painter.save();
        painter.setClipPath(clip, Qt::IntersectClip);
        stroke(painter, path);
        painter.restore();
    }

    const LabelLine line = labelLine(labels);
    if (line.text.isEmpty())
        return;
    // Shifting by minus the bounds' centre centres each label on its slot centre; the slot angle
    // is in radians and rotate takes degrees.
    const QPointF origin = -line.bounds().center();
    for (const LineTextSlot& slot : shown) {
        painter.save();
        PainterHelpers::clearDash(painter);
        painter.translate(slot.center);
        painter.rotate(slot.angle * 180 / std::numbers::pi);
        line.draw(painter, origin, labels.color);
        painter.restore();
    }
}

// True on a raster device where a label's box comes out less than half a pixel high.
bool labelsTooSmallToShow(const QPainter& painter, const QRectF& labelBox)
{
    // A label box height scaled by PointReduction::largestStretch of the painter's transform below
    // 0.5 counts as too small; other engines always draw labels.
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster &&
           labelBox.height() * PointReduction::largestStretch(painter.combinedTransform()) < 0.5;
}

} // namespace

void MarkupRenderer::strokeWithLineText(QPainter& painter, const QPainterPath& path, const QList<QPointF>& along,
                                        const LineTextRun& labels)
{
    // The slots are worked out anew on every call; drawPolyline uses a cached placement instead
    // when it can get a LineIndex.
    strokeAroundSlots(painter, path, LineTextPlacement(lineTextSlots(along, labels, lineTextClearance(labels))),
                      labels);
}

// Only the first two points are used. A zero, NaN or infinite length draws nothing at all, endings
// included.
void MarkupRenderer::drawLine(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    const QPointF p0 = markup.points[0].qPointF();
    const QPointF p1 = markup.points[1].qPointF();
    const double len = stepLength(p1 - p0);
    if (!(len > 0) || !std::isfinite(len))
        return;
    const QPointF d = (p1 - p0) / len;
    const LineEnding start = markup.resolvedStartEnding();
    const LineEnding end = markup.resolvedEndEnding();
    const double a = isClosedEnding(start.shape) ? start.size : 0;
    const double b = isClosedEnding(end.shape) ? end.size : 0;
    // The shaft is dropped when the closed endings meet or overlap, while the endings still draw:
    // length 20 with two closed endings of size 12 gives 24 ≥ 20.
    if (a + b < len) {
        const QPointF s = p0 + a * d;
        const QPointF e = p1 - b * d;
        QPainterPath shaft;
        shaft.moveTo(s);
        shaft.lineTo(e);
        if (const auto run = lineTextRun(markup, pageRotation))
            strokeWithLineText(painter, shaft, {s, e}, *run);
        else
            stroke(painter, shaft);
    }
    // Endings sit on the stored end points, not on the shortened shaft, and point away from the
    // line.
    drawEnding(painter, start, p0, -d);
    drawEnding(painter, end, p1, d);
}

void MarkupRenderer::drawPolyline(QPainter& painter, const Markup& markup, const std::optional<LineTextRun>& labels)
{
    const QList<PagePoint>& points = markup.points;
    const qsizetype n = points.size();
    if (n < 2)
        return;
    const LineEnding start = markup.resolvedStartEnding();
    const LineEnding end = markup.resolvedEndEnding();
    // The line stops short of closed endings: its first and last points as drawn.
    QPointF first = points[0].qPointF();
    QPointF last = points[n - 1].qPointF();
    const QPointF second = points[1].qPointF();
    const double firstLength = stepLength(second - first);
    if (firstLength > 0 && isClosedEnding(start.shape) && start.size > 0 && start.size < firstLength)
        first += (second - first) / firstLength * start.size;
    const QPointF beforeLast = n == 2 ? first : points[n - 2].qPointF();
    const double lastLength = stepLength(last - beforeLast);
    if (lastLength > 0 && isClosedEnding(end.shape) && end.size > 0 && end.size < lastLength)
        last -= (last - beforeLast) / lastLength * end.size;
    // The points as drawn, made only where the whole line is walked.
    const auto drawnPoints = [&] {
        QList<QPointF> q;
        q.reserve(n);
        for (const PagePoint& p : points)
            q.append(p.qPointF());
        q.first() = first;
        q.last() = last;
        return q;
    };

    QPainterPath path;
    // A corner style always takes the full point list; otherwise a solid pen goes to
    // PointReduction with the stored points, the moved ends and half the pen width, and a dashed
    // pen gets the full polygon.
    if (markup.style.corner) {
        path = corneredPath(drawnPoints(), false, *markup.style.corner);
    } else if (painter.pen().style() == Qt::SolidLine) {
        // Very many points are drawn for what can show (a dash runs on from the line's
        // start, so a dashed line is drawn whole). The stored points are indexed: a line
        // that stops short of its endings is the stored line with its ends moved.
        path = PointReduction::stroke(painter, points, first, last, painter.pen().widthF() / 2);
    } else {
        path.addPolygon(QPolygonF(drawnPoints()));
    }
    // Labels this small would only leave specks of gaps, so the line is stroked whole.
    if (labels && labelsTooSmallToShow(painter, labelLine(*labels).bounds())) {
        // Labels far smaller than a pixel (a huge line seen whole, as a thumbnail shows it)
        // could show as nothing but specks where the line breaks for them: it runs on.
        stroke(painter, path);
    } else if (labels) {
        // Where the labels of a long line go is worked out once for its stored points: it
        // walks the whole line.
        const std::shared_ptr<const LineIndex> index = LineIndex::of(points, false, first, last);
        if (index) {
            const QRectF box = labelLine(*labels).bounds();
            const double clearance = lineTextClearance(*labels);
            const std::size_t key =
                qHashMulti(0, 3, labels->lineText, box.width(), box.height(), labels->pageRotation, clearance);
            const auto placed = index->kept<LineTextPlacement>(
                key, [&] { return LineTextPlacement(lineTextSlots(drawnPoints(), *labels, clearance)); });
            strokeAroundSlots(painter, path, *placed, *labels);
        } else {
            strokeWithLineText(painter, path, drawnPoints(), *labels);
        }
    } else {
        stroke(painter, path);
    }

    // Endings use the stored end points and stored end segments, not the shortened ones; a
    // zero-length end segment has no direction, so its ending is skipped.
    const QPointF startOut = points[0].qPointF() - second;
    if (stepLength(startOut) > 0)
        drawEnding(painter, start, points[0].qPointF(), startOut / stepLength(startOut));
    const QPointF endOut = points[n - 1].qPointF() - points[n - 2].qPointF();
    if (stepLength(endOut) > 0)
        drawEnding(painter, end, points[n - 1].qPointF(), endOut / stepLength(endOut));
}
