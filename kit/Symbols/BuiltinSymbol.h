#pragma once

#include <QString>

// One built-in structural symbol of the catalogue: its key (stored in a symbol markup's
// symbolName) and the name shown to the user.
struct BuiltinSymbol
{
    QString key;
    QString name;

    bool operator==(const BuiltinSymbol&) const = default;
};
