/*
 * Converts the offset to an angle with atan2, rounds it to a whole number of steps in radians and
 * rebuilds the point at the same distance along the snapped angle.
 */
#include "AngleConstraint.h"

#include <cmath>
#include <numbers>

PagePoint AngleConstraint::constrain(const PagePoint& point, const PagePoint& about, double stepDegrees)
{
    const double dx = point.x - about.x;
    const double dy = point.y - about.y;
    if (!(dx * dx + dy * dy > 0) || !std::isfinite(stepDegrees) || !(stepDegrees > 0))
        return point;
    const double step = stepDegrees * std::numbers::pi / 180;
    const double snapped = step * std::round(std::atan2(dy, dx) / step);
    const double distance = std::hypot(dx, dy);
    return {about.x + distance * std::cos(snapped), about.y + distance * std::sin(snapped)};
}
