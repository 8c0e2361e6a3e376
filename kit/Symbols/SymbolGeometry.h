#pragma once

#include "SymbolPath.h"

#include <QList>

// A built-in symbol's drawing at one level of detail: its paths, painted in order.
struct SymbolGeometry
{
    QList<SymbolPath> paths;

    bool operator==(const SymbolGeometry&) const = default;
};
