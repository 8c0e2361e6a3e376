#pragma once

#include "SymbolSegment.h"

#include <QList>
#include <QPainterPath>

#include <optional>

// One path of a built-in symbol's drawing with how it is painted: filled (even-odd or
// non-zero winding) and/or stroked at its own width, caps, joins and dash (symbol units).
struct SymbolPath
{
    QList<SymbolSegment> segments;
    bool isFilled = false;
    bool usesEvenOddFill = false;
    std::optional<double> strokeWidth; // absent: not stroked
    bool hasRoundCaps = false;         // else butt
    bool hasRoundJoins = false;        // else miter
    QList<double> dashPattern;         // empty: solid

    // The segments as a Qt path, untransformed (symbol units, y down).
    QPainterPath painterPath() const;

    bool operator==(const SymbolPath&) const = default;
};
