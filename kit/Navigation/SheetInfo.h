#pragma once

#include <QHash>
#include <QString>

#include <optional>

// One sheet as the sheet sidebar lists it.
struct SheetInfo
{
    int pageIndex = 0;
    std::optional<QString> label;

    bool operator==(const SheetInfo&) const = default;
};

inline size_t qHash(const SheetInfo& info, size_t seed = 0) noexcept
{
    return qHash(info.pageIndex, seed) ^ (info.label ? qHash(*info.label, seed) : 0x9e3779b9u);
}
