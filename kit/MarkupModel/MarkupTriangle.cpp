// Triangle markups: their values, texts and slope, and solving them again after an edit.
#include "Markup.h"

#include "Measurement/DecimalFormat.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;

double perimeter(const TriangleSolver::Sides& sides)
{
    return sides.a + sides.b + sides.c;
}

} // namespace

TriangleSpec Markup::triangleSpec() const
{
    // A markup without a stored spec uses TriangleSpec::defaultSpec().
    return triangle.value_or(TriangleSpec::defaultSpec());
}

std::optional<Markup::TriangleVertices> Markup::triangleVertices() const
{
    if (kind != MarkupKind::triangle || points.size() < 3)
        return std::nullopt;
    // points[0], [1] and [2] are A, B and C; any further points are ignored.
    return TriangleVertices{points[0], points[1], points[2]};
}

std::optional<TriangleSolver::Sides> Markup::trianglePageSides() const
{
    const auto v = triangleVertices();
    if (!v)
        return std::nullopt;
    // Each side is named for the vertex it lies opposite: a = |BC|, b = |CA|, c = |AB|, all in
    // page points.
    return TriangleSolver::Sides{v->B.distance(v->C), v->C.distance(v->A), v->A.distance(v->B)};
}

QMap<TriangleValue, double> Markup::triangleValues() const
{
    const auto sides = trianglePageSides();
    if (!sides)
        return {};
    const auto angles = TriangleSolver::angles(sides->a, sides->b, sides->c);
    if (!angles)
        return {};
    // Sides are turned into units through pointsToUnit, and angles are taken as TriangleSolver
    // gives them. A non-triangle or a degenerate set of sides gives an empty map.
    const double scale = triangleSpec().pointsToUnit();
    return {{TriangleValue::sideA, sides->a * scale}, {TriangleValue::sideB, sides->b * scale},
            {TriangleValue::sideC, sides->c * scale}, {TriangleValue::angleA, angles->A},
            {TriangleValue::angleB, angles->B},       {TriangleValue::angleC, angles->C}};
}

QString Markup::triangleValueText(TriangleValue key, bool withSuffix) const
{
    const QMap<TriangleValue, double> values = triangleValues();
    const auto found = values.constFind(key);
    if (found == values.cend())
        return QString();
    if (isAngle(key))
        return triangleTrimmed(*found) + (withSuffix ? QStringLiteral("\u00B0") : QString());
    const TriangleSpec spec = triangleSpec();
    // Sides show the spec's precision, with a negative precision read as 0. The unit suffix
    // appears only on a page scale.
    QString text = DecimalFormat::fixed(*found, std::max<qint64>(spec.precision, 0));
    if (withSuffix && spec.usesPageScale)
        text += QLatin1Char(' ') + spec.sideSuffix();
    return text;
}

QString Markup::triangleTrimmed(double value)
{
    // 12.34 gives "12.3" and 12.96 rounds to 13.0, shown as "13". -0.04 rounds to -0.0, which is
    // reset to 0 and shown as "0".
    double rounded = std::round(value * 10) / 10; // halves away from zero
    if (rounded == 0)
        rounded = 0; // no "-0"
    if (rounded == std::floor(rounded))
        return DecimalFormat::fixed(rounded, 0);
    return DecimalFormat::fixed(rounded, 1);
}

std::optional<TriangleValue> Markup::triangleSlopeSide() const
{
    const auto s = trianglePageSides();
    if (!s)
        return std::nullopt;
    // The longest side wins; ties prefer a, then b.
    if (s->a >= s->b && s->a >= s->c)
        return TriangleValue::sideA;
    if (s->b >= s->c)
        return TriangleValue::sideB;
    return TriangleValue::sideC;
}

std::optional<std::pair<PagePoint, PagePoint>> Markup::triangleSideEnds(TriangleValue side) const
{
    const auto v = triangleVertices();
    if (!v)
        return std::nullopt;
    switch (side) {
    case TriangleValue::sideA:
        return std::pair{v->B, v->C};
    case TriangleValue::sideB:
        return std::pair{v->C, v->A};
    case TriangleValue::sideC:
        return std::pair{v->A, v->B};
    default:
        return std::nullopt;
    }
}

std::optional<QString> Markup::triangleSlopeText(int pageRotation) const
{
    if (kind != MarkupKind::triangle)
        return std::nullopt;
    const TriangleLabels labels = triangleSpec().labels;
    if (!labels.slope)
        return std::nullopt;
    const auto side = triangleSlopeSide();
    const auto ends = side ? triangleSideEnds(*side) : std::nullopt;
    if (!ends)
        return std::nullopt;
    PagePoint start = ends->first;
    PagePoint end = ends->second;
    // Rotated markups map their ends through pagePoint first. At 90 and 270 degrees, run and rise
    // swap so that they follow the screen.
    if (isRotated()) {
        start = pagePoint(start);
        end = pagePoint(end);
    }
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    int turn = pageRotation % 360;
    if (turn < 0)
        turn += 360;
    const bool sideways = turn == 90 || turn == 270;
    const double run = sideways ? std::abs(dy) : std::abs(dx);
    const double rise = sideways ? std::abs(dx) : std::abs(dy);
    // Ends closer than 1e-6 in total give no text.
    if (!(run + rise > 1e-6))
        return std::nullopt;
    if (run < 1e-6)
        return QStringLiteral("vertical");
    // Below 1e-4 of the run, the rise counts as level.
    if (rise < run * 1e-4)
        return QStringLiteral("level");
    switch (labels.slopeFormat) {
    case TriangleSlopeFormat::percent:
        return triangleTrimmed(rise / run * 100) + QLatin1Char('%');
    case TriangleSlopeFormat::degrees:
        return triangleTrimmed(std::atan(rise / run) / radiansPerDegree) + QStringLiteral("\u00B0");
    case TriangleSlopeFormat::ratio:
        break;
    }
    // Run 40 and rise 10 give "1:4", or "25%" as percent, or "14°" as degrees, from atan(0.25) ≈
    // 14.04. Rise 30 over run 10 gives "3:1".
    if (rise <= run)
        return QStringLiteral("1:") + triangleTrimmed(run / rise);
    return triangleTrimmed(rise / run) + QStringLiteral(":1");
}

bool Markup::triangleWantsObtuse(const QList<TriangleValue>& keys) const
{
    // Takes the first angle among the keys, then the first side key that is not opposite it. The
    // answer is whether the triangle's current angle opposite that side exceeds 90 degrees.
    std::optional<TriangleValue> angle;
    for (TriangleValue key : keys) {
        if (isAngle(key)) {
            angle = key;
            break;
        }
    }
    if (!angle)
        return false;
    for (TriangleValue key : keys) {
        if (!isAngle(key) && key != opposite(*angle)) {
            const QMap<TriangleValue, double> values = triangleValues();
            const auto found = values.constFind(opposite(key));
            return found != values.cend() && *found > 90;
        }
    }
    return false;
}

Markup Markup::triangleRebuilt(const TriangleSolver::Sides& unitSides) const
{
    // A stays fixed and AB keeps its direction, or the x axis when A and B coincide. B goes at
    // distance c from A, and C at distance b, turned from AB by angle A.
    if (kind != MarkupKind::triangle || points.size() < 3)
        return *this;
    const auto angles = TriangleSolver::angles(unitSides.a, unitSides.b, unitSides.c);
    const TriangleSpec spec = triangleSpec();
    const double t = spec.pointsToUnit();
    if (!angles || !(t > 0))
        return *this;
    const TriangleSolver::Sides pageSides{unitSides.a / t, unitSides.b / t, unitSides.c / t};
    // A scale near zero would throw the points to infinity.
    for (double side : {pageSides.a, pageSides.b, pageSides.c}) {
        if (!(side > 0) || !std::isfinite(side))
            return *this;
    }

    const PagePoint a = points[0];
    const PagePoint oldB = points[1];
    const PagePoint oldC = points[2];
    const double oldAB = a.distance(oldB);
    PagePoint dir{1, 0};
    if (oldAB > 1e-9)
        dir = {(oldB.x - a.x) / oldAB, (oldB.y - a.y) / oldAB};
    PagePoint b{a.x + pageSides.c * dir.x, a.y + pageSides.c * dir.y};
    // Keep C on the same side of AB as before.
    const double cross = (oldB.x - a.x) * (oldC.y - a.y) - (oldB.y - a.y) * (oldC.x - a.x);
    const double s = cross < 0 ? -1 : 1;
    const double angleA = angles->A * radiansPerDegree;
    const PagePoint turned{dir.x * std::cos(angleA) - s * dir.y * std::sin(angleA),
                           dir.y * std::cos(angleA) + s * dir.x * std::sin(angleA)};
    PagePoint c{a.x + pageSides.b * turned.x, a.y + pageSides.b * turned.y};

    Markup rebuilt = *this;
    // Points are scaled around A by before/after, so the page perimeter does not change.
    // unitsPerPoint is divided by the same factor. A perimeter of 300 points rebuilt at 150 gives
    // a factor of 2, doubling the offsets from A and halving unitsPerPoint. The early checks make
    // trianglePageSides present here.
    if (!spec.usesPageScale) {
        // On a free scale the triangle keeps its size on the page; the scale takes up the change.
        const double before = perimeter(*trianglePageSides());
        const double after = perimeter(pageSides);
        if (before > 1e-9 && after > 1e-9) {
            const double factor = before / after;
            b = {a.x + (b.x - a.x) * factor, a.y + (b.y - a.y) * factor};
            c = {a.x + (c.x - a.x) * factor, a.y + (c.y - a.y) * factor};
            TriangleSpec scaled = spec;
            scaled.unitsPerPoint = spec.unitsPerPoint / factor;
            rebuilt.triangle = scaled;
        }
    }
    rebuilt.points = {a, b, c};
    return rebuilt;
}

Markup Markup::settingTriangleValue(TriangleValue key, double value) const
{
    if (kind != MarkupKind::triangle || !(value > 0) || !std::isfinite(value))
        return *this;
    const QMap<TriangleValue, double> values = triangleValues();
    if (values.isEmpty())
        return *this;
    const TriangleSpec spec = triangleSpec();
    TriangleCase solving = spec.solverCase();
    // A key outside the spec's case falls back to the default case. A key outside that one too is
    // refused.
    if (!solving.keys.contains(key))
        solving = TriangleCase::defaultCase();
    if (!solving.keys.contains(key))
        return *this;

    QMap<TriangleValue, double> others;
    for (TriangleValue k : solving.keys) {
        if (k != key)
            others.insert(k, values.value(k));
    }
    // The other given values come from the current triangle, so only the typed value changes.
    const bool preferObtuse = triangleWantsObtuse(solving.keys);

    QMap<TriangleValue, double> given = others;
    given.insert(key, value);
    if (const auto sides = TriangleSolver::solve(given, preferObtuse))
        return triangleRebuilt(*sides);

    const double current = values.value(key);
    if (!spec.usesPageScale && !isAngle(key) && current > 0) {
        // The typed length becomes the side's length by changing the free scale.
        Markup rescaled = *this;
        TriangleSpec scaled = spec;
        // A side that reads 50 and is typed as 80 multiplies unitsPerPoint by 1.6. The points do
        // not move.
        scaled.unitsPerPoint = spec.unitsPerPoint * value / current;
        rescaled.triangle = scaled;
        return rescaled;
    }

    // As a last try, the value is clamped against the others and solved again. When both attempts
    // fail, the markup stays as it was.
    const auto clamped = TriangleSolver::clamp(value, key, others);
    if (!clamped)
        return *this;
    given.insert(key, *clamped);
    if (const auto sides = TriangleSolver::solve(given, preferObtuse))
        return triangleRebuilt(*sides);
    return *this;
}

Markup Markup::settingTriangleCase(const TriangleCase& triangleCase) const
{
    if (kind != MarkupKind::triangle)
        return *this;
    Markup result = *this;
    TriangleSpec spec = triangleSpec();
    spec.given = triangleCase.keys;
    result.triangle = spec;
    // Fixed values are applied in the map's key order, each one to the result of the previous.
    for (auto it = triangleCase.fixed.cbegin(); it != triangleCase.fixed.cend(); ++it)
        result = result.settingTriangleValue(it.key(), it.value());
    return result;
}

TriangleSpec Markup::triangleInitialSpec(const TriangleSolver::Sides& pageSides, std::optional<double> mmPerPoint)
{
    TriangleSpec spec = TriangleSpec::defaultSpec();
    spec.given = TriangleCase::defaultCase().keys;
    spec.unit = MeasurementUnit::millimetres;
    spec.precision = 0;
    spec.labels = TriangleLabels{true, true, true, TriangleSlopeFormat::ratio};
    // A usable millimetre scale is taken as the page scale. Otherwise the longest side reads 1000,
    // so a longest side of 250 points gives 4 units per point, and degenerate sides fall back to
    // 1.
    if (mmPerPoint && *mmPerPoint > 0 && std::isfinite(*mmPerPoint)) {
        spec.unitsPerPoint = *mmPerPoint;
        spec.usesPageScale = true;
    } else {
        const double longest = std::max({pageSides.a, pageSides.b, pageSides.c});
        spec.usesPageScale = false;
        spec.unitsPerPoint = longest > 1e-6 ? 1000 / longest : 1;
    }
    return spec;
}
