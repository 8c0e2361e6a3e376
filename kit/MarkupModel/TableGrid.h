#pragma once

#include "TableCell.h"
#include "TableCoverage.h"

#include "TableCellRef.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

// The content of a table markup: column widths and row heights as fractions of the
// table's displayed size, and the cells in row-major order (slot (row, column) at
// row × column count + column). Stored as read; the table operations normalise it, and
// every reader goes through normalized().
struct TableGrid
{
    QList<double> columns; // left to right
    QList<double> rows;    // top to bottom
    QList<TableCell> cells;
    std::optional<qint64> headerRows; // leading header rows; absent: none

    // Smallest column width and row height the editing operations allow, page points.
    static constexpr double minimumColumnWidth = 14;
    static constexpr double minimumRowHeight = 10;
    // The most slots (and stored cells) a grid may have. A file's grid beyond it fails to
    // read, so that a hostile or broken file cannot make the program lay out, normalise or
    // draw millions of cells; inserting rows or columns stops at it.
    static constexpr qint64 maximumCells = 10000;

    // max(rows.size(), 1) and max(columns.size(), 1).
    qint64 rowCount() const;
    qint64 columnCount() const;
    // row × columnCount() + column, unchecked.
    qint64 index(qint64 row, qint64 column) const { return row * columnCount() + column; }
    // The cell stored at index(row, column), or an empty cell when that lies outside cells.
    // The column is not checked by itself: a column past the last reads the next row.
    TableCell cell(qint64 row, qint64 column) const;
    bool contains(const TableCellRef& ref) const;
    // headerRows brought into 0…rowCount(), absent counting as 0.
    qint64 resolvedHeaderRows() const;

    // The repaired grid: fractions repaired and summing to 1, exactly columns × rows cells
    // (surplus dropped from the end, empty cells appended), spans cut at the grid's edge
    // and stored as absent below 2, headerRows absent below 1 and at most the row count.
    // Overlapping merges are left to coverage().
    TableGrid normalized() const;
    // An empty list becomes [1]; values that are not finite or at most 0.0001 become
    // 0.0001; then all are divided by their sum.
    static QList<double> normalizedFractions(const QList<double>& fractions);
    // The merge resolution of the grid as it stands (normalise first).
    TableCoverage coverage() const;
    // max(columns, 1) × max(rows, 1) equal fractions and empty cells; headerRows as given.
    static TableGrid uniform(qint64 columns, qint64 rows, std::optional<qint64> headerRows);
    // The height of a row holding one line of plain text at fontSize: the measured height
    // of "Xg" plus the cell margins (defined with the text measuring, in Rendering).
    static double singleLineRowHeight(double fontSize);

    // JSON: "columns", "rows" (arrays of numbers) and "cells" (array of cell objects) are
    // required; "headerRows" is written only when present. Reading throws JsonError
    // (InvalidValue) for a grid of more than maximumCells slots or cells.
    QJsonObject toJson() const;
    static TableGrid fromJson(const QJsonValue& value, const QString& path = QString());

    bool operator==(const TableGrid&) const = default;
};

size_t qHash(const TableGrid& grid, size_t seed = 0) noexcept;
