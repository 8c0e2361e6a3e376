#pragma once

#include "TableCellRef.h"

#include <QList>

#include <cstddef>
#include <optional>

// Which slots each visible cell of a table covers once its merges are resolved. Every
// slot is covered by exactly one anchor; a covered slot keeps its own stored cell, which
// readers going through the coverage do not show.
struct TableCoverage
{
    // One visible cell: its top-left slot and the block it covers.
    struct Anchor
    {
        qint64 row = 0;
        qint64 column = 0;
        qint64 rowSpan = 1;
        qint64 columnSpan = 1;
        qint64 index = 0; // row × columnCount + column: also the index of its cell

        TableCellRef ref() const { return {row, column}; }
        bool isMerged() const { return rowSpan >= 2 || columnSpan >= 2; }
        bool covers(qint64 r, qint64 c) const
        {
            return row <= r && r < row + rowSpan && column <= c && c < column + columnSpan;
        }

        bool operator==(const Anchor&) const = default;
    };

    qint64 columnCount = 0;
    qint64 rowCount = 0;
    QList<qint64> anchorIndex; // per slot, row-major: the slot index of its anchor
    QList<Anchor> anchors;     // row-major order of their top-left slots

    // The anchor covering a slot; absent when the slot lies outside the grid.
    std::optional<Anchor> anchor(qint64 row, qint64 column) const;
    // That anchor's position, or the given one when there is none.
    TableCellRef anchorRef(qint64 row, qint64 column) const;
    // Both slots lie in the grid and belong to one visible cell.
    bool sameBlock(qint64 row1, qint64 column1, qint64 row2, qint64 column2) const;

    bool operator==(const TableCoverage&) const = default;
};

size_t qHash(const TableCoverage::Anchor& anchor, size_t seed = 0) noexcept;
