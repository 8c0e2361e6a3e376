#pragma once

#include "StoredEnum.h"

#include <QList>

// Dash patterns of strokes, in menu order.
enum class LinePattern {
    dashed,
    dotted,
    dashDot,
    longDash,
};

template <>
struct StoredEnumNames<LinePattern>
{
    static constexpr std::array<const char*, 4> names{"dashed", "dotted", "dashDot", "longDash"};
};

// The dash array of a pattern, in multiples of the line width: dash, gap, dash, gap …
// Dots are dashes of 0.01 (stroked with round caps they become dots as wide as the line).
QList<double> unitLengths(LinePattern pattern);
