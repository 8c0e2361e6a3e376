#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/PagePoint.h"

#include <QList>

#include <optional>

// The points of a markup that a pointer snaps to: a box's corners, an ellipse's quadrant
// points, a line's vertices, a stroke's two ends, a callout's box corners and leader heads, a
// cloud's outline vertices. A stored line may hold a million vertices: the nearest one is
// found through the line's index (the chunks whose box comes within reach), not by walking
// every vertex at every pointer move. The stored markup is never changed.
class MarkupSnapPoints
{
public:
    MarkupSnapPoints() = delete;

    // Every snap point in the markup's own space (before its rotation).
    static QList<PagePoint> of(const Markup& markup);
    // The snap point nearest to near (page space), at a distance of at most within; of points
    // at the same distance, the last in the order of of(). Absent when none is in reach.
    static std::optional<PagePoint> nearest(const Markup& markup, const PagePoint& near, double within);
};
