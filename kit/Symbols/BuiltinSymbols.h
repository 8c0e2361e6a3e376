#pragma once

#include "BuiltinSymbol.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The built-in structural symbols, read once per run from the kit's resources
// (":/StructuralSymbols/": the manifest "symbols.json" and one SVG file per drawing). What
// fails to load is logged and left out; the program carries on with the rest.
class BuiltinSymbols
{
public:
    BuiltinSymbols() = delete;

    // The folder of the shipped manifest and drawings.
    static QString resourceFolder();

    // Every loaded symbol, in manifest order.
    static const QList<BuiltinSymbol>& all();
    // The symbol whose key is named exactly; nothing for a key the library does not hold.
    static std::optional<BuiltinSymbol> symbol(const QString& named);

    // Loads the manifest and drawings of a folder (a resource or a file folder). Each
    // drawing file is read and parsed at most once. The first of two entries with one key
    // loads; the second is skipped as failed.
    static QList<BuiltinSymbol> load(const QString& folder);

    // The tight bounds of every path of a drawing, strokes included (invisible paths too);
    // the null rectangle when there are none.
    static QRectF inkBounds(const SymbolGeometry& geometry);
};
