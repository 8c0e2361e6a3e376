#pragma once

#include "PagePoint.h"

// Snaps the direction of a point from an origin to a multiple of a step angle, keeping its
// distance: drawing, measuring and moving while the angle modifier is held.
class AngleConstraint
{
public:
    // The point turned about origin to the nearest multiple of stepDegrees (halves away from
    // zero). A point on the origin, and a step that is not a positive finite number, give
    // the point unchanged.
    static PagePoint constrain(const PagePoint& point, const PagePoint& about, double stepDegrees);
};
