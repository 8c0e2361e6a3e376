// Hatch patterns: construction-drawing material conventions and plain line families.
//
// Only what can show is generated: every painter works on the visible part of its
// rectangle (PainterHelpers::visibleRect), while each pattern keeps its own anchor (the
// centre of the region for stripes, the turned square for row patterns, the page grid for
// the cell patterns), so the marks drawn are exactly the visible marks of the whole pattern.
#include "MarkupRenderer.h"

#include "PainterHelpers.h"
#include "PointReduction.h"
#include "RasterStroker.h"
#include "RegionCutter.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double degrees = pi / 180;

// A bound on the marks of one family, against degenerate input (a huge region at the
// smallest spacing): far more than any screen can show.
constexpr double maxMarks = 4.0e6;

// Where the marks of one hatch go. On a PDF (or any vector target) the caller has clipped
// to the region and marks are stroked as they are. On a raster target the region is not a
// clip: Qt's raster engine strokes thin lines many times more slowly under a path clip, so
// the marks are cut at the region's outline here (non-zero winding, in device space, where
// the outline is flattened finely) and drawn unclipped. Discs, which are filled, keep a clip.
struct Marks
{
    QPainter& painter;
    const QPainterPath* region = nullptr; // page space; set when marks are cut here
    std::optional<RegionCutter> cutter;

    Marks(QPainter& p, const QPainterPath* cutTo) : painter(p), region(cutTo)
    {
        if (region)
            cutter.emplace(*region, painter.combinedTransform());
    }

    void stroke(const QPainterPath& path)
    {
        if (path.isEmpty())
            return;
        if (!cutter) {
            RasterStroker::stroke(painter, path, painter.pen());
            return;
        }
        const QTransform toDevice = painter.combinedTransform();
        // Marks wholly inside the region are drawn as they are; marks across its outline
        // are cut; marks outside are dropped.
        QPainterPath whole;
        QPainterPath crossing;
        QPainterPath mark;
        bool curved = false;
        auto finishMark = [&] {
            if (mark.isEmpty())
                return;
            const QRectF span = toDevice.mapRect(mark.controlPointRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
            if (!span.intersects(cutter->deviceBounds())) {
                // outside
            } else if (cutter->outlineCrosses(span)) {
                crossing.addPath(mark);
            } else if (cutter->contains(span.center())) {
                // Qt strokes curves far faster one mark at a time than as one long path.
                if (curved)
                    RasterStroker::stroke(painter, mark, painter.pen());
                else
                    whole.addPath(mark);
            }
            mark = QPainterPath();
            curved = false;
        };
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                finishMark();
                mark.moveTo(e);
                break;
            case QPainterPath::LineToElement:
                mark.lineTo(e);
                break;
            case QPainterPath::CurveToElement:
                mark.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                curved = true;
                i += 2;
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        finishMark();
        if (!whole.isEmpty())
            RasterStroker::stroke(painter, whole, painter.pen());
        const QPainterPath inside = cutter->inside(crossing, toDevice);
        if (inside.isEmpty())
            return;
        QPen pen = painter.pen();
        pen.setWidthF(pen.widthF() * std::sqrt(std::abs(toDevice.determinant())));
        painter.save();
        painter.resetTransform();
        RasterStroker::stroke(painter, inside, pen);
        painter.restore();
    }

    // Discs one by one: Qt fills a single path of many ellipses an order of magnitude slower.
    void discs(const QList<QPointF>& centres, double radius)
    {
        if (centres.isEmpty())
            return;
        painter.save();
        if (region)
            painter.setClipPath(*region, Qt::IntersectClip);
        painter.setPen(Qt::NoPen);
        for (const QPointF& c : centres)
            painter.drawEllipse(c, radius, radius);
        painter.restore();
    }
};

// Integer range [lo, hi] of indices, clamped into qint64; empty when lo > hi.
struct IndexRange
{
    qint64 lo = 0;
    qint64 hi = -1;
    bool empty() const { return lo > hi; }
    double count() const { return empty() ? 0 : double(hi) - double(lo) + 1; }
};

qint64 toIndex(double value)
{
    constexpr double limit = 4.0e18;
    if (!(value > -limit))
        return qint64(-limit);
    if (!(value < limit))
        return qint64(limit);
    return qint64(value);
}

IndexRange intersect(IndexRange a, IndexRange b)
{
    return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
}

// Indices i ≥ 0 with start + i·step ≤ end (computed as a fused multiply-add, as drawn).
IndexRange stepsUpTo(double start, double end, double step)
{
    if (!(step > 0) || start > end)
        return {};
    qint64 hi = toIndex(std::floor((end - start) / step));
    while (std::fma(double(hi + 1), step, start) <= end)
        ++hi;
    while (hi >= 0 && std::fma(double(hi), step, start) > end)
        --hi;
    return {0, hi};
}

// Indices i with start + i·step inside [from, to].
IndexRange stepsWithin(double start, double step, double from, double to)
{
    if (!(step > 0) || from > to)
        return {};
    return {toIndex(std::ceil((from - start) / step)), toIndex(std::floor((to - start) / step))};
}

QRectF grown(const QRectF& rect, double margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

// --- Line families ---

// Parallel lines at angle phi (radians) through the centre of bounds, spacing p, shifted
// by offset along their normal; only those crossing visible, cut to it.
void drawStripes(Marks& marks, double phi, double p, double offset, const QRectF& bounds, const QRectF& visible)
{
    const QPointF c = bounds.center();
    const double reach = p + std::hypot(bounds.width(), bounds.height()) / 2;
    const qint64 n = toIndex(std::ceil(reach / p));
    const QPointF dir(std::cos(phi), std::sin(phi));
    const QPointF normal(-std::sin(phi), std::cos(phi));
    double dMin = std::numeric_limits<double>::infinity(), dMax = -dMin, tMin = dMin, tMax = -dMin;
    for (const QPointF& corner : {visible.topLeft(), visible.topRight(), visible.bottomLeft(), visible.bottomRight()}) {
        const QPointF v = corner - c;
        const double d = v.x() * normal.x() + v.y() * normal.y();
        const double t = v.x() * dir.x() + v.y() * dir.y();
        dMin = std::min(dMin, d), dMax = std::max(dMax, d);
        tMin = std::min(tMin, t), tMax = std::max(tMax, t);
    }
    const IndexRange ks = intersect({-n, n}, stepsWithin(offset, p, dMin, dMax));
    const double t0 = std::max(-reach, tMin);
    const double t1 = std::min(reach, tMax);
    if (ks.empty() || t0 > t1 || ks.count() > maxMarks)
        return;
    QPainterPath path;
    for (qint64 k = ks.lo; k <= ks.hi; ++k) {
        const QPointF base = c + (offset + double(k) * p) * normal;
        path.moveTo(base + t0 * dir);
        path.lineTo(base + t1 * dir);
    }
    marks.stroke(path);
}

// --- Patterns turned with the page: drawn over the square Q about the origin ---

struct Turned
{
    QRectF square;  // Q
    QRectF visible; // the visible part, in the turned frame
};

void drawCoursedBond(Marks& marks, const Turned& f, double hc, double lu, double bond)
{
    const QRectF& q = f.square;
    const IndexRange rows = intersect(stepsUpTo(q.top(), q.bottom(), hc),
                                      stepsWithin(q.top(), hc, f.visible.top() - hc, f.visible.bottom()));
    if (rows.empty())
        return;
    const IndexRange allPerps = stepsUpTo(q.left() - lu, q.right(), lu);
    if (rows.count() * (allPerps.count() + 1) > maxMarks)
        return;
    QPainterPath path;
    const double x0 = std::max(q.left(), f.visible.left());
    const double x1 = std::min(q.right(), f.visible.right());
    for (qint64 j = rows.lo; j <= rows.hi; ++j) {
        const double y = q.top() + double(j) * hc;
        if (y >= f.visible.top() && x0 <= x1) {
            path.moveTo(x0, y);
            path.lineTo(x1, y);
        }
        const double start = q.left() - lu + (j % 2 != 0 ? bond : 0);
        const IndexRange perps =
            intersect(stepsUpTo(start, q.right(), lu), stepsWithin(start, lu, f.visible.left(), f.visible.right()));
        const double top = std::min(q.bottom(), y + hc);
        for (qint64 m = perps.lo; m <= perps.hi; ++m) {
            const double x = start + double(m) * lu;
            path.moveTo(x, y);
            path.lineTo(x, top);
        }
    }
    marks.stroke(path);
}

// Rows of marks at y = Q.minY + i·rowStep, x from Q.minX (+ oddShift on odd rows) in
// steps of xStep; mark(path, x, y) adds one mark. rowReach and xReach say how far a mark
// reaches from its row point (below/above and left/right), to pick the visible ones.
template <typename Mark>
void drawRows(Marks& marks, const Turned& f, double rowStep, double xStep, double oddShift, double reachBelow,
              double reachAbove, double reachSide, Mark&& mark)
{
    const QRectF& q = f.square;
    const IndexRange rows =
        intersect(stepsUpTo(q.top(), q.bottom(), rowStep),
                  stepsWithin(q.top(), rowStep, f.visible.top() - reachAbove, f.visible.bottom() + reachBelow));
    if (rows.empty() || rows.count() * (q.width() / xStep + 2) > maxMarks)
        return;
    for (qint64 i = rows.lo; i <= rows.hi; ++i) {
        const double y = q.top() + double(i) * rowStep;
        const double start = q.left() + (i % 2 != 0 ? oddShift : 0);
        const IndexRange xs =
            intersect(stepsUpTo(start, q.right(), xStep),
                      stepsWithin(start, xStep, f.visible.left() - reachSide, f.visible.right() + reachSide));
        QPainterPath path;
        for (qint64 k = xs.lo; k <= xs.hi; ++k)
            mark(path, start + double(k) * xStep, y, k);
        marks.stroke(path);
    }
}

void addSegment(QPainterPath& path, QPointF from, QPointF to)
{
    path.moveTo(from);
    path.lineTo(to);
}

const QPointF diagonal(0.7071, 0.7071);

void drawEarth(Marks& marks, const Turned& f, double s)
{
    drawRows(marks, f, 1.5 * s, 2.4 * s, 1.2 * s, 0, s, 2 * s, [&](QPainterPath& path, double x, double y, qint64) {
        addSegment(path, {x, y}, QPointF(x, y) + s * diagonal);
        addSegment(path, {x + 0.35 * s, y}, QPointF(x + 0.35 * s, y) + 0.65 * s * diagonal);
        addSegment(path, {x + 0.7 * s, y}, QPointF(x + 0.7 * s, y) + 0.35 * s * diagonal);
    });
}

void drawGroundSymbols(Marks& marks, const Turned& f, double s)
{
    drawRows(marks, f, 2 * s, 2.6 * s, 1.3 * s, 0.7 * s, 0, 0.6 * s,
             [&](QPainterPath& path, double x, double y, qint64) {
                 addSegment(path, {x - 0.6 * s, y}, {x + 0.6 * s, y});
                 addSegment(path, {x - 0.35 * s, y - 0.35 * s}, {x + 0.35 * s, y - 0.35 * s});
                 addSegment(path, {x - 0.175 * s, y - 0.7 * s}, {x + 0.175 * s, y - 0.7 * s});
             });
}

void drawDiagonalDashes(Marks& marks, const Turned& f, double s)
{
    drawRows(marks, f, s, 1.4 * s, 0.7 * s, 0, 0.5 * s, 0.5 * s, [&](QPainterPath& path, double x, double y, qint64) {
        addSegment(path, {x, y}, QPointF(x, y) + 0.7 * s * diagonal);
    });
}

void drawRoofTiles(Marks& marks, const Turned& f, double s)
{
    const double radius = 0.9 * s;
    drawRows(marks, f, 0.9 * s, 1.8 * s, 0.9 * s, 0, radius, radius,
             [&](QPainterPath& path, double x, double y, qint64 k) {
                 // After each arc the current point is the next centre, so every later arc of the
                 // row starts with a segment from there to its left end, along the row line.
                 if (path.elementCount() == 0 && k > 0)
                     path.moveTo(x, y);
                 PainterHelpers::addArc(path, {x, y}, radius, pi, 0, true);
                 path.moveTo(x + 1.8 * s, y);
             });
}

void drawWoodGrain(Marks& marks, const Turned& f, double s)
{
    const QRectF& q = f.square;
    const double amplitude = 0.18 * s;
    const double step = 0.5 * s;
    const IndexRange rows =
        intersect(stepsUpTo(q.top(), q.bottom(), s),
                  stepsWithin(q.top(), s, f.visible.top() - amplitude, f.visible.bottom() + amplitude));
    // Points x_k = Q.minX + k·step for k = 0 … K, K the first k whose predecessor lies past Q.maxX.
    const IndexRange points = stepsUpTo(q.left(), q.right(), step);
    if (rows.empty() || points.empty())
        return;
    const qint64 last = points.hi + 1;
    const IndexRange shown =
        intersect({0, last}, stepsWithin(q.left(), step, f.visible.left() - step, f.visible.right() + step));
    if (shown.empty() || rows.count() * shown.count() > maxMarks)
        return;
    QPainterPath path;
    for (qint64 i = rows.lo; i <= rows.hi; ++i) {
        const double y = q.top() + double(i) * s;
        const double phase = 2 * pi * MarkupRenderer::hatchNoise(i, 0, 0x6881fa03);
        for (qint64 k = shown.lo; k <= shown.hi; ++k) {
            const double x = q.left() + double(k) * step;
            const QPointF p(x, y + amplitude * std::sin(2 * pi * x / (5 * s) + phase));
            if (k == shown.lo)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
    }
    marks.stroke(path);
}

// --- Patterns fixed to the page grid ---

// Cells of side a over bounds, limited to those near visible.
template <typename Cell> void forEachCell(const QRectF& bounds, const QRectF& visible, double a, Cell&& cell)
{
    const IndexRange columns =
        intersect({toIndex(std::floor(bounds.left() / a)), toIndex(std::ceil(bounds.right() / a))},
                  {toIndex(std::floor(visible.left() / a)) - 1, toIndex(std::ceil(visible.right() / a)) + 1});
    const IndexRange rows =
        intersect({toIndex(std::floor(bounds.top() / a)), toIndex(std::ceil(bounds.bottom() / a))},
                  {toIndex(std::floor(visible.top() / a)) - 1, toIndex(std::ceil(visible.bottom() / a)) + 1});
    if (columns.empty() || rows.empty() || columns.count() * rows.count() > maxMarks)
        return;
    for (qint64 j = rows.lo; j <= rows.hi; ++j)
        for (qint64 i = columns.lo; i <= columns.hi; ++i)
            cell(i, j);
}

void drawConcrete(Marks& marks, double s, double w, const QRectF& bounds, const QRectF& visible)
{
    const double a = 2.2 * s;
    QPainterPath triangles;
    QList<QPointF> discs;
    const double discRadius = std::max(0.9 * w, 0.5);
    forEachCell(bounds, visible, a, [&](qint64 i, qint64 j) {
        auto v = [&](quint64 pattern) { return MarkupRenderer::hatchNoise(i, j, pattern); };
        const QPointF p(a * (double(i) + 0.2 + 0.6 * v(0x4f9ffb7)), a * (double(j) + 0.2 + 0.6 * v(0x9f3ff6e)));
        if (v(0xeedff25) < 0.4) {
            const double theta = 2 * pi * v(0x13e7fedc);
            for (int k = 0; k < 3; ++k) {
                const double angle = theta + k * 2 * pi / 3;
                const QPointF vertex = p + 0.275 * s * QPointF(std::cos(angle), std::sin(angle));
                if (k == 0)
                    triangles.moveTo(vertex);
                else
                    triangles.lineTo(vertex);
            }
            triangles.closeSubpath();
        } else {
            discs.append(p);
        }
    });
    marks.stroke(triangles);
    marks.discs(discs, discRadius);
}

void drawFragments(Marks& marks, double a, int sides, double q, const QRectF& bounds, const QRectF& visible)
{
    QPainterPath path;
    forEachCell(bounds, visible, a, [&](qint64 i, qint64 j) {
        auto v = [&](quint64 pattern) { return MarkupRenderer::hatchNoise(i, j, pattern); };
        const double theta0 = 2 * pi * v(0x40b1fc4b);
        const QPointF p(a * (double(i) + 0.3 + 0.4 * v(0x36bdfcdd)), a * (double(j) + 0.3 + 0.4 * v(0x3bb7fc94)));
        for (int k = 0; k < sides; ++k) {
            const double angle = theta0 + 2 * pi * k / sides;
            const double distance = q * (0.55 + 0.45 * v(1168899074ULL + 83492791ULL * quint64(k)));
            const QPointF vertex = p + distance * QPointF(std::cos(angle), std::sin(angle));
            if (k == 0)
                path.moveTo(vertex);
            else
                path.lineTo(vertex);
        }
        path.closeSubpath();
    });
    marks.stroke(path);
}

void drawAnnualRings(Marks& marks, double a, const QRectF& bounds, const QRectF& visible)
{
    QPainterPath path;
    forEachCell(bounds, visible, a, [&](qint64 i, qint64 j) {
        auto v = [&](quint64 pattern) { return MarkupRenderer::hatchNoise(i, j, pattern); };
        const QPointF p(a * (double(i) + 0.3 + 0.4 * v(0x9a45f729)), a * (double(j) + 0.3 + 0.4 * v(0x9f3ff6e0)));
        for (double r : {0.14 * a, 0.28 * a, 0.42 * a})
            path.addEllipse(p, r, r);
    });
    marks.stroke(path);
}

void drawDots(Marks& marks, double s, double w, const QRectF& bounds, const QRectF& visible)
{
    const double radius = std::max(w, 0.8);
    const IndexRange rows = intersect(stepsUpTo(bounds.top(), bounds.bottom(), s),
                                      stepsWithin(bounds.top(), s, visible.top() - radius, visible.bottom() + radius));
    const IndexRange columns =
        intersect(stepsUpTo(bounds.left(), bounds.right(), s),
                  stepsWithin(bounds.left(), s, visible.left() - radius, visible.right() + radius));
    if (rows.empty() || columns.empty() || rows.count() * columns.count() > maxMarks)
        return;
    QList<QPointF> centres;
    centres.reserve(qsizetype(rows.count() * columns.count()));
    for (qint64 i = rows.lo; i <= rows.hi; ++i) {
        const double y = std::fma(double(i), s, bounds.top());
        for (qint64 j = columns.lo; j <= columns.hi; ++j)
            centres.append(QPointF(std::fma(double(j), s, bounds.left()), y));
    }
    marks.discs(centres, radius);
}

} // namespace

double MarkupRenderer::hatchNoise(qint64 column, qint64 row, quint64 pattern)
{
    quint64 x = (quint64(column) * 73856093ULL) ^ (quint64(row) * 19349663ULL);
    x ^= x >> 33;
    x ^= pattern;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return double(x % 10000) / 10000.0;
}

namespace {

void paintHatch(QPainter& painter, const Hatch& hatch, const QColor& color, const QRectF& bounds, int pageRotation,
                const QPainterPath* cutTo);

// The share of a region the hatch's ink covers, as the pattern drawn over many of its
// periods shows it: measured once per kind, spacing and line width, on a small picture
// where a period is 8 pixels. Patterns differ too much in their marks for a formula.
double hatchInkShare(const Hatch& hatch)
{
    static std::mutex mutex;
    static QHash<Hatch, double> measured;
    // The hatch as it is drawn: spacing and line width as paintHatch resolves them.
    const double s = std::isfinite(hatch.spacing) ? std::max(hatch.spacing, MarkupRenderer::minimumHatchSpacing)
                                                  : MarkupRenderer::minimumHatchSpacing;
    const double lineWidth = hatch.resolvedLineWidth();
    const Hatch key{hatch.kind, s,
                    std::isfinite(lineWidth) ? std::max(lineWidth, MarkupRenderer::minimumHatchLineWidth)
                                             : Hatch::defaultLineWidth};
    {
        const std::lock_guard lock(mutex);
        if (const auto found = measured.constFind(key); found != measured.cend())
            return *found;
    }
    constexpr int side = 128;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(8 / s, 8 / s);
        // A region far larger than the picture, so that the pattern's anchor and its edges
        // lie outside it.
        const double reach = 64 * s;
        paintHatch(painter, key, Qt::black, QRectF(-reach, -reach, 2 * reach, 2 * reach), 0, nullptr);
    }
    double ink = 0;
    for (int y = 0; y < side; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < side; ++x)
            ink += qAlpha(row[x]);
    }
    const double share = std::clamp(ink / (255.0 * side * side), 0.0, 1.0);
    const std::lock_guard lock(mutex);
    if (measured.size() >= 4096) // every hatch a drawing can hold, and far more
        measured.clear();
    measured.insert(key, share);
    return share;
}

void paintHatch(QPainter& painter, const Hatch& hatch, const QColor& color, const QRectF& bounds, int pageRotation,
                const QPainterPath* cutTo)
{
    const double minimumHatchSpacing = MarkupRenderer::minimumHatchSpacing;
    const double minimumHatchLineWidth = MarkupRenderer::minimumHatchLineWidth;
    const double s = std::isfinite(hatch.spacing) ? std::max(hatch.spacing, minimumHatchSpacing) : minimumHatchSpacing;
    const double lineWidth = hatch.resolvedLineWidth();
    const double w = std::isfinite(lineWidth) ? std::max(lineWidth, minimumHatchLineWidth) : Hatch::defaultLineWidth;
    const int r = MarkupRenderer::normalizedRotation(pageRotation);
    if (!bounds.isValid() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return;

    // What can show, with room for the marks' own extent and line width.
    const QRectF visible = grown(PainterHelpers::visibleRect(painter), 2 * w).intersected(grown(bounds, 4 * s + 2 * w));
    if (visible.isEmpty())
        return;

    // A pattern far finer than a pixel (a huge region seen whole, as a thumbnail shows it)
    // would lay millions of marks on a few pixels, which together show only as their share
    // of ink: it is laid as that shade.
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster &&
        s * PointReduction::largestStretch(painter.combinedTransform()) < MarkupRenderer::finestHatchPeriod) {
        QColor shade = color;
        shade.setAlphaF(float(color.alphaF() * hatchInkShare(hatch)));
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        if (cutTo)
            painter.drawPath(*cutTo);
        else
            painter.drawRect(bounds);
        painter.restore();
        return;
    }

    painter.save();
    QPen pen = painter.pen();
    pen.setColor(color);
    pen.setWidthF(w);
    pen.setCapStyle(Qt::FlatCap);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(color);
    Marks marks(painter, cutTo);

    auto stripes = [&](double angleDegrees, double spacing, double offset) {
        drawStripes(marks, angleDegrees * degrees, spacing, offset, bounds, visible);
    };
    // Patterns turned by r, over the square about the region's centre.
    auto turned = [&](auto&& paint) {
        const QPointF c = bounds.center();
        const double side = std::hypot(bounds.width(), bounds.height());
        QTransform frame;
        frame.translate(c.x(), c.y());
        frame.rotate(r);
        const QRectF local = frame.inverted().mapRect(visible);
        painter.save();
        painter.setTransform(frame, true);
        paint(Turned{QRectF(-side / 2, -side / 2, side, side), local});
        painter.restore();
    };

    switch (hatch.kind) {
    case HatchKind::diagonal:
        stripes(r + 45, s, 0);
        break;
    case HatchKind::reverseDiagonal:
        stripes(r + 135, s, 0);
        break;
    case HatchKind::cross:
        stripes(r + 45, s, 0);
        stripes(r + 135, s, 0);
        break;
    case HatchKind::horizontal:
        stripes(r, s, 0);
        break;
    case HatchKind::vertical:
        stripes(r + 90, s, 0);
        break;
    case HatchKind::grid:
        stripes(r, s, 0);
        stripes(r + 90, s, 0);
        break;
    case HatchKind::dots:
        drawDots(marks, s, w, bounds, visible);
        break;
    case HatchKind::concrete:
        drawConcrete(marks, s, w, bounds, visible);
        break;
    case HatchKind::brick:
        turned([&](const Turned& f) { drawCoursedBond(marks, f, s, 2.2 * s, 1.1 * s); });
        break;
    case HatchKind::brickSection:
        stripes(r + 45, 1.6 * s, 0);
        stripes(r + 45, 1.6 * s, 0.4 * s);
        break;
    case HatchKind::blockwork:
        turned([&](const Turned& f) { drawCoursedBond(marks, f, 1.5 * s, 3.6 * s, 1.8 * s); });
        break;
    case HatchKind::gravel:
        drawFragments(marks, 1.6 * s, 3, 0.32 * s, bounds, visible);
        break;
    case HatchKind::stone:
        drawFragments(marks, 2.6 * s, 5, 0.8 * s, bounds, visible);
        break;
    case HatchKind::earth:
        turned([&](const Turned& f) { drawEarth(marks, f, s); });
        break;
    case HatchKind::earth2:
        turned([&](const Turned& f) { drawGroundSymbols(marks, f, s); });
        break;
    case HatchKind::earth3:
        turned([&](const Turned& f) { drawDiagonalDashes(marks, f, s); });
        break;
    case HatchKind::woodGrain:
        turned([&](const Turned& f) { drawWoodGrain(marks, f, s); });
        break;
    case HatchKind::woodEnd:
        drawAnnualRings(marks, 3 * s, bounds, visible);
        break;
    case HatchKind::aluminium:
        stripes(r + 45, 2.4 * s, 0);
        stripes(r + 45, 2.4 * s, 0.35 * s);
        stripes(r + 45, 2.4 * s, 0.7 * s);
        break;
    case HatchKind::roofTiles:
        turned([&](const Turned& f) { drawRoofTiles(marks, f, s); });
        break;
    }
    painter.restore();
}

} // namespace

void MarkupRenderer::drawHatch(QPainter& painter, const Hatch& hatch, const QColor& color, const QRectF& bounds,
                               int pageRotation)
{
    paintHatch(painter, hatch, color, bounds, pageRotation, nullptr);
}

void MarkupRenderer::drawHatch(QPainter& painter, const Hatch& hatch, const QColor& color, const QPainterPath& region,
                               int pageRotation, const QRectF& anchorBounds)
{
    QPainterPath winding = region;
    winding.setFillRule(Qt::WindingFill);
    const QRectF bounds = anchorBounds.isNull() ? winding.boundingRect() : anchorBounds;
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster) {
        paintHatch(painter, hatch, color, bounds, pageRotation, &winding);
        return;
    }
    painter.save();
    painter.setClipPath(winding, Qt::IntersectClip);
    paintHatch(painter, hatch, color, bounds, pageRotation, nullptr);
    painter.restore();
}
