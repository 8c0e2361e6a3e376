/*
 * Holds stateless helpers that keep a cell range inside a grid, step from one cell to the next
 * through the grid's coverage of merged cells, and spell cells in spreadsheet notation. nextCell()
 * reads the grid's coverage, which maps every slot to the anchor of the cell covering it and lists
 * those anchors in order. The naming helpers build on each other: rangeName() uses cellName(), and
 * cellName() uses columnName().
 */
#include "TableEditing.h"

#include "MarkupModel/TableCoverage.h"

#include <algorithm>

namespace {

TableCellRef clampedRef(const TableCellRef& ref, qint64 rows, qint64 columns)
{
    // Each coordinate is clamped on its own, so a range past the bottom-right corner collapses
    // onto the last row and column.
    return TableCellRef{std::clamp<qint64>(ref.row, 0, rows - 1), std::clamp<qint64>(ref.column, 0, columns - 1)};
}

} // namespace

TableCellRange TableEditing::clamped(const TableCellRange& range, const TableGrid& grid)
{
    // At least 1, so std::clamp always gets a valid bound; an empty grid clamps every corner to
    // row 0, column 0.
    const qint64 rows = std::max<qint64>(grid.rowCount(), 1), columns = std::max<qint64>(grid.columnCount(), 1);
    return TableCellRange{clampedRef(range.anchor, rows, columns), clampedRef(range.focus, rows, columns)};
}

std::optional<TableCellRef> TableEditing::nextCell(const TableGrid& grid, const TableCellRef& from, int byRows,
                                                   int columns)
{
    const TableCoverage coverage = grid.coverage();
    const std::optional<TableCoverage::Anchor> current = coverage.anchor(from.row, from.column);
    if (!current)
        return std::nullopt;
    // Columns take priority over byRows, and only the sign of columns matters: any nonzero value
    // moves exactly one cell.
    if (columns != 0) {
        // The visible cells are listed in the reading order of their top-left slots.
        const auto at = std::find(coverage.anchors.cbegin(), coverage.anchors.cend(), *current);
        if (at == coverage.anchors.cend())
            return std::nullopt;
        // One past or one before the current anchor in the list; leaving either end of the list
        // gives no cell, with no wrap to the next row.
        const qsizetype index = (at - coverage.anchors.cbegin()) + (columns > 0 ? 1 : -1);
        if (index < 0 || index >= coverage.anchors.size())
            return std::nullopt;
        return coverage.anchors[index].ref();
    }
    if (byRows == 0)
        return current->ref();
    // Down counts from the bottom edge: a cell at row 2 spanning 2 rows with byRows 1 gives row 4.
    // Up counts from the top edge: row 2 with byRows -1 gives row 1.
    const qint64 row = byRows > 0 ? current->row + current->rowSpan + (byRows - 1) : current->row + byRows;
    const std::optional<TableCoverage::Anchor> target = coverage.anchor(row, current->column);
    if (row < 0 || row >= grid.rowCount() || !target)
        return std::nullopt;
    return target->ref();
}

QString TableEditing::columnName(qint64 column)
{
    QString letters;
    column = std::max<qint64>(column, 0);
    // Bijective base 26, built right to left. For 27: 27 % 26 = 1 gives B, then 27 / 26 - 1 = 0
    // gives A, so the result is AB. A negative column is treated as 0 and gives A.
    for (;;) {
        letters.prepend(QChar(char16_t(u'A' + column % 26)));
        if (column <= 25)
            break;
        column = column / 26 - 1;
    }
    return letters;
}

QString TableEditing::cellName(const TableCellRef& cell)
{
    return columnName(cell.column) + QString::number(cell.row + 1);
}

QString TableEditing::rangeName(const TableCellRange& range)
{
    const TableCellRef topLeft{range.minRow(), range.minColumn()};
    // The name is built from the minimum and maximum corners, so the order in which the anchor and
    // focus were picked does not matter.
    if (range.isSingleCell())
        return QStringLiteral("Cell ") + cellName(topLeft);
    return QStringLiteral("Cells ") + cellName(topLeft) + QLatin1Char(':') +
           cellName(TableCellRef{range.maxRow(), range.maxColumn()});
}
