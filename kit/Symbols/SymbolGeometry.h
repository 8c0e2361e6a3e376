#pragma once

#include "SymbolPath.h"

#include <QList>

// A built-in symbol's drawing at one level of detail: its paths, painted in order, in a
// square of boxSide units, y down.
struct SymbolGeometry
{
    static constexpr double boxSide = 24;

    QList<SymbolPath> paths;

    bool operator==(const SymbolGeometry&) const = default;
};
