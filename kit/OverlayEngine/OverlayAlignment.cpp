/*
 * Fits the transform that carries points picked on a moving page onto their partners on a fixed
 * page. Two pairs give a similarity (turn, uniform scale and shift), and three pairs give a
 * general affine map. Any other count, a non-finite point, degenerate points or a non-finite
 * coefficient yields nullopt.
 */
#include "OverlayAlignment.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Points closer than this (squared page points) count as one.
constexpr double kCoincident = 1e-6;

bool finite(const PagePoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Twice the signed area of the triangle of the three points.
double doubleArea(const std::array<PagePoint, 3>& p)
{
    return p[0].x * (p[1].y - p[2].y) - p[0].y * (p[1].x - p[2].x) + (p[1].x * p[2].y - p[1].y * p[2].x);
}

// Whether three points span a triangle, against a tolerance that grows with their spread,
// so that the test does not depend on the drawing's units or size.
bool spansTriangle(const std::array<PagePoint, 3>& p)
{
    const double spread = std::max({std::abs(p[0].x - p[1].x), std::abs(p[0].y - p[1].y), std::abs(p[0].x - p[2].x),
                                    std::abs(p[0].y - p[2].y), std::abs(p[1].x - p[2].x), std::abs(p[1].y - p[2].y)});
    const double relative = spread * spread * 1e-6;
    // The tolerance scales with the spread: a spread of 100 gives 0.01. The 1e-9 floor stops
    // points bunched almost together from passing on rounding noise.
    const double tolerance = relative <= 1e-9 ? 1e-9 : relative;
    return std::abs(doubleArea(p)) > tolerance;
}

std::optional<QTransform> similarity(const OverlayAlignment::Pair& first, const OverlayAlignment::Pair& second)
{
    const double dmx = second.moving.x - first.moving.x;
    const double dmy = second.moving.y - first.moving.y;
    const double dfx = second.fixed.x - first.fixed.x;
    const double dfy = second.fixed.y - first.fixed.y;
    const double moving = dmx * dmx + dmy * dmy;
    // A zero moving span would divide by zero below, and a zero fixed span would collapse every
    // point onto one.
    if (!(moving > kCoincident) || !(dfx * dfx + dfy * dfy > kCoincident))
        return std::nullopt;
    // df / dm as complex numbers: the turn and scale.
    const double p = (dmx * dfx + dmy * dfy) / moving;
    const double q = (dmx * dfy - dmy * dfx) / moving;
    const PagePoint m0 = first.moving;
    const PagePoint f0 = first.fixed;
    // In QTransform's order this is x' = p·x − q·y + dx and y' = q·x + p·y + dy, with the shift
    // chosen so first.moving lands on first.fixed. For example, moving (0,0)→(1,0) against fixed
    // (0,0)→(0,2) gives p = 0 and q = 2, and (1,0) maps to (0,2).
    return QTransform(p, q, -q, p, f0.x - (p * m0.x - q * m0.y), f0.y - (q * m0.x + p * m0.y));
}

std::optional<QTransform> affine(const QList<OverlayAlignment::Pair>& pairs)
{
    const std::array<PagePoint, 3> m = {pairs[0].moving, pairs[1].moving, pairs[2].moving};
    const std::array<PagePoint, 3> f = {pairs[0].fixed, pairs[1].fixed, pairs[2].fixed};
    // Collinear moving points would make det zero, and collinear fixed points would flatten the
    // page to a line.
    if (!spansTriangle(m) || !spansTriangle(f))
        return std::nullopt;
    const double det = doubleArea(m);
    // Cramer's rule for v_i = u·x_i + w·y_i + t, i = 0, 1, 2.
    auto solve = [&](double v0, double v1, double v2) {
        const double u = (v0 * (m[1].y - m[2].y) - m[0].y * (v1 - v2) + (v1 * m[2].y - m[1].y * v2)) / det;
        const double w = (m[0].x * (v1 - v2) - v0 * (m[1].x - m[2].x) + (m[1].x * v2 - v1 * m[2].x)) / det;
        const double t = (m[0].x * (m[1].y * v2 - v1 * m[2].y) - m[0].y * (m[1].x * v2 - v1 * m[2].x) +
                          v0 * (m[1].x * m[2].y - m[1].y * m[2].x)) /
                         det;
        return std::array<double, 3>{u, w, t};
    };
    // The x solve gives m11, m21 and dx, and the y solve gives m12, m22 and dy, which are passed
    // in QTransform's argument order.
    const auto [a, c, tx] = solve(f[0].x, f[1].x, f[2].x);
    const auto [b, d, ty] = solve(f[0].y, f[1].y, f[2].y);
    return QTransform(a, b, c, d, tx, ty);
}

} // namespace

std::optional<QTransform> OverlayAlignment::transform(const QList<Pair>& pairs)
{
    if (pairs.size() != 2 && pairs.size() != 3)
        return std::nullopt;
    for (const Pair& pair : pairs) {
        if (!finite(pair.moving) || !finite(pair.fixed))
            return std::nullopt;
    }
    std::optional<QTransform> fit = pairs.size() == 2 ? similarity(pairs[0], pairs[1]) : affine(pairs);
    // Huge finite coordinates or a tiny determinant can still overflow to inf or NaN, and such a
    // fit is dropped.
    if (fit && !(std::isfinite(fit->m11()) && std::isfinite(fit->m12()) && std::isfinite(fit->m21()) &&
                 std::isfinite(fit->m22()) && std::isfinite(fit->dx()) && std::isfinite(fit->dy())))
        return std::nullopt;
    return fit;
}
