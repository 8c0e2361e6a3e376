#pragma once

#include "TableCellRef.h"

#include <algorithm>
#include <cstddef>

// A rectangular block of slots between two opposite corners, in either order: the anchor
// is where a pick began, the focus where it is now. Not stored.
struct TableCellRange
{
    TableCellRef anchor;
    TableCellRef focus;

    // The range of one cell.
    static TableCellRange single(const TableCellRef& ref) { return {ref, ref}; }

    qint64 minRow() const { return std::min(anchor.row, focus.row); }
    qint64 maxRow() const { return std::max(anchor.row, focus.row); }
    qint64 minColumn() const { return std::min(anchor.column, focus.column); }
    qint64 maxColumn() const { return std::max(anchor.column, focus.column); }
    qint64 rowSpan() const { return maxRow() - minRow() + 1; }
    qint64 columnSpan() const { return maxColumn() - minColumn() + 1; }
    bool isSingleCell() const { return rowSpan() == 1 && columnSpan() == 1; }
    // Bounds inclusive.
    bool contains(const TableCellRef& ref) const
    {
        return minRow() <= ref.row && ref.row <= maxRow() && minColumn() <= ref.column && ref.column <= maxColumn();
    }

    bool operator==(const TableCellRange&) const = default;
};

size_t qHash(const TableCellRange& range, size_t seed = 0) noexcept;
