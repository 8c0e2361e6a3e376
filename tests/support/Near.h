#pragma once

// Test helper: whether two numbers, points or rectangles lie within a tolerance of each
// other (points by their distance, rectangles corner by corner). The default suits values
// computed in double precision from exact inputs; a test that expects rounding passes its
// own tolerance.

#include "MarkupModel/PagePoint.h"
#include "MarkupModel/PageRect.h"

#include <QPointF>

#include <cmath>

inline bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

inline bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-9)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tolerance;
}

inline bool near(const PagePoint& a, const PagePoint& b, double tolerance = 1e-9)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

inline bool near(const PageRect& a, const PageRect& b, double tolerance = 1e-9)
{
    return near(PagePoint{a.x, a.y}, PagePoint{b.x, b.y}, tolerance) &&
           near(PagePoint{a.x + a.width, a.y + a.height}, PagePoint{b.x + b.width, b.y + b.height}, tolerance);
}
