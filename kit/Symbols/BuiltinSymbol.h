#pragma once

#include "SymbolGeometry.h"

#include <QRectF>
#include <QString>

// One built-in structural symbol of the catalogue: its key (stored in a symbol markup's
// symbolName), the name shown to the user, and its drawing at two levels of detail (for
// 96 and for 24 units across) in one coordinate space of symbol units, y down, whose ink
// both fit in inkBox.
struct BuiltinSymbol
{
    QString key;
    QString name;
    QRectF inkBox;
    SymbolGeometry detail96;
    SymbolGeometry detail24;

    bool operator==(const BuiltinSymbol&) const = default;
};
