#pragma once

#include <QString>

#include <optional>

// The two groups of built-in symbols, stored in the manifest by their raw names.
enum class SymbolGroup { profile, connection };

namespace SymbolGroups {

inline QString rawValue(SymbolGroup group)
{
    return group == SymbolGroup::profile ? QStringLiteral("profile") : QStringLiteral("connection");
}

// The group of exactly "profile" or "connection"; nothing for any other text ("Profile" too).
inline std::optional<SymbolGroup> fromRawValue(const QString& text)
{
    if (text == QLatin1String("profile"))
        return SymbolGroup::profile;
    if (text == QLatin1String("connection"))
        return SymbolGroup::connection;
    return std::nullopt;
}

} // namespace SymbolGroups
