#pragma once

#include "BuiltinSymbol.h"

#include <QHash>
#include <QString>

#include <optional>

// The catalogue of built-in symbols, by key. The table is built once, on first use.
class BuiltinSymbols
{
public:
    // The symbol stored under key; nothing for a key the catalogue does not hold.
    static std::optional<BuiltinSymbol> symbol(const QString& named);
    // Every symbol, by key.
    static const QHash<QString, BuiltinSymbol>& all();
};
