#include "BuiltinSymbols.h"

const QHash<QString, BuiltinSymbol>& BuiltinSymbols::all()
{
    // The symbols and their drawings are not bundled yet: every key is unknown, and a symbol
    // markup naming one is treated as naming a symbol that is missing.
    static const QHash<QString, BuiltinSymbol> table;
    return table;
}

std::optional<BuiltinSymbol> BuiltinSymbols::symbol(const QString& named)
{
    const auto& table = all();
    const auto it = table.constFind(named);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}
