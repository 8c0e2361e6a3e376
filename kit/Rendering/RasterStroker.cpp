#include "RasterStroker.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using Points = std::vector<QPointF>;

constexpr double pi = std::numbers::pi;
// Pieces of a curve, and steps round a whole turn: bounds against absurd sizes, far beyond
// what a tenth of a pixel asks on any screen.
constexpr int maxCurvePieces = 1024;
constexpr int maxTurnSteps = 1024;
// Consecutive points closer than this (device pixels) are one point.
constexpr double samePoint = 1e-4;

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The length of a step: the plain root, at a fraction of std::hypot's cost, unless the
// square overflows.
double length(const QPointF& d)
{
    const double root = std::sqrt(dot(d, d));
    return std::isfinite(root) ? root : std::hypot(d.x(), d.y());
}

// The direction a quarter turn from u, on the side the stroke's first side runs.
QPointF normal(const QPointF& u)
{
    return {-u.y(), u.x()};
}

void append(Points& points, const QPointF& p)
{
    if (points.empty() || std::abs(points.back().x() - p.x()) > samePoint ||
        std::abs(points.back().y() - p.y()) > samePoint)
        points.push_back(p);
}

// The cubic from p0 (the last point) to p3 in equal steps, each chord within the tolerance
// of the curve: a chord of a step 1/n strays at most 3/4 · d / n² from a cubic whose
// control polygon bends by at most d.
// p0 by value: it is usually points.back(), which the first append may move.
void appendCubic(Points& points, QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance)
{
    const QPointF d1 = p0 - 2 * p1 + p2;
    const QPointF d2 = p1 - 2 * p2 + p3;
    const double bend = std::max(length(d1), length(d2));
    const int pieces = std::clamp(int(std::ceil(std::sqrt(0.75 * bend / tolerance))), 1, maxCurvePieces);
    for (int k = 1; k < pieces; ++k) {
        const double t = double(k) / pieces;
        const double s = 1 - t;
        append(points, s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3);
    }
    append(points, p3);
}

// Flattens a path into its subpaths' points, curves within the tolerance, handing each
// subpath to finish (which clears points) as the next begins and at the end; finish returns
// false to stop the walk. False for a point that is not finite or a curve cut short.
template <typename Finish>
bool walkSubpaths(const QPainterPath& path, double tolerance, Points& points, Finish&& finish)
{
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        if (!isFinite(p))
            return false;
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (!finish())
                return true;
            points.push_back(p);
            break;
        case QPainterPath::LineToElement:
            append(points, p);
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count || points.empty())
                return false;
            const QPainterPath::Element e2 = path.elementAt(i + 1);
            const QPainterPath::Element e3 = path.elementAt(i + 2);
            const QPointF p2(e2.x, e2.y);
            const QPointF p3(e3.x, e3.y);
            if (!isFinite(p2) || !isFinite(p3))
                return false;
            appendCubic(points, points.back(), p, p2, p3, tolerance);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    finish();
    return true;
}

// Builds one side of a stroke after another into a path.
class Outline
{
public:
    Outline(double halfWidth, double tolerance) : m_h(halfWidth)
    {
        // The chord of an arc of radius h over an angle a strays h (1 - cos(a / 2)) from it.
        const double step = m_h > tolerance ? 2 * std::acos(1 - tolerance / m_h) : pi / 2;
        m_step = std::max(step, 2 * pi / maxTurnSteps);
        m_path.setFillRule(Qt::WindingFill);
    }

    QPainterPath& path()
    {
        close();
        return m_path;
    }

    // Ends the contour under way: its points go into the path at once, which costs far less
    // than a path's checked step per point.
    void close()
    {
        if (m_contour.isEmpty())
            return;
        m_path.addPolygon(m_contour);
        m_path.closeSubpath();
        m_contour.clear();
    }

    // The side of points on the left of travel (normal()), from the first point to the last,
    // with the joins between: an arc round the outside of a turn, and on the inside a
    // passage through the turning point. closed: the last point is joined to the first and
    // the side closes on itself. fresh: the side starts a contour of its own.
    void side(const Points& points, bool closed, bool fresh)
    {
        const std::size_t n = points.size();
        const std::size_t segments = closed ? n : n - 1;
        const auto direction = [&](std::size_t i) {
            const QPointF d = points[(i + 1) % n] - points[i];
            return d / length(d);
        };
        QPointF u = direction(0);
        const QPointF start = points[0] + m_h * normal(u);
        if (fresh)
            close();
        m_contour.append(start);
        for (std::size_t i = 0; i < segments; ++i) {
            const QPointF& corner = points[(i + 1) % n];
            m_contour.append(corner + m_h * normal(u));
            if (i + 1 == segments && !closed)
                break;
            const QPointF v = direction((i + 1) % n);
            join(corner, u, v);
            u = v;
        }
        if (closed)
            close();
    }

    // Round cap at end, reached along u: from the left of travel round the front to the right.
    void cap(const QPointF& end, const QPointF& u) { arc(end, normal(u), -pi); }

private:
    void join(const QPointF& corner, const QPointF& u, const QPointF& v)
    {
        const double turn = cross(u, v);
        if (turn > 0) {
            // The inside of the turn: the two offset edges overlap there.
            m_contour.append(corner);
            m_contour.append(corner + m_h * normal(v));
        } else if (turn < 0 || dot(u, v) < 0) {
            // The outside, round the corner; an exact turn back goes round the front.
            arc(corner, normal(u), turn < 0 ? std::atan2(turn, dot(u, v)) : -pi);
        }
    }

    // From centre + h·from (the current point) turning by angle (radians, negative: the
    // way from the left of travel to the front).
    void arc(const QPointF& centre, const QPointF& from, double angle)
    {
        const int steps = std::max(1, int(std::ceil(std::abs(angle) / m_step)));
        const double c = std::cos(angle / steps);
        const double s = std::sin(angle / steps);
        QPointF r = from;
        for (int k = 1; k < steps; ++k) {
            r = QPointF(r.x() * c - r.y() * s, r.x() * s + r.y() * c);
            m_contour.append(centre + m_h * r);
        }
        const double ce = std::cos(angle);
        const double se = std::sin(angle);
        m_contour.append(centre + m_h * QPointF(from.x() * ce - from.y() * se, from.x() * se + from.y() * ce));
    }

    double m_h;
    double m_step = pi / 2;
    QPainterPath m_path;
    QPolygonF m_contour; // the contour under way
};

// A transform that keeps circles circles (a uniform scale, a turn, a mirror, a move): its
// scale, or 0 for any other.
double uniformScale(const QTransform& t)
{
    if (t.type() == QTransform::TxProject)
        return 0;
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double x = a * a + b * b;
    const double y = c * c + d * d;
    const double size = std::max(x, y);
    if (!(size > 0) || !std::isfinite(size) || std::abs(x - y) > 1e-9 * size || std::abs(a * c + b * d) > 1e-9 * size)
        return 0;
    return std::sqrt(x);
}

// Paths whose outline would hold more points than this are stroked in pieces (see
// strokeInPieces): Qt's rasteriser splits a fill whose cells overflow its pool into ever
// thinner bands and walks every edge again for each, which for a dense outline of hundreds of
// thousands of edges took seconds to minutes, and for a few thousand edges packed into a
// tile (a long line seen whole) still most of the tile's time.
constexpr int piecewiseFrom = 2048;
// Points of one piece: small pieces cover few cells each, so none overflows the pool.
constexpr std::size_t piecePoints = 96;
// For a wide pen, the same bound on the cells a piece's outline crosses, in device pixels:
// its length, and half the pen's width at each point (the turns and the caps). A wide
// stroke seen close crosses many cells with few points: a path of more than
// reachCheckedFrom points that reaches past a few pieces is stroked in pieces too (a shape
// of a few edges is not). A thin pen keeps long pieces: where pieces cross, their
// anti-aliased edges add up, which a wide pen's solid inside hides.
constexpr double pieceReach = 256;
constexpr int reachCheckedFrom = 256;
constexpr double wideFrom = 4; // device pixels of half the pen's width

// Whether a device-space path reaches past a few pieces as pieceReach measures it (curves
// by their control points).
bool reachesFar(const QPainterPath& path, double halfWidth)
{
    const int count = path.elementCount();
    double reach = 0;
    for (int i = 1; i < count && reach < 4 * pieceReach; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement)
            continue;
        const QPainterPath::Element d = path.elementAt(i - 1);
        reach += length(QPointF(e.x - d.x, e.y - d.y)) + halfWidth;
    }
    return reach >= 4 * pieceReach;
}

// Strokes the flattened device-space path in pieces of a limited number of points, each
// filled opaque into a layer of the visible device pixels, and the layer then drawn in the
// pen's colour under the painter's opacity and composition. A round-joined, round-capped
// stroke is the union of the strokes of its pieces (each piece ends with a cap where the
// next starts with one), so the layer holds the stroke's pixels. False when the painter's
// device space is not the world's target (a pixel ratio or viewport between them).
bool strokeInPieces(QPainter& painter, const QPainterPath& devicePath, double halfWidth, double maxError,
                    const QPen& pen)
{
    const QPaintDevice* device = painter.device();
    if (!device || painter.deviceTransform() != painter.worldTransform())
        return false;
    QRect area(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        area &= painter.worldTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (area.isEmpty())
        return true;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter into(&layer);
    into.setRenderHint(QPainter::Antialiasing, true);
    into.translate(-area.topLeft());
    QColor opaque = pen.color();
    opaque.setAlphaF(1);
    const QRectF reach = QRectF(area).adjusted(-halfWidth - 1, -halfWidth - 1, halfWidth + 1, halfWidth + 1);

    const double reachBound = halfWidth >= wideFrom ? pieceReach : std::numeric_limits<double>::infinity();
    QPainterPath batch; // pieces filled together, up to piecePoints points and reachBound
    int batched = 0;
    double batchedReach = 0;
    const auto flush = [&] {
        if (batched == 0)
            return;
        const QPainterPath outline = RasterStroker::outline(batch, halfWidth, maxError);
        into.fillPath(outline.isEmpty() ? batch : outline, opaque);
        batch = QPainterPath();
        batched = 0;
        batchedReach = 0;
    };
    Points points;
    const auto finish = [&] {
        // The subpath in pieces of at most piecePoints points and reachBound, each starting
        // where the last ended; pieces out of reach are left out.
        for (std::size_t from = 0; from + 1 < points.size();) {
            // At least one step, however wide the pen.
            std::size_t to = from + 2;
            double pieceLength = 3 * halfWidth + length(points[from + 1] - points[from]);
            while (to < points.size() && to - from < piecePoints && pieceLength < reachBound) {
                pieceLength += length(points[to] - points[to - 1]) + halfWidth;
                ++to;
            }
            QPolygonF piece(qsizetype(to - from));
            std::copy(points.begin() + std::ptrdiff_t(from), points.begin() + std::ptrdiff_t(to), piece.begin());
            from = to - 1;
            if (!piece.boundingRect().intersects(reach))
                continue;
            // A closed subpath whole in one piece stays closed: its inside stays empty.
            batch.addPolygon(piece);
            batched += int(piece.size());
            batchedReach += pieceLength;
            if (batched >= int(piecePoints) || batchedReach >= reachBound)
                flush();
        }
        points.clear();
    };
    if (!walkSubpaths(devicePath, maxError, points, [&] {
            finish();
            return true;
        }))
        return false;
    flush();
    into.end();
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setOpacity(painter.opacity() * pen.color().alphaF());
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
    return true;
}

} // namespace

QPainterPath RasterStroker::outline(const QPainterPath& path, double halfWidth, double maxError)
{
    Outline outline(halfWidth, maxError);
    Points points;
    bool failed = false;
    const auto finish = [&] {
        if (points.empty())
            return;
        const bool closed = points.size() > 2 && std::abs(points.back().x() - points.front().x()) <= samePoint &&
                            std::abs(points.back().y() - points.front().y()) <= samePoint;
        if (closed)
            points.pop_back();
        if (points.size() < 2) {
            // A lone point: Qt draws it as a dot or not at all, by rules of its own.
            failed = true;
            return;
        }
        // Each side closes on itself, the second turning the other way round: the space
        // inside a closed stroke is left empty.
        outline.side(points, closed, true);
        if (closed) {
            std::reverse(points.begin(), points.end());
            outline.side(points, true, true);
        } else {
            const std::size_t n = points.size();
            QPointF u = points[n - 1] - points[n - 2];
            outline.cap(points[n - 1], u / length(u));
            std::reverse(points.begin(), points.end());
            outline.side(points, false, false);
            u = points[n - 1] - points[n - 2];
            outline.cap(points[n - 1], u / length(u));
            outline.close();
        }
        points.clear();
    };
    if (!walkSubpaths(path, maxError, points,
                      [&] {
                          finish();
                          return !failed;
                      }) ||
        failed)
        return {};
    return outline.path();
}

void RasterStroker::stroke(QPainter& painter, const QPainterPath& path, const QPen& pen)
{
    const QPaintEngine* engine = painter.paintEngine();
    // The outline is built in the space the painter's world transform maps to, whose own
    // transform to device pixels (the window and viewport, and the device's pixel ratio: two
    // on a high-density image) the painter keeps applying: the tolerance and the hairline test
    // are in device pixels.
    const QTransform world = painter.worldTransform();
    const double scale = uniformScale(world);
    const double deviceScale = uniformScale(painter.deviceTransform());
    const double halfWidth = pen.widthF() / 2 * scale;
    const double deviceHalfWidth = pen.widthF() / 2 * deviceScale;
    // At a device pixel or less Qt draws a hairline of its own, which this must not replace.
    const bool ours = engine && engine->type() == QPaintEngine::Raster && pen.style() == Qt::SolidLine &&
                      pen.capStyle() == Qt::RoundCap && pen.joinStyle() == Qt::RoundJoin && !pen.isCosmetic() &&
                      pen.brush().style() == Qt::SolidPattern && scale > 0 && std::isfinite(deviceHalfWidth) &&
                      deviceHalfWidth > 0.5;
    if (ours && !path.isEmpty()) {
        const QPainterPath devicePath = world.map(path);
        if ((path.elementCount() > piecewiseFrom ||
             (path.elementCount() > reachCheckedFrom && halfWidth >= wideFrom && reachesFar(devicePath, halfWidth))) &&
            strokeInPieces(painter, devicePath, halfWidth, tolerance * scale / deviceScale, pen))
            return;
        const QPainterPath outline = RasterStroker::outline(devicePath, halfWidth, tolerance * scale / deviceScale);
        if (!outline.isEmpty()) {
            painter.save();
            painter.setWorldTransform(QTransform());
            painter.fillPath(outline, pen.brush());
            painter.restore();
            return;
        }
    }
    painter.strokePath(path, pen);
}

void RasterStroker::strokeAndFill(QPainter& painter, const QPainterPath& path, const QPainterPath& regions,
                                  const QPen& pen)
{
    QColor colour = pen.color();
    const QPaintDevice* device = painter.device();
    const bool once = colour.alpha() == 255 && painter.opacity() >= 1 &&
                      painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (regions.isEmpty() || once || !device || painter.deviceTransform() != painter.worldTransform()) {
        if (!path.isEmpty())
            stroke(painter, path, pen);
        if (!regions.isEmpty())
            painter.fillPath(regions, colour);
        return;
    }
    // Both drawn opaque into a layer of the visible device pixels, which then takes the
    // colour's alpha and the painter's opacity once.
    QRect area(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        area &= painter.worldTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter into(&layer);
    into.setRenderHints(painter.renderHints());
    into.setWorldTransform(painter.worldTransform() * QTransform::fromTranslate(-area.left(), -area.top()));
    const double alpha = colour.alphaF();
    colour.setAlphaF(1);
    QPen solid = pen;
    solid.setColor(colour);
    if (!path.isEmpty())
        stroke(into, path, solid);
    into.fillPath(regions, colour);
    into.end();
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.setOpacity(painter.opacity() * alpha);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}
