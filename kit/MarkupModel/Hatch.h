#pragma once

#include "StoredEnum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <optional>

// The fill patterns, in menu order.
enum class HatchKind {
    diagonal,
    reverseDiagonal,
    cross,
    horizontal,
    vertical,
    grid,
    dots,
    concrete,
    brick,
    brickSection,
    blockwork,
    gravel,
    stone,
    earth,
    earth2,
    earth3,
    woodGrain,
    woodEnd,
    aluminium,
    roofTiles,
};

template <>
struct StoredEnumNames<HatchKind>
{
    static constexpr std::array<const char*, 20> names{
        "diagonal", "reverseDiagonal", "cross",  "horizontal", "vertical",  "grid",      "dots",
        "concrete", "brick",           "brickSection", "blockwork", "gravel", "stone",  "earth",
        "earth2",   "earth3",          "woodGrain", "woodEnd",   "aluminium", "roofTiles",
    };
};

// A pattern drawn inside a closed shape.
struct Hatch
{
    HatchKind kind = HatchKind::diagonal;
    double spacing = 0;                  // between lines or repeats, page points
    std::optional<double> lineWidth;     // of the pattern's lines, page points

    static constexpr double defaultLineWidth = 0.5;
    double resolvedLineWidth() const { return lineWidth.value_or(defaultLineWidth); }

    // JSON: {"kind", "spacing"} required, "lineWidth" only when present.
    QJsonObject toJson() const;
    static Hatch fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const Hatch&) const = default;
};

size_t qHash(const Hatch& hatch, size_t seed = 0) noexcept;
