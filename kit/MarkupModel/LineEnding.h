#pragma once

#include "StoredEnum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>

// The decorations a line can end in, in menu order.
enum class LineEndingShape {
    none,
    square,
    circle,
    diamond,
    openArrow,
    closedArrow,
    butt,
    reverseOpenArrow,
    reverseClosedArrow,
    slash,
};

template <>
struct StoredEnumNames<LineEndingShape>
{
    static constexpr std::array<const char*, 10> names{
        "none",        "square", "circle",           "diamond",            "openArrow",
        "closedArrow", "butt",   "reverseOpenArrow", "reverseClosedArrow", "slash",
    };
};

// The decoration at one end of a line.
struct LineEnding
{
    LineEndingShape shape = LineEndingShape::none;
    double size = 0; // page points

    // JSON: {"shape": case name, "size": number}, both required.
    QJsonObject toJson() const;
    static LineEnding fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const LineEnding&) const = default;
};

size_t qHash(const LineEnding& ending, size_t seed = 0) noexcept;
