/*
 * Holds the constant shape table and turns a shape code plus stored values into a drawing.
 * resolvedDimensions fills gaps with defaults and clamps each value. drawing then takes the branch
 * for the code, traces the centre line with lines and CircularArcs arcs, and lists an anchor and
 * away direction per dimension. From those, labels are made in the shape's dimension order. Small
 * helpers derive hook widths, corner radii and mesh bar counts from the resolved lengths.
 */
#include "RebarShapes.h"

#include "CircularArcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Dimension = RebarShapes::Dimension;
using Label = RebarShapes::Label;

constexpr double degree = std::numbers::pi / 180;

// A length dimension whose key and shown name are the same letter.
Dimension length(const char* key, double defaultValue)
{
    return {QString::fromLatin1(key), QString::fromLatin1(key), false, defaultValue};
}

// The outside width of a 180° hook on a leg of length x; its bend radius is half of it.
double hookWidth(double x)
{
    // For example, x 200 gives 100, x 50 is raised to 40, and x 400 is capped at 120.
    return std::min(std::max(x / 2, 40.0), 120.0);
}

// The bend radius at the corners of ties and stirrups.
double cornerRadius(double a, double b)
{
    // For example, a 400 and b 300 give 0.12·300 = 36. Small bars get at least 15 and large ones
    // at most 60.
    return std::min(std::max(0.12 * std::min(a, b), 15.0), 60.0);
}

// The number of spaces between mesh bars along a side x: one per 125 mm, at least 3 and at
// most 200, so that no side draws more than 201 bars.
int meshSpaces(double x)
{
    // For example, 1000 gives 8 spaces (9 bars), 600 gives round(4.8) = 5, and maximumLength gives
    // 800, held at 200.
    return static_cast<int>(std::clamp(std::round(x / 125), 3.0, 200.0));
}

QPointF unit(QPointF v)
{
    // The floor on the length turns a zero vector into zero instead of dividing by zero.
    const double l = std::max(std::hypot(v.x(), v.y()), 0.0001);
    return v / l;
}

void arc(QPainterPath& path, QPointF centre, double radius, double fromDegrees, double toDegrees, bool clockwise)
{
    CircularArcs::addArc(path, centre, radius, fromDegrees * degree, toDegrees * degree, clockwise);
}

} // namespace

const QList<RebarShapes::Shape>& RebarShapes::all()
{
    // Each entry's dimensions are in the order that drawing() lists its places, because labels
    // pair with dimensions by index.
    static const QList<Shape> table{
        {QStringLiteral("S"), QStringLiteral("Straight"), {length("A", 1000)}},
        {QStringLiteral("L"), QStringLiteral("L-shape"), {length("A", 300), length("B", 1000)}},
        {QStringLiteral("LL"),
         QStringLiteral("Double L-shape"),
         {length("A", 300), length("B", 1000), length("C", 300)}},
        {QStringLiteral("H"), QStringLiteral("Hooked bar"), {length("A", 200), length("B", 1000)}},
        {QStringLiteral("HH"),
         QStringLiteral("Double hooked"),
         {length("A", 200), length("B", 1000), length("C", 200)}},
        {QStringLiteral("F"), QStringLiteral("Mesh"), {length("A", 1000), length("B", 600)}},
        {QStringLiteral("V"),
         QStringLiteral("V-shape"),
         {length("A", 600), length("B", 900), {QStringLiteral("theta"), QStringLiteral("\u03B8"), true, 30}}},
        {QStringLiteral("U"), QStringLiteral("U-shape"), {length("A", 400), length("B", 150), length("C", 700)}},
        {QStringLiteral("T"), QStringLiteral("Tie"), {length("A", 400), length("B", 300), length("C", 100)}},
        {QStringLiteral("SH"),
         QStringLiteral("Stirrup (hooks in)"),
         {length("A", 400), length("B", 300), length("C", 100)}},
        {QStringLiteral("SC"),
         QStringLiteral("Stirrup (cogs in)"),
         {length("A", 400), length("B", 300), length("C", 100)}},
        {QStringLiteral("CC"),
         QStringLiteral("Cranked column bar"),
         {length("A", 300), length("B", 1200), length("C", 100), length("D", 50)}},
    };
    return table;
}

std::optional<RebarShapes::Shape> RebarShapes::shape(const QString& code)
{
    for (const Shape& s : all()) {
        if (s.code == code)
            return s;
    }
    return std::nullopt;
}

QMap<QString, double> RebarShapes::defaultDimensions(const QString& code)
{
    QMap<QString, double> values;
    if (const std::optional<Shape> s = shape(code)) {
        for (const Dimension& d : s->dimensions)
            values.insert(d.key, d.defaultValue);
    }
    return values;
}

double RebarShapes::clamped(double value, bool isAngle)
{
    const double low = isAngle ? 5 : 10;
    const double high = isAngle ? 85 : maximumLength;
    // std::clamp returns NaN unchanged, so NaN is mapped to the lower bound first; infinities
    // clamp to the bounds.
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

QMap<QString, double> RebarShapes::resolvedDimensions(const QString& code,
                                                      const std::optional<QMap<QString, double>>& dims)
{
    QMap<QString, double> values;
    if (const std::optional<Shape> s = shape(code)) {
        for (const Dimension& d : s->dimensions) {
            // Without a map every dimension takes its default. A map missing a key falls back for
            // that key alone, and keys the shape lacks are ignored.
            const double stored = dims ? dims->value(d.key, d.defaultValue) : d.defaultValue;
            values.insert(d.key, clamped(stored, d.isAngle));
        }
    }
    return values;
}

QString RebarShapes::labelText(double value, bool isAngle)
{
    // For example, 12.34 gives "12.3", 12.25 scales to exactly 122.5 and rounds to "12.3", and
    // 1000 gives "1000".
    const double v = std::round(value * 10) / 10;
    QString text;
    // A whole number below 2^63 in its integer form; anything else (which clamped values
    // never are) with one decimal.
    if (v == std::trunc(v) && std::abs(v) < 9.2e18)
        text = QString::number(static_cast<qint64>(v));
    else
        text = QString::number(v, 'f', 1);
    if (isAngle)
        text += u'\u00B0';
    return text;
}

std::optional<RebarShapes::Drawing> RebarShapes::drawing(const QString& code,
                                                         const std::optional<QMap<QString, double>>& dims)
{
    const std::optional<Shape> s = shape(code);
    if (!s)
        return std::nullopt;
    const QMap<QString, double> v = resolvedDimensions(code, dims);
    // Keys the shape lacks read as 0 here; only the branch for a shape with that key uses it.
    const double A = v.value(QStringLiteral("A"));
    const double B = v.value(QStringLiteral("B"));
    const double C = v.value(QStringLiteral("C"));
    const double D = v.value(QStringLiteral("D"));
    const double theta = v.value(QStringLiteral("theta"));

    Drawing result;
    QPainterPath& p = result.path;
    // Anchors and away directions in the shape's dimension order.
    QList<std::pair<QPointF, QPointF>> places;

    if (code == QLatin1String("S")) {
        p.moveTo(0, 0);
        p.lineTo(A, 0);
        // Each places entry pairs a dimension, in order, with a point on its leg and the direction
        // its label moves away.
        places = {{{A / 2, 0}, {0, 1}}};
    } else if (code == QLatin1String("L")) {
        p.moveTo(0, A);
        p.lineTo(0, 0);
        p.lineTo(B, 0);
        places = {{{0, A / 2}, {-1, 0}}, {{B / 2, 0}, {0, -1}}};
    } else if (code == QLatin1String("LL")) {
        p.moveTo(0, A);
        p.lineTo(0, 0);
        p.lineTo(B, 0);
        p.lineTo(B, C);
        places = {{{0, A / 2}, {-1, 0}}, {{B / 2, 0}, {0, -1}}, {{B, C / 2}, {1, 0}}};
    } else if (code == QLatin1String("H")) {
        // The hook has width R. The bar runs left from (A, R) to R/2, turns counter-clockwise
        // through a half circle of radius R/2 via (0, R/2), and continues along y 0 to B. A 200
        // gives R 100.
        const double R = hookWidth(A);
        p.moveTo(A, R);
        p.lineTo(R / 2, R);
        arc(p, {R / 2, R / 2}, R / 2, 90, 270, false);
        p.lineTo(B, 0);
        places = {{{(A + R) / 2, R}, {0, 1}}, {{B / 2, 0}, {0, -1}}};
    } else if (code == QLatin1String("HH")) {
        // One width, from the shorter end leg, makes both hooks match. The second half circle at B
        // − R/2 turns from −90° to 90° back onto y R and runs left for C.
        const double R = hookWidth(std::min(A, C));
        p.moveTo(A, R);
        p.lineTo(R / 2, R);
        arc(p, {R / 2, R / 2}, R / 2, 90, 270, false);
        p.lineTo(B - R / 2, 0);
        arc(p, {B - R / 2, R / 2}, R / 2, -90, 90, false);
        p.lineTo(B - C, R);
        places = {{{(A + R) / 2, R}, {0, 1}}, {{B / 2, 0}, {0, -1}}, {{B - (C + R) / 2, R}, {0, 1}}};
    } else if (code == QLatin1String("F")) {
        // nB + 1 bars lie along x and nA + 1 along y, evenly spaced. The defaults A 1000 and B 600
        // give 6 horizontal and 9 vertical bars.
        const int nB = meshSpaces(B);
        const int nA = meshSpaces(A);
        for (int i = 0; i <= nB; ++i) {
            p.moveTo(0, B * i / nB);
            p.lineTo(A, B * i / nB);
        }
        for (int j = 0; j <= nA; ++j) {
            p.moveTo(A * j / nA, 0);
            p.lineTo(A * j / nA, B);
        }
        places = {{{A / 2, 0}, {0, -1}}, {{A, B / 2}, {1, 0}}};
    } else if (code == QLatin1String("V")) {
        // Leg A leaves the origin at theta above the negative x axis, and B lies along +x. A's
        // away direction (sin, cos) is perpendicular to its leg (−cos, sin). The third place, for
        // theta's label, sits at the vertex with a fixed direction.
        const double t = theta * degree;
        const double sn = std::sin(t);
        const double cs = std::cos(t);
        p.moveTo(-A * cs, A * sn);
        p.lineTo(0, 0);
        p.lineTo(B, 0);
        places = {{{-A * cs / 2, A * sn / 2}, {sn, cs}}, {{B / 2, 0}, {0, -1}}, {{0, 0}, {0.3714, 0.9285}}};
    } else if (code == QLatin1String("U")) {
        // B is the bend diameter: the legs lie B apart and are joined by a half circle of radius
        // B/2. The upper leg ends at x A and the lower at x C.
        p.moveTo(A, B);
        p.lineTo(B / 2, B);
        arc(p, {B / 2, B / 2}, B / 2, 90, 270, false);
        p.lineTo(C, 0);
        places = {{{(A + B / 2) / 2, B}, {0, 1}}, {{0, B / 2}, {-1, 0}}, {{(C + B / 2) / 2, 0}, {0, -1}}};
    } else if (code == QLatin1String("T")) {
        // A B-wide, A-high loop is drawn clockwise with rounded corners. Two 45° tails of length C
        // (k = C·cos 45°) then run into the inside from the top-left corner's tangent points. The
        // defaults give r 36 and k ≈ 70.7.
        const double r = cornerRadius(A, B);
        const double k = 0.7071 * C;
        p.moveTo(r, A);
        p.lineTo(B - r, A);
        arc(p, {B - r, A - r}, r, 90, 0, true);
        p.lineTo(B, r);
        arc(p, {B - r, r}, r, 0, -90, true);
        p.lineTo(r, 0);
        arc(p, {r, r}, r, -90, -180, true);
        p.lineTo(0, A - r);
        arc(p, {r, A - r}, r, 180, 90, true);
        p.moveTo(r, A);
        p.lineTo(r + k, A - k);
        p.moveTo(0, A - r);
        p.lineTo(k, A - r - k);
        places = {{{0, A / 2}, {-1, 0}}, {{B / 2, 0}, {0, -1}}, {{r + 0.7 * k, A - 0.7 * k}, {1, 0.3}}};
    } else if (code == QLatin1String("SH")) {
        // The hook width g is at most a third of B. Each leg rises to y, turns over through a half
        // circle of diameter g, and returns down for C. It stops at r rather than entering the
        // bottom corner arcs. The defaults give g 50, y 375 and y0 275.
        const double r = cornerRadius(A, B);
        const double g = std::min(B / 3, hookWidth(C));
        const double h = g / 2;
        const double y = A - h;
        const double y0 = std::max(y - C, r);
        p.moveTo(g, y0);
        p.lineTo(g, y);
        arc(p, {h, y}, h, 0, 180, false);
        p.lineTo(0, r);
        arc(p, {r, r}, r, 180, 270, false);
        p.lineTo(B - r, 0);
        arc(p, {B - r, r}, r, -90, 0, false);
        p.lineTo(B, y);
        arc(p, {B - h, y}, h, 0, 180, false);
        p.lineTo(B - g, y0);
        places = {{{0, A / 2}, {-1, 0}}, {{B / 2, 0}, {0, -1}}, {{g, y - C / 2}, {1, 0}}};
    } else if (code == QLatin1String("SC")) {
        // Four rounded corners are traced counter-clockwise. Both ends turn in along the top as
        // cogs of length e, which is held to half of B so they never cross.
        const double r = cornerRadius(A, B);
        const double e = std::min(C, B / 2);
        p.moveTo(e, A);
        p.lineTo(r, A);
        arc(p, {r, A - r}, r, 90, 180, false);
        p.lineTo(0, r);
        arc(p, {r, r}, r, 180, 270, false);
        p.lineTo(B - r, 0);
        arc(p, {B - r, r}, r, -90, 0, false);
        p.lineTo(B, A - r);
        arc(p, {B - r, A - r}, r, 0, 90, false);
        p.lineTo(B - e, A);
        places = {{{0, A / 2}, {-1, 0}}, {{B / 2, 0}, {0, -1}}, {{0.6 * C, A}, {0, 1}}};
    } else if (code == QLatin1String("CC")) {
        // The bar runs along y D from 0 to A, cranks over C to y 0, then goes straight on to xe.
        // xe stays at least 10 past the crank so the last leg never vanishes or reverses. The
        // defaults give x1 400 and xe 1500.
        const double x1 = A + C;
        const double xe = std::max(A + B, x1 + 10);
        p.moveTo(0, D);
        p.lineTo(A, D);
        p.lineTo(x1, 0);
        p.lineTo(xe, 0);
        places = {{{A / 2, D}, {0, 1}}, {{(x1 + xe) / 2, 0}, {0, -1}}, {{A + C / 2, D}, {0, 1}}, {{0, D / 2}, {-1, 0}}};
    }

    // A dimension without a place gets no label.
    for (qsizetype i = 0; i < s->dimensions.size() && i < places.size(); ++i) {
        const Dimension& d = s->dimensions[i];
        result.labels.append({labelText(v.value(d.key), d.isAngle), places[i].first, unit(places[i].second)});
    }
    return result;
}

QRectF RebarShapes::Drawing::inkBox() const
{
    // boundingRect() follows the curves themselves; controlPointRect() would count the
    // Bézier handles of the arcs.
    QRectF box = path.boundingRect();
    // A straight bar A 1000 has height 0 and grows by max(10, 0.5) = 10 above and below, giving a
    // height of 20.
    if (box.height() < 1) {
        const double grow = std::max(0.01 * box.width(), 0.5);
        box.adjust(0, -grow, 0, grow);
    }
    // Height is grown first, so a lone point first becomes 1 high, then grows by max(0.01, 0.5) on
    // each side to 1 wide.
    if (box.width() < 1) {
        const double grow = std::max(0.01 * box.height(), 0.5);
        box.adjust(-grow, 0, grow, 0);
    }
    return box;
}
