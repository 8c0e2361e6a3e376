// Changing a table markup: rows and columns, edges, merges, cells and header rows.
#include "Markup.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

double sum(const QList<double>& values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0.0);
}

// The fractions of a list of sizes.
QList<double> fractionsOf(const QList<double>& sizes)
{
    // Each size is divided by the total, so sizes 30 and 10 become 0.75 and 0.25. Callers pass
    // lists with a positive total.
    const double total = sum(sizes);
    QList<double> fractions;
    for (double size : sizes)
        fractions.append(size / total);
    return fractions;
}

int quarterTurn(int pageRotation)
{
    // Brings any rotation into 0 to 359, so -90 becomes 270 and 450 becomes 90.
    const int r = pageRotation % 360;
    return r < 0 ? r + 360 : r;
}

} // namespace

Markup Markup::settingTableSizes(QList<double> columnWidths, QList<double> rowHeights, const QList<TableCell>& cells,
                                 std::optional<qint64> headerRows, int pageRotation) const
{
    // Sizes are raised to the minimums before totalling, so the stored fractions are fractions of
    // the widened total. Any rejected input returns the markup unchanged.
    for (double& width : columnWidths)
        width = width < TableGrid::minimumColumnWidth ? TableGrid::minimumColumnWidth : width;
    for (double& height : rowHeights)
        height = height < TableGrid::minimumRowHeight ? TableGrid::minimumRowHeight : height;
    const double w = sum(columnWidths);
    const double h = sum(rowHeights);
    // Written so that NaN fails; an infinite size would throw the box off the page.
    if (columnWidths.isEmpty() || rowHeights.isEmpty() || !(w > 0) || !(h > 0) || !std::isfinite(w) ||
        !std::isfinite(h))
        return *this;

    // The grid keeps only fractions; the absolute totals w and h go into the box below.
    const TableGrid grid{fractionsOf(columnWidths), fractionsOf(rowHeights), cells, headerRows};
    // The corner shown at the table's top left stays where it is.
    const PageRect box = textBox();
    PageRect resized;
    // At 90 and 270 degrees width and height trade places, because the columns then run along the
    // page's y axis. At 0 degrees, a box at y 200 and 50 high that gets h = 80 moves to y 170, so
    // y + height stays at 250.
    switch (quarterTurn(pageRotation)) {
    case 90:
        resized = {box.x, box.y, h, w};
        break;
    case 180:
        resized = {box.x + box.width - w, box.y, w, h};
        break;
    case 270:
        resized = {box.x + box.width - h, box.y + box.height - w, h, w};
        break;
    default:
        resized = {box.x, box.y + box.height - h, w, h};
        break;
    }
    // The box is set first and the table afterwards, so the grid stored here is the one the result
    // keeps.
    Markup result = settingBox(resized);
    result.table = grid.normalized();
    return result;
}

Markup Markup::insertingTableColumn(qint64 at, int pageRotation) const
{
    if (!isTable())
        return *this;
    const TableGrid grid = tableGrid();
    const qint64 columns = grid.columnCount();
    const qint64 rows = grid.rowCount();
    // The insertion is refused when the larger grid would pass maximumCells. at is clamped to
    // 0..columns, so any index past the end appends a column.
    if ((columns + 1) * rows > TableGrid::maximumCells)
        return *this;
    const qint64 k = std::clamp<qint64>(at, 0, columns);
    QList<double> widths = tableColumnWidths(pageRotation);
    // The new column copies the width of the column now at k, or of the last column when
    // appending. For widths 40, 60 and at = 2, min(2, 1) = 1, so the result is 40, 60, 60.
    widths.insert(k, widths[std::min(k, columns - 1)]);

    QList<TableCell> cells;
    // The cells are rebuilt row-major, with an empty cell placed at slot k of every row.
    for (qint64 r = 0; r < rows; ++r) {
        for (qint64 i = 0; i <= columns; ++i) {
            if (i == k)
                cells.append(TableCell{});
            if (i < columns) {
                TableCell cell = grid.cell(r, i);
                // A merged cell straddling the new column widens over it.
                if (i < k && k < i + cell.resolvedColumnSpan())
                    cell.columnSpan = cell.resolvedColumnSpan() + 1;
                cells.append(cell);
            }
        }
    }
    return settingTableSizes(widths, tableRowHeights(pageRotation), cells, grid.headerRows, pageRotation);
}

Markup Markup::insertingTableRow(qint64 at, int pageRotation) const
{
    if (!isTable())
        return *this;
    const TableGrid grid = tableGrid();
    const qint64 columns = grid.columnCount();
    const qint64 rows = grid.rowCount();
    if (columns * (rows + 1) > TableGrid::maximumCells)
        return *this;
    const qint64 k = std::clamp<qint64>(at, 0, rows);
    QList<double> heights = tableRowHeights(pageRotation);
    heights.insert(k, heights[std::min(k, rows - 1)]);

    QList<TableCell> cells;
    for (qint64 r = 0; r <= rows; ++r) {
        if (r == k)
            cells.append(QList<TableCell>(columns));
        if (r < rows) {
            for (qint64 c = 0; c < columns; ++c) {
                TableCell cell = grid.cell(r, c);
                if (r < k && k < r + cell.resolvedRowSpan())
                    cell.rowSpan = cell.resolvedRowSpan() + 1;
                cells.append(cell);
            }
        }
    }
    // A row inserted above or inside the header block becomes a header row.
    std::optional<qint64> headerRows = grid.headerRows;
    // With 2 header rows, inserting at 0 or 1 makes 3 header rows, while inserting at 2 keeps 2.
    if (headerRows && k < *headerRows)
        headerRows = *headerRows + 1;
    return settingTableSizes(tableColumnWidths(pageRotation), heights, cells, headerRows, pageRotation);
}

bool Markup::canRemoveTableColumn() const
{
    // At least one column must remain, so a one-column table cannot lose a column.
    return isTable() && tableGrid().columnCount() > 1;
}

bool Markup::canRemoveTableRow() const
{
    return isTable() && tableGrid().rowCount() > 1;
}

Markup Markup::removingTableColumn(qint64 at, int pageRotation) const
{
    if (!canRemoveTableColumn())
        return *this;
    const TableGrid grid = tableGrid();
    const qint64 columns = grid.columnCount();
    const qint64 rows = grid.rowCount();
    // k is clamped to an existing column, so an out-of-range index removes the first or last
    // column.
    const qint64 k = std::clamp<qint64>(at, 0, columns - 1);
    QList<double> widths = tableColumnWidths(pageRotation);
    widths.removeAt(k);

    QList<TableCell> cells;
    for (qint64 r = 0; r < rows; ++r) {
        std::optional<TableCell> carried;
        for (qint64 i = 0; i < columns; ++i) {
            TableCell cell = grid.cell(r, i);
            if (i < k) {
                // Cells to the left whose span reaches over column k lose one column of span.
                if (k < i + cell.resolvedColumnSpan())
                    cell.columnSpan = cell.resolvedColumnSpan() - 1;
                cells.append(cell);
            } else if (i == k) {
                // A merged cell starting in the removed column moves into the slot it covered.
                if (cell.resolvedColumnSpan() >= 2) {
                    cell.columnSpan = cell.resolvedColumnSpan() - 1;
                    carried = cell;
                }
            } else {
                cells.append(i == k + 1 && carried ? *carried : cell);
            }
        }
    }
    return settingTableSizes(widths, tableRowHeights(pageRotation), cells, grid.headerRows, pageRotation);
}

// Mirrors removingTableColumn along rows. Cells above that reach over row k shrink, and a block
// starting at row k moves down into row k+1 with one row less.
Markup Markup::removingTableRow(qint64 at, int pageRotation) const
{
    if (!canRemoveTableRow())
        return *this;
    const TableGrid grid = tableGrid();
    const qint64 columns = grid.columnCount();
    const qint64 rows = grid.rowCount();
    const qint64 k = std::clamp<qint64>(at, 0, rows - 1);
    QList<double> heights = tableRowHeights(pageRotation);
    heights.removeAt(k);

    QList<TableCell> cells;
    for (qint64 r = 0; r < rows; ++r) {
        if (r == k)
            continue;
        for (qint64 c = 0; c < columns; ++c) {
            TableCell cell = grid.cell(r, c);
            if (r < k && k < r + cell.resolvedRowSpan())
                cell.rowSpan = cell.resolvedRowSpan() - 1;
            // With a block of rowSpan 3 at row k, column c, row k+1 takes that cell with span 2 in
            // place of the cell it covered.
            if (r == k + 1) {
                const TableCell removed = grid.cell(k, c);
                if (removed.resolvedRowSpan() >= 2) {
                    cell = removed;
                    cell.rowSpan = removed.resolvedRowSpan() - 1;
                }
            }
            cells.append(cell);
        }
    }
    std::optional<qint64> headerRows = grid.headerRows;
    if (headerRows && k < *headerRows)
        headerRows = *headerRows > 1 ? std::optional<qint64>(*headerRows - 1) : std::nullopt;
    return settingTableSizes(tableColumnWidths(pageRotation), heights, cells, headerRows, pageRotation);
}

Markup Markup::distributingTableColumns() const
{
    if (!isTable())
        return *this;
    TableGrid grid = tableGrid();
    // Only the fractions change and the box keeps its size, so each column becomes an equal share
    // of the current width.
    grid.columns = QList<double>(grid.columns.size(), 1.0 / grid.columns.size());
    return settingTable(grid);
}

Markup Markup::distributingTableRows() const
{
    if (!isTable())
        return *this;
    TableGrid grid = tableGrid();
    grid.rows = QList<double>(grid.rows.size(), 1.0 / grid.rows.size());
    return settingTable(grid);
}

namespace {

// Moves the edge before slot `edge` to `position`; the two slots beside it share their
// combined size, each keeping at least `minimum`. Nothing when the edge is an outer one, the
// pair is too small to share, or the position is not a number.
std::optional<QList<double>> movingEdge(QList<double> sizes, qint64 edge, double position, double minimum)
{
    if (!(edge > 0 && edge < sizes.size()))
        return std::nullopt;
    // before is the total of the slots ahead of the pair, so position is measured from the start
    // of the first slot. With sizes 30, 40, 50, edge 2, position 50 and minimum 10: before is 30
    // and pair is 90. The new size is min(max(20, 10), 80) = 20, giving 30, 20, 70.
    const double before = std::accumulate(sizes.cbegin(), sizes.cbegin() + (edge - 1), 0.0);
    const double pair = sizes[edge - 1] + sizes[edge];
    // Both slots must be able to keep the minimum; otherwise the clamp range would be empty or a
    // single point.
    if (!(pair > 2 * minimum))
        return std::nullopt;
    const double size = std::min(std::max(position - before, minimum), pair - minimum);
    // A NaN position passes through std::max and std::min unchanged, so it is caught here.
    if (!std::isfinite(size))
        return std::nullopt;
    sizes[edge - 1] = size;
    sizes[edge] = pair - size;
    return sizes;
}

} // namespace

Markup Markup::settingTableColumnEdge(qint64 edge, double toLocalU, int pageRotation) const
{
    if (!isTable())
        return *this;
    // The edge is measured along the laid-out widths from the table's first column. Only the
    // fractions are stored again, so the box and the total width stay.
    const auto widths = movingEdge(tableColumnWidths(pageRotation), edge, toLocalU, TableGrid::minimumColumnWidth);
    if (!widths)
        return *this;
    TableGrid grid = tableGrid();
    grid.columns = fractionsOf(*widths);
    return settingTable(grid);
}

Markup Markup::settingTableRowEdge(qint64 edge, double toLocalV, int pageRotation) const
{
    if (!isTable())
        return *this;
    const auto heights = movingEdge(tableRowHeights(pageRotation), edge, toLocalV, TableGrid::minimumRowHeight);
    if (!heights)
        return *this;
    TableGrid grid = tableGrid();
    grid.rows = fractionsOf(*heights);
    return settingTable(grid);
}

Markup Markup::mergingTableCells(const TableCellRange& range) const
{
    if (!isTable())
        return *this;
    TableGrid grid = tableGrid();
    // The range is clipped to the grid. An anchor of (1, 0) with the block reaching (2, 2) gives
    // columnSpan 3 and rowSpan 2.
    const qint64 r0 = std::max<qint64>(range.minRow(), 0);
    const qint64 r1 = std::min(range.maxRow(), grid.rowCount() - 1);
    const qint64 c0 = std::max<qint64>(range.minColumn(), 0);
    const qint64 c1 = std::min(range.maxColumn(), grid.columnCount() - 1);
    // A block of one slot, or one lying outside the grid along either axis.
    if (!(r0 < r1 || c0 < c1) || r0 > r1 || c0 > c1)
        return *this;
    for (qint64 r = r0; r <= r1; ++r) {
        for (qint64 c = c0; c <= c1; ++c) {
            // Spans inside the block are cleared so that earlier merges within it do not survive.
            // The texts of covered cells stay in the grid.
            TableCell& cell = grid.cells[grid.index(r, c)];
            cell.columnSpan.reset();
            cell.rowSpan.reset();
        }
    }
    TableCell& anchor = grid.cells[grid.index(r0, c0)];
    anchor.columnSpan = c1 - c0 + 1;
    anchor.rowSpan = r1 - r0 + 1;
    return settingTable(grid);
}

Markup Markup::splittingTableCell(const TableCellRef& at) const
{
    if (!isTable())
        return *this;
    TableGrid grid = tableGrid();
    // at may be any slot of a merged block; coverage resolves it to the block's anchor. Clearing
    // that anchor's spans makes every covered slot its own cell again.
    const auto anchor = grid.coverage().anchor(at.row, at.column);
    if (!anchor || !anchor->isMerged())
        return *this;
    TableCell& cell = grid.cells[anchor->index];
    cell.columnSpan.reset();
    cell.rowSpan.reset();
    return settingTable(grid);
}

bool Markup::tableCellIsMerged(const TableCellRef& ref) const
{
    if (!isTable())
        return false;
    const auto anchor = tableGrid().coverage().anchor(ref.row, ref.column);
    return anchor && anchor->isMerged();
}

Markup Markup::settingTableCell(const TableCellRef& ref, const std::function<void(TableCell&)>& edit) const
{
    if (!isTable())
        return *this;
    TableGrid grid = tableGrid();
    if (!grid.contains(ref))
        return *this;
    // The edit reaches the stored cell at that slot even when a merge covers it.
    edit(grid.cells[grid.index(ref.row, ref.column)]);
    return settingTable(grid);
}

Markup Markup::settingTableCellText(const std::optional<QString>& text, const TableCellRef& ref) const
{
    return settingTableCell(ref,
                            [&text](TableCell& cell) { cell.text = text && !text->isEmpty() ? text : std::nullopt; });
}

Markup Markup::settingTableHeaderRows(std::optional<qint64> headerRows) const
{
    if (!isTable())
        return *this;
    TableGrid grid = tableGrid();
    // Zero or a negative count clears the header rows instead of storing them.
    grid.headerRows = headerRows && *headerRows >= 1 ? headerRows : std::nullopt;
    return settingTable(grid);
}
