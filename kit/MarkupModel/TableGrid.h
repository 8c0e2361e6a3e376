#pragma once

#include "TableCell.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// The content of a table markup: column widths and row heights as fractions of the
// table's displayed size, and the cells in row-major order (slot (row, column) at
// row × column count + column). Stored as read; the table operations normalise it.
struct TableGrid
{
    QList<double> columns;            // left to right
    QList<double> rows;               // top to bottom
    QList<TableCell> cells;
    std::optional<qint64> headerRows; // leading header rows; absent: none

    // Smallest column width and row height the editing operations allow, page points.
    static constexpr double minimumColumnWidth = 14;
    static constexpr double minimumRowHeight = 10;

    // JSON: "columns", "rows" (arrays of numbers) and "cells" (array of cell objects) are
    // required; "headerRows" is written only when present.
    QJsonObject toJson() const;
    static TableGrid fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const TableGrid&) const = default;
};

size_t qHash(const TableGrid& grid, size_t seed = 0) noexcept;
