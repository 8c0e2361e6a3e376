#pragma once

// Test helper: whether two numbers or points lie within a tolerance of each other (points
// by their distance). The default suits values computed in double precision from exact
// inputs; a test that expects rounding passes its own tolerance.

#include "MarkupModel/PagePoint.h"

#include <QPointF>

#include <cmath>

inline bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

inline bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tolerance;
}

inline bool near(const PagePoint& a, const PagePoint& b, double tolerance = 1e-6)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}
