#pragma once

#include "SymbolGeometry.h"
#include "SymbolGroup.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One built-in structural symbol: its key (stored in a symbol markup's symbolName), the name
// shown to the user, its group, and its drawing at two levels of detail (detail96 when shown
// large, detail24 when small) in one 24-unit box, y down, whose ink both fit in inkBox.
struct BuiltinSymbol
{
    // Up to this many output points across the 24-unit box, the simplified drawing shows.
    static constexpr double cutThreshold = 32;

    QString key;
    QString name;
    SymbolGroup group = SymbolGroup::profile;
    SymbolGeometry detail96;
    SymbolGeometry detail24;
    std::optional<QList<double>> referenceBox;
    QRectF inkBox;

    // The drawing for a symbol whose 24-unit box covers renderedSize output points.
    const SymbolGeometry& geometry(double renderedSize) const
    {
        return renderedSize <= cutThreshold ? detail24 : detail96;
    }

    bool operator==(const BuiltinSymbol&) const = default;
};
