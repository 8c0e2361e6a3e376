#pragma once

#include "PagePoint.h"

#include <QList>

// Thins a freehand stroke before it becomes a markup (Ramer–Douglas–Peucker).
class PathSimplifier
{
public:
    // The points that matter: the first and last, and every point farther than epsilon from
    // the chord of the stretch it lies in; a subsequence of the input in its order. Fewer
    // than three points come back unchanged. A negative epsilon counts as 0.
    static QList<PagePoint> simplify(const QList<PagePoint>& points, double epsilon);
};
