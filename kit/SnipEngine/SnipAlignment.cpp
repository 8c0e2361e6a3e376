/*
 * Fits a per-axis scale-and-translation map from points on a snip to matching points on the sheet
 * by least squares, and reports its worst residual, the stretch between axes and any leftover
 * rotation it cannot express. snipAligned turns the snip by quarter turns, carries the snip-side
 * points into the turned snip, fits, and resets the markup to the fitted box.
 * snipAlignmentCandidates tries all four turns, ranked by relative residual. snipSnapPoint maps a
 * sheet point into the payload's space, queries the vector index, and keeps only points the snip
 * actually shows.
 */
#include "SnipAlignment.h"

#include "Snapping/VectorSnapIndex.h"
#include "SnipGeometry.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

double SnipAlignment::Fit::stretch() const
{
    const double mean = meanScale();
    // Zero whenever meanScale is not positive, so the division is never by zero or a negative.
    return mean > 0 ? std::abs(scaleX - scaleY) / mean : 0;
}

PageRect SnipAlignment::Fit::apply(const PageRect& rect) const
{
    // fit only accepts positive scales, so a fitted rectangle keeps a positive width and height.
    return {rect.x * scaleX + translationX, rect.y * scaleY + translationY, rect.width * scaleX, rect.height * scaleY};
}

std::optional<SnipAlignment::Fit> SnipAlignment::fit(const QList<Pair>& pairs)
{
    const qsizetype n = pairs.size();
    if (n < 2)
        return std::nullopt;
    double px = 0, py = 0, qx = 0, qy = 0;
    for (const Pair& pair : pairs) {
        px += pair.onSnip.x;
        py += pair.onSnip.y;
        qx += pair.onSheet.x;
        qy += pair.onSheet.y;
    }
    px /= double(n);
    py /= double(n);
    qx /= double(n);
    qy /= double(n);
    // Each axis is solved on its own: scale is covariance over variance. Snip x 0 and 10 against
    // sheet x 5 and 25 gives px 5, qx 15, sxx 50, cx 100, so scaleX 2 and translationX 5.
    double sxx = 0, syy = 0, cx = 0, cy = 0;
    for (const Pair& pair : pairs) {
        const double dx = pair.onSnip.x - px;
        const double dy = pair.onSnip.y - py;
        sxx += dx * dx;
        syy += dy * dy;
        cx += dx * (pair.onSheet.x - qx);
        cy += dy * (pair.onSheet.y - qy);
    }
    if (!(sxx + syy > 0))
        return std::nullopt;
    // Each axis needs at least 5% of the total spread. With sxx 100 and syy 0.01, r is about 0.5
    // and sqrt(syy) is 0.1, so the fit is refused because the y scale is undetermined.
    const double r = 0.05 * std::sqrt(sxx + syy);
    if (std::sqrt(sxx) < r || std::sqrt(syy) < r)
        return std::nullopt;
    Fit f;
    f.scaleX = cx / sxx;
    f.scaleY = cy / syy;
    // This also refuses mirroring, since negative scales fall below 0.001.
    for (const double scale : {f.scaleX, f.scaleY}) {
        if (!std::isfinite(scale) || scale < 0.001 || scale > 1000)
            return std::nullopt;
    }
    f.translationX = qx - f.scaleX * px;
    f.translationY = qy - f.scaleY * py;
    // residual is the largest single miss. Cross and dot sums, taken around the sheet centroid,
    // give the angle from fitted to actual offsets.
    double cross = 0, dot = 0, spread = 0;
    for (const Pair& pair : pairs) {
        const double fx = f.scaleX * pair.onSnip.x + f.translationX;
        const double fy = f.scaleY * pair.onSnip.y + f.translationY;
        f.residual = std::max(f.residual, std::hypot(fx - pair.onSheet.x, fy - pair.onSheet.y));
        const double ax = fx - qx, ay = fy - qy;
        const double bx = pair.onSheet.x - qx, by = pair.onSheet.y - qy;
        cross += ax * by - ay * bx;
        dot += ax * bx + ay * by;
        spread += bx * bx + by * by;
    }
    f.rotationDegrees = (cross == 0 && dot == 0) ? 0 : std::atan2(cross, dot) * 180 / std::numbers::pi;
    const double v = spread / double(n);
    // Dividing by the RMS spread of the sheet points makes the residual independent of the sheet's
    // scale.
    f.relativeResidual = v > 0 ? f.residual / std::sqrt(v) : 0;
    return f;
}

std::optional<SnipAlignment::Aligned> SnipAlignment::snipAligned(const Markup& markup, const QList<Pair>& pairs,
                                                                 int extraQuarterTurns)
{
    if (markup.kind != MarkupKind::snip || markup.points.size() < 2 || pairs.size() < 2)
        return std::nullopt;
    // Any integer turn count maps to 0..3; -1 becomes 3.
    const int k = ((extraQuarterTurns % 4) + 4) % 4;
    Markup working = markup;
    QList<Pair> fitted = pairs;
    if (k != 0) {
        const std::optional<QTransform> before = SnipGeometry::snipBoxTransform(markup);
        if (!before || !before->isInvertible())
            return std::nullopt;
        const QTransform toPayload = before->inverted();
        for (int i = 0; i < k; ++i)
            working = working.rotated90(false, working.geometryBounds().center());
        const std::optional<QTransform> after = SnipGeometry::snipBoxTransform(working);
        if (!after)
            return std::nullopt;
        // Snip-side points belong to the unturned snip: they go back to payload space through the
        // old box transform, then forward through the turned one.
        for (Pair& pair : fitted) {
            const QPointF onPayload = toPayload.map(pair.onSnip.qPointF());
            pair.onSnip = PagePoint::fromQPointF(after->map(onPayload));
        }
    }
    const std::optional<Fit> f = fit(fitted);
    if (!f)
        return std::nullopt;
    const PageRect box = f->apply(working.geometryBounds());
    // A fitted box of half a unit or less on either side is refused.
    if (!(box.width > 0.5) || !(box.height > 0.5))
        return std::nullopt;
    working.points = {{box.x, box.y}, {box.x + box.width, box.y + box.height}};
    return Aligned{working, *f};
}

QList<SnipAlignment::Candidate> SnipAlignment::snipAlignmentCandidates(const Markup& markup, const QList<Pair>& pairs)
{
    QList<Candidate> candidates;
    for (int k = 0; k < 4; ++k) {
        if (const std::optional<Aligned> aligned = snipAligned(markup, pairs, k))
            candidates.append({k, aligned->markup, aligned->fit});
    }
    // Stable, so equal residuals keep quarter-turn order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.fit.relativeResidual < b.fit.relativeResidual;
    });
    return candidates;
}

std::optional<PagePoint> SnipAlignment::snipSnapPoint(const Markup& markup, const PagePoint& near, double within,
                                                      const VectorSnapIndex& index)
{
    const std::optional<QTransform> toSheet = SnipGeometry::snipBoxTransform(markup);
    const std::optional<QRectF> media = SnipGeometry::payloadMediaBox(markup);
    if (!toSheet || !media)
        return std::nullopt;
    // det is the transform's area scale, and its square root the length scale: a box scaling by 2
    // gives det 4, turning within 10 into a payload radius of 5.
    const double det = std::abs(toSheet->m11() * toSheet->m22() - toSheet->m12() * toSheet->m21());
    if (!(det > 1e-9) || !(within > 0))
        return std::nullopt;
    const QPointF query = toSheet->inverted().map(near.qPointF());
    const double radius = within / std::sqrt(det);

    // What the payload shows, in its own space: its media box, and a polygon cut's polygon
    // moved by minus the source rectangle's origin.
    constexpr double slack = 1e-6;
    const QRectF shown = media->adjusted(-slack, -slack, slack, slack);
    QPolygonF polygon;
    // Only a cut with both a source polygon of three or more vertices and a source rectangle is
    // tested against a polygon.
    if (markup.snipSourcePolygon && markup.snipSourceRect && markup.snipSourcePolygon->size() >= 3) {
        for (const PagePoint& p : *markup.snipSourcePolygon)
            polygon << QPointF(p.x - markup.snipSourceRect->x, p.y - markup.snipSourceRect->y);
    }
    auto drawn = [&](const QPointF& p) {
        if (!shown.contains(p))
            return false;
        if (polygon.isEmpty())
            return true;
        if (polygon.containsPoint(p, Qt::WindingFill))
            return true;
        // On the outline counts as inside.
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QLineF edge(polygon[i], polygon[(i + 1) % polygon.size()]);
            const QPointF d = edge.p2() - edge.p1();
            const double length2 = QPointF::dotProduct(d, d);
            const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - edge.p1(), d) / length2, 0.0, 1.0) : 0;
            if (QLineF(p, edge.p1() + t * d).length() <= slack)
                return true;
        }
        return false;
    };

    std::optional<QPointF> found = index.nearestPoint(query, radius);
    // The scan visits every indexed point, not just nearby cells. Because of <=, the last point at
    // the best distance wins.
    if (found && !drawn(*found)) {
        // The nearest point lies where the snip shows nothing: look for the nearest one it
        // shows among the points in reach.
        found.reset();
        double best = radius;
        for (const QPointF& p : index.points()) {
            const double d = std::hypot(p.x() - query.x(), p.y() - query.y());
            if (d <= best && drawn(p)) {
                best = d;
                found = p;
            }
        }
    }
    if (!found)
        return std::nullopt;
    return PagePoint::fromQPointF(toSheet->map(*found));
}
