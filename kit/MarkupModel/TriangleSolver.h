#pragma once

#include "TriangleValue.h"

#include <QMap>

#include <cstddef>
#include <optional>

// Solving a triangle from three of its six values. Sides are lengths in any one unit,
// angles are degrees. Impossible input gives nothing, never an error.
class TriangleSolver
{
public:
    // Three side lengths in one consistent unit.
    struct Sides
    {
        double a = 0;
        double b = 0;
        double c = 0;

        // a, b or c for a side; 0 for an angle.
        double value(TriangleValue key) const;

        bool operator==(const Sides&) const = default;
    };

    // The three interior angles, degrees.
    struct Angles
    {
        double A = 0;
        double B = 0;
        double C = 0;

        double value(TriangleValue key) const;

        bool operator==(const Angles&) const = default;
    };

    // The smallest third angle (degrees) that solving from two angles and a side, or from
    // two sides and an angle opposite one of them, produces; edited angles are kept
    // between this and 180 minus this.
    static constexpr double minimumAngle = 0.5;

    // The interior angles of the triangle with these sides; nothing unless all three are
    // positive and each is strictly shorter than the other two together (a flat triangle
    // has no angles).
    static std::optional<Angles> angles(double a, double b, double c);

    // The sides of the triangle with these three given values, at least one of them a
    // side. Two sides and an angle opposite one of them can have two solutions: the acute
    // one, or with preferObtuse the obtuse one (without falling back to the other).
    static std::optional<Sides> solve(const QMap<TriangleValue, double>& given, bool preferObtuse);

    // A value for key, brought into the range in which it solves with the other given
    // values; nothing when no such range is known for the combination.
    static std::optional<double> clamp(double value, TriangleValue key, const QMap<TriangleValue, double>& others);
};

size_t qHash(const TriangleSolver::Sides& sides, size_t seed = 0) noexcept;
