#include "SectionProperties.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Area, first and second moments of a closed polygon (Green's theorem), about the origin.
struct Moments
{
    double a = 0, sx = 0, sy = 0, ixx = 0, iyy = 0, ixy = 0;

    double cx() const { return sx / a; }
    double cy() const { return sy / a; }
};

Moments momentsOf(const QPolygonF& p)
{
    Moments m;
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % n];
        const double c = a.x() * b.y() - b.x() * a.y();
        m.a += c / 2;
        m.sx += (a.x() + b.x()) * c / 6;
        m.sy += (a.y() + b.y()) * c / 6;
        m.ixx += (a.y() * a.y() + a.y() * b.y() + b.y() * b.y()) * c / 12;
        m.iyy += (a.x() * a.x() + a.x() * b.x() + b.x() * b.x()) * c / 12;
        m.ixy += (a.x() * b.y() + 2 * a.x() * a.y() + 2 * b.x() * b.y() + b.x() * a.y()) * c / 24;
    }
    return m;
}

// The part of the polygon where n·p ≥ c (one half-plane; correct for the integrals of a
// non-convex polygon too).
QPolygonF clipped(const QPolygonF& p, QPointF n, double c)
{
    QPolygonF out;
    const qsizetype count = p.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % count];
        const double fa = n.x() * a.x() + n.y() * a.y() - c;
        const double fb = n.x() * b.x() + n.y() * b.y() - c;
        if (fa >= 0)
            out.append(a);
        if ((fa >= 0) != (fb >= 0)) {
            const double t = fa / (fa - fb);
            out.append(a + t * (b - a));
        }
    }
    return out;
}

// The plastic modulus for bending about the equal-area axis whose normal is n: the first
// moments of the two halves about that axis. An axis of symmetry through the centroid is
// that axis already; any other is found by bisection.
double plasticModulus(const QPolygonF& p, QPointF n, double area, std::optional<double> symmetric)
{
    double c = symmetric.value_or(0);
    if (!symmetric) {
        double lo = std::numeric_limits<double>::max();
        double hi = std::numeric_limits<double>::lowest();
        for (const QPointF& q : p) {
            const double v = n.x() * q.x() + n.y() * q.y();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // 2⁻³⁶ of a section's size is far below a micron.
        for (int i = 0; i < 36; ++i) {
            c = (lo + hi) / 2;
            if (momentsOf(clipped(p, n, c)).a > area / 2)
                lo = c;
            else
                hi = c;
        }
        c = (lo + hi) / 2;
    }
    const Moments upper = momentsOf(clipped(p, n, c));
    const Moments lower = momentsOf(clipped(p, -n, -c));
    const double du = n.x() * upper.cx() + n.y() * upper.cy() - c;
    const double dl = c - (n.x() * lower.cx() + n.y() * lower.cy());
    return upper.a * du + lower.a * dl;
}

// The greatest distance of a vertex from the line through centre with normal n.
double extremeFibre(const QPolygonF& p, QPointF centre, QPointF n)
{
    double far = 0;
    for (const QPointF& q : p)
        far = std::max(far, std::abs(n.x() * (q.x() - centre.x()) + n.y() * (q.y() - centre.y())));
    return far;
}

// Torsion of thin-walled open sections (El Darwish and Johnston): plates with end
// corrections and the fillet junctions as inscribed circles of diameter D weighted by α.
double plateWithTwoFreeEnds(double b, double t)
{
    return b * t * t * t * (1.0 / 3 - 0.21 * (t / b) * (1 - std::pow(t, 4) / (12 * std::pow(b, 4))));
}

double plateWithOneFreeEnd(double b, double t)
{
    return b * t * t * t * (1.0 / 3 - 0.105 * (t / b) * (1 - std::pow(t, 4) / (192 * std::pow(b, 4))));
}

// A tee junction of a web t1 into a flange t2 with root radius r.
double teeJunctionAlpha(double t1, double t2, double r)
{
    const double q = t1 / t2;
    return -0.042 + 0.2204 * q + 0.1355 * r / t2 - 0.0865 * r * t1 / (t2 * t2) - 0.0725 * q * q;
}

double teeJunctionDiameter(double tf, double tw, double r)
{
    return ((tf + r) * (tf + r) + tw * (r + tw / 4)) / (2 * r + tf);
}

// An L junction of plates t1 and t2 with root radius r.
double ellJunctionAlpha(double t1, double t2, double r)
{
    const double q = t1 / t2;
    return -0.0908 + 0.2621 * q + 0.1231 * r / t2 - 0.0752 * t1 * r / (t2 * t2) - 0.0945 * q * q;
}

double ellJunctionDiameter(double t1, double t2, double r)
{
    return 2 * ((3 * r + t1 + t2) - std::sqrt(2 * (2 * r + t1) * (2 * r + t2)));
}

double torsionConstant(const SteelProfiles::Outline& outline)
{
    if (const auto* s = std::get_if<SteelProfiles::ISection>(&outline)) {
        const double d4 = std::pow(teeJunctionDiameter(s->tf, s->tw, s->r1), 4);
        return 2 * plateWithTwoFreeEnds(s->bf, s->tf) + (s->d - 2 * s->tf) * std::pow(s->tw, 3) / 3 +
               2 * teeJunctionAlpha(s->tw, s->tf, s->r1) * d4;
    }
    if (const auto* s = std::get_if<SteelProfiles::TaperedISection>(&outline)) {
        // The flange integrated along its slope, the tips' end corrections at their own
        // thickness, the junction as thick as the flange at the web.
        const double rise = SteelProfiles::taperRise(s->bf, s->tw);
        const double atWeb = s->tf + rise;
        const double atTip = s->tf - rise;
        const double outstand = (s->bf - s->tw) / 2;
        const double flange = (2 * outstand * (std::pow(atWeb, 4) - std::pow(atTip, 4)) / (4 * (atWeb - atTip)) +
                               s->tw * std::pow(atWeb, 3)) /
                                  3 -
                              0.21 * std::pow(atTip, 4);
        const double d4 = std::pow(teeJunctionDiameter(s->tf, s->tw, s->r1), 4);
        return 2 * flange + (s->d - 2 * atWeb) * std::pow(s->tw, 3) / 3 +
               2 * teeJunctionAlpha(s->tw, atWeb, s->r1) * d4;
    }
    if (const auto* s = std::get_if<SteelProfiles::Channel>(&outline)) {
        const double d4 = std::pow(ellJunctionDiameter(s->tw, s->tf, s->r1), 4);
        return 2 * plateWithOneFreeEnd(s->bf, s->tf) + (s->d - 2 * s->tf) * std::pow(s->tw, 3) / 3 +
               2 * ellJunctionAlpha(s->tw, s->tf, s->r1) * d4;
    }
    if (const auto* s = std::get_if<SteelProfiles::Angle>(&outline)) {
        const double d4 = std::pow(ellJunctionDiameter(s->t, s->t, s->r1), 4);
        return plateWithOneFreeEnd(s->b1, s->t) + plateWithOneFreeEnd(s->b2 - s->t, s->t) +
               ellJunctionAlpha(s->t, s->t, s->r1) * d4;
    }
    return 0;
}

} // namespace

QPolygonF SectionProperties::flattened(const SteelProfiles::Outline& outline)
{
    const QPainterPath path = SteelProfiles::path(SteelProfiles::corners(outline));
    // Qt flattens curves to about a tenth of a device unit: at 50 units per millimetre the
    // fillets lie within a few microns of their arcs.
    constexpr double fine = 50;
    QPolygonF polygon = path.toFillPolygon(QTransform::fromScale(fine, fine));
    for (QPointF& p : polygon)
        p /= fine;
    if (polygon.size() > 1 && polygon.first() == polygon.last())
        polygon.removeLast();
    return polygon;
}

SectionProperties SectionProperties::of(const SteelProfiles::Outline& outline)
{
    SectionProperties out;
    const bool isAngle = std::holds_alternative<SteelProfiles::Angle>(outline);
    const bool isChannel = std::holds_alternative<SteelProfiles::Channel>(outline);
    if (!isAngle && !isChannel && !std::holds_alternative<SteelProfiles::ISection>(outline) &&
        !std::holds_alternative<SteelProfiles::TaperedISection>(outline))
        return out;

    const QPolygonF polygon = flattened(outline);
    const Moments m = momentsOf(polygon);
    if (!(m.a > 0))
        return out;
    const QPointF centre(m.cx(), m.cy());
    const double ix = m.ixx - m.a * centre.y() * centre.y();
    const double iy = m.iyy - m.a * centre.x() * centre.x();
    const double ixy = m.ixy - m.a * centre.x() * centre.y();
    const QRectF bounds = polygon.boundingRect();

    // The bending axes: x and y, or an angle's principal axes (u major, v minor).
    QPointF u(1, 0);
    double iMajor = ix;
    double iMinor = iy;
    if (isAngle) {
        const double mean = (ix + iy) / 2;
        const double radius = std::hypot((ix - iy) / 2, ixy);
        iMajor = mean + radius;
        iMinor = mean - radius;
        const double theta = 0.5 * std::atan2(-2 * ixy, ix - iy);
        u = QPointF(std::cos(theta), std::sin(theta));
        out.tanAlpha = std::abs(std::tan(theta));
        out.pB = centre.y() - bounds.top();
    }
    const QPointF v(-u.y(), u.x());

    const auto three = SteelProfiles::roundedToThreeFigures;
    out.ag = three(m.a);
    out.ix = three(iMajor / 1e6);
    out.iy = three(iMinor / 1e6);
    // Bending about the major axis stresses the fibres farthest across it (along v).
    out.zx = three(iMajor / extremeFibre(polygon, centre, v) / 1e3);
    out.zy = three(iMinor / extremeFibre(polygon, centre, u) / 1e3);
    // I-sections are symmetric about both axes, channels about x; angles about neither.
    const auto across = [&](QPointF normal) { return normal.x() * centre.x() + normal.y() * centre.y(); };
    out.sx = three(plasticModulus(polygon, v, m.a, isAngle ? std::nullopt : std::optional<double>(across(v))) / 1e3);
    out.sy = three(
        plasticModulus(polygon, u, m.a, isAngle || isChannel ? std::nullopt : std::optional<double>(across(u))) / 1e3);
    out.rx = three(std::sqrt(iMajor / m.a));
    out.ry = three(std::sqrt(iMinor / m.a));
    out.j = three(torsionConstant(outline) / 1e3);
    out.pB = three(out.pB);
    out.tanAlpha = three(out.tanAlpha);

    if (const auto* s = std::get_if<SteelProfiles::Channel>(&outline)) {
        const double xL = centre.x() - bounds.left();
        out.xL = three(xL);
        out.zyL = three(iy / xL / 1e3);
        out.zyR = three(iy / (s->bf - xL) / 1e3);
        const double b = s->bf - s->tw / 2;
        const double h = s->d - s->tf;
        out.iw = three(s->tf * std::pow(b, 3) * h * h / 12 * (3 * b * s->tf + 2 * h * s->tw) /
                       (6 * b * s->tf + h * s->tw) / 1e9);
    } else if (const auto* s = std::get_if<SteelProfiles::ISection>(&outline)) {
        out.iw = three(iy * (s->d - s->tf) * (s->d - s->tf) / 4 / 1e9);
    } else if (const auto* s = std::get_if<SteelProfiles::TaperedISection>(&outline)) {
        out.iw = three(iy * (s->d - s->tf) * (s->d - s->tf) / 4 / 1e9);
    }
    return out;
}
