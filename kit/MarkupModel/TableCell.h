#pragma once

#include "MarkupTextAlignment.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstddef>
#include <optional>

// One slot of a table grid. Every field is optional; a cell with none set is empty.
struct TableCell
{
    std::optional<QString> text;                  // may contain line breaks
    std::optional<MarkupTextAlignment> alignment; // absent: the markup style's
    std::optional<bool> bold;                     // absent: bold in a header row, else the style's
    std::optional<qint64> columnSpan;             // merged columns from here rightwards; absent: 1
    std::optional<qint64> rowSpan;                // merged rows from here downwards; absent: 1

    // columnSpan / rowSpan when present and at least 2, else 1.
    qint64 resolvedColumnSpan() const { return columnSpan && *columnSpan >= 2 ? *columnSpan : 1; }
    qint64 resolvedRowSpan() const { return rowSpan && *rowSpan >= 2 ? *rowSpan : 1; }
    // A text is present and not empty (a text of one blank counts).
    bool hasText() const { return text && !text->isEmpty(); }
    bool isMerged() const { return resolvedColumnSpan() > 1 || resolvedRowSpan() > 1; }

    // JSON: "text", "alignment", "bold", "columnSpan", "rowSpan", each written only when
    // present and each optional when read.
    QJsonObject toJson() const;
    static TableCell fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const TableCell&) const = default;
};

size_t qHash(const TableCell& cell, size_t seed = 0) noexcept;
