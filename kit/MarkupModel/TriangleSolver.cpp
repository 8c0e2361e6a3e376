/*
 * Solves a triangle from three of its six values and bounds single values while they are edited.
 * solve splits the given keys into sides and angles and rejects values out of range. It reduces
 * each case to three side lengths, directly or by the law of cosines or sines, and passes them
 * through accepted, which needs angles() to succeed. clamp works out an interval for the edited
 * value from the other given values and moves the value into it.
 */
#include "TriangleSolver.h"

#include "Hasher.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double angleFromCosine(double cosine)
{
    // Clamping keeps acos defined when rounding pushes a cosine just past ±1, as in a nearly flat
    // triangle.
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * degreesPerRadian;
}

// lo when the value is at most lo, then hi when hi lies below that.
double clampInto(double value, double lo, double hi)
{
    const double raised = value <= lo ? lo : value;
    // The value is raised first and lowered second, so hi wins when lo lies above it.
    return hi < raised ? hi : raised;
}

std::optional<TriangleSolver::Sides> accepted(const TriangleSolver::Sides& sides)
{
    // Every solve branch ends here: a set of sides that angles() rejects, whether flat,
    // non-positive or NaN, gives nothing.
    if (!TriangleSolver::angles(sides.a, sides.b, sides.c))
        return std::nullopt;
    return sides;
}

TriangleSolver::Sides sidesFrom(const QMap<TriangleValue, double>& values)
{
    // QMap::value gives 0 for a missing key, and angles() then rejects it.
    return {values.value(TriangleValue::sideA), values.value(TriangleValue::sideB), values.value(TriangleValue::sideC)};
}

} // namespace

double TriangleSolver::Sides::value(TriangleValue key) const
{
    switch (key) {
    case TriangleValue::sideA:
        return a;
    case TriangleValue::sideB:
        return b;
    case TriangleValue::sideC:
        return c;
    default:
        return 0;
    }
}

double TriangleSolver::Angles::value(TriangleValue key) const
{
    switch (key) {
    case TriangleValue::angleA:
        return A;
    case TriangleValue::angleB:
        return B;
    case TriangleValue::angleC:
        return C;
    default:
        return 0;
    }
}

std::optional<TriangleSolver::Angles> TriangleSolver::angles(double a, double b, double c)
{
    // Written so that NaN fails every test.
    if (!(a > 0 && b > 0 && c > 0 && c < a + b && a < b + c && b < a + c))
        return std::nullopt;
    // Law of cosines, one angle from its opposite side. Example 3, 4, 5: the cosine of C is (9 +
    // 16 − 25) / 24 = 0, so C is 90.
    return Angles{angleFromCosine((b * b + c * c - a * a) / (2 * b * c)),
                  angleFromCosine((a * a + c * c - b * b) / (2 * a * c)),
                  angleFromCosine((a * a + b * b - c * c) / (2 * a * b))};
}

std::optional<TriangleSolver::Sides> TriangleSolver::solve(const QMap<TriangleValue, double>& given, bool preferObtuse)
{
    QList<TriangleValue> sides;
    QList<TriangleValue> angleKeys;
    for (TriangleValue key : triangleSides()) {
        if (given.contains(key))
            sides.append(key);
    }
    for (TriangleValue key : triangleAngles()) {
        if (given.contains(key))
            angleKeys.append(key);
    }
    // Exactly three values are needed, at least one of them a side, because three angles alone fix
    // only the shape.
    if (sides.size() + angleKeys.size() != 3 || sides.isEmpty())
        return std::nullopt;
    for (TriangleValue key : sides) {
        // The negated test also rejects NaN.
        if (!(given.value(key) > 0))
            return std::nullopt;
    }
    for (TriangleValue key : angleKeys) {
        const double angle = given.value(key);
        if (!(angle > 0 && angle < 180))
            return std::nullopt;
    }

    if (sides.size() == 3)
        return accepted(sidesFrom(given));

    if (sides.size() == 2) {
        const TriangleValue angleKey = angleKeys.first();
        const double theta = radians(given.value(angleKey));
        TriangleValue missing = TriangleValue::sideA;
        // With two sides given, exactly one is missing, and this loop finds it.
        for (TriangleValue key : triangleSides()) {
            if (!sides.contains(key))
                missing = key;
        }
        QMap<TriangleValue, double> values = given;
        values.remove(angleKey);
        // An angle opposite the missing side is the one between the two given sides.
        if (opposite(angleKey) == missing) {
            // The angle lies between the two given sides: law of cosines.
            const double s1 = given.value(sides[0]);
            const double s2 = given.value(sides[1]);
            // Example: sides 3 and 4 with 90 degrees between them give about 25, so the length is
            // 5.
            const double squared = s1 * s1 + s2 * s2 - 2 * s1 * s2 * std::cos(theta);
            const double length = std::sqrt(squared);
            if (!(squared > 0) || !std::isfinite(length))
                return std::nullopt;
            values.insert(missing, length);
        } else {
            // The angle lies opposite a given side F: law of sines, with its two branches.
            const TriangleValue facing = opposite(angleKey);
            const TriangleValue other = sides[0] == facing ? sides[1] : sides[0];
            const double f = given.value(facing);
            // r is the sine of the angle opposite the other given side. Above 1, the facing side
            // is too short to close the triangle.
            const double r = given.value(other) * std::sin(theta) / f;
            if (r > 1)
                return std::nullopt;
            double w = std::asin(std::clamp(r, -1.0, 1.0));
            // The obtuse branch uses 180° minus w. If that leaves too small a third angle, the
            // call fails; it does not try the acute branch.
            if (preferObtuse)
                w = std::numbers::pi - w;
            const double third = std::numbers::pi - theta - w;
            if (!(third > radians(minimumAngle)))
                return std::nullopt;
            // Law of sines: the missing side relates to its opposite (third) angle as f relates to
            // theta.
            const double length = f * std::sin(third) / std::sin(theta);
            if (!std::isfinite(length) || !(length > 0))
                return std::nullopt;
            values.insert(missing, length);
        }
        return accepted(sidesFrom(values));
    }

    // One side and two angles: law of sines.
    const TriangleValue side = sides.first();
    double angleDegrees[3] = {0, 0, 0};
    double known = 0;
    int missingIndex = -1;
    // Collects the given angles in the order of triangleAngles() and records the index of the one
    // not given.
    for (int i = 0; i < 3; ++i) {
        const TriangleValue key = triangleAngles()[i];
        if (given.contains(key)) {
            angleDegrees[i] = given.value(key);
            known += angleDegrees[i];
        } else if (missingIndex < 0) {
            missingIndex = i;
        }
    }
    // Example: 30 and 60 given leave 90; a sum of 179.6 leaves 0.4, which is below minimumAngle
    // and gives nothing.
    angleDegrees[missingIndex] = 180 - known;
    if (!(angleDegrees[missingIndex] >= minimumAngle))
        return std::nullopt;
    const int sideIndex = triangleSides().indexOf(side);
    // k is the common ratio of side to the sine of its opposite angle. The opposite angle is the
    // one at the same position in triangleAngles() as the side holds in triangleSides(). Example:
    // side 10 opposite 30 degrees gives k 20, and angles 30, 60, 90 give sides 10, about 17.32 and
    // 20.
    const double k = given.value(side) / std::sin(radians(angleDegrees[sideIndex]));
    if (!std::isfinite(k) || !(k > 0))
        return std::nullopt;
    return accepted({k * std::sin(radians(angleDegrees[0])), k * std::sin(radians(angleDegrees[1])),
                     k * std::sin(radians(angleDegrees[2]))});
}

std::optional<double> TriangleSolver::clamp(double value, TriangleValue key, const QMap<TriangleValue, double>& others)
{
    // NaN is refused here, because clampInto would pass it through unchanged.
    if (std::isnan(value))
        return std::nullopt;
    QList<double> sideValues;
    QList<double> angleValues; // in the order A, B, C
    QList<TriangleValue> sideKeys;
    for (TriangleValue k : triangleSides()) {
        if (others.contains(k)) {
            sideValues.append(others.value(k));
            sideKeys.append(k);
        }
    }
    for (TriangleValue k : triangleAngles()) {
        if (others.contains(k))
            angleValues.append(others.value(k));
    }

    if (!isAngle(key)) {
        // Only a third side edited against exactly two sides has a known range.
        if (sideValues.size() != 2 || !angleValues.isEmpty())
            return std::nullopt;
        const double s1 = sideValues[0];
        const double s2 = sideValues[1];
        if (!(s1 > 0 && s2 > 0))
            return std::nullopt;
        // Keeps the third side 0.1% inside the triangle inequality, so the triangle never goes
        // flat. Example: sides 3 and 5 give 2.002…7.992.
        const double lo = std::abs(s1 - s2) * 1.001;
        const double hi = (s1 + s2) * 0.999;
        if (!(lo < hi))
            return std::nullopt;
        return clampInto(value, lo, hi);
    }

    if (!angleValues.isEmpty()) {
        // Only the first other angle given is used, and the range leaves at least minimumAngle for
        // the third angle. Example: another angle of 60 gives 0.5…119.5.
        const double hi = 180 - angleValues.first() - minimumAngle;
        if (!(hi > minimumAngle))
            return std::nullopt;
        return clampInto(value, minimumAngle, hi);
    }

    // The angle must lie between the two given sides.
    if (sideValues.size() == 2 && others.size() == 2 && !sideKeys.contains(opposite(key)))
        return clampInto(value, minimumAngle, 180 - minimumAngle);
    // Any other combination, such as a single side, has no known range.
    return std::nullopt;
}

size_t qHash(const TriangleSolver::Sides& sides, size_t seed) noexcept
{
    // Hashes a, b and c, the fields operator== compares.
    return Hasher(seed).add(sides.a).add(sides.b).add(sides.c).value();
}
