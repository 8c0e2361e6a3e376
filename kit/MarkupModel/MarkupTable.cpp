// Table markups: their grid, layout and the style of one cell.
#include "Markup.h"

// A markup without a stored grid reads as TableGrid::uniform(3, 3, 1). The result is normalized
// whether or not a grid was stored, so callers always see the same shape of grid.
TableGrid Markup::tableGrid() const
{
    return table.value_or(TableGrid::uniform(3, 3, 1)).normalized();
}

// The grid is normalized before it is stored on a copy; the markup this is called on stays
// unchanged.
Markup Markup::settingTable(const TableGrid& grid) const
{
    Markup result = *this;
    result.table = grid.normalized();
    return result;
}

TableLayout Markup::tableLayout(int pageRotation) const
{
    return TableLayout::make(textBox(), tableGrid(), pageRotation);
}

// The widths come from the layout built over the text box for this rotation, so they are page
// lengths, one per column, and not the grid's stored fractions.
QList<double> Markup::tableColumnWidths(int pageRotation) const
{
    const TableLayout layout = tableLayout(pageRotation);
    QList<double> widths;
    for (qint64 column = 0; column < layout.columnCount(); ++column)
        widths.append(layout.columnWidth(column));
    return widths;
}

QList<double> Markup::tableRowHeights(int pageRotation) const
{
    const TableLayout layout = tableLayout(pageRotation);
    QList<double> heights;
    for (qint64 row = 0; row < layout.rowCount(); ++row)
        heights.append(layout.rowHeight(row));
    return heights;
}

// The point is first mapped to the slot under it, then to the anchor of any merged block covering
// that slot. Non-tables and points outside the layout give nothing.
std::optional<TableCellRef> Markup::tableCell(const PagePoint& at, int pageRotation) const
{
    if (!isTable())
        return std::nullopt;
    const auto slot = tableLayout(pageRotation).cell(at);
    if (!slot)
        return std::nullopt;
    return tableGrid().coverage().anchorRef(slot->row, slot->column);
}

std::optional<QString> Markup::tableCellText(const TableCellRef& ref) const
{
    return tableGrid().cell(ref.row, ref.column).text;
}

MarkupStyle Markup::tableCellStyle(qint64 row, qint64 column) const
{
    return tableCellStyle(tableGrid(), row, column);
}

// The markup's style is the base. A cell's own bold setting wins whether it is true or false.
// Without one, rows inside the header block come out bold, so with one header row, row 0 is bold.
// A cell's alignment replaces the markup's.
MarkupStyle Markup::tableCellStyle(const TableGrid& grid, qint64 row, qint64 column) const
{
    const TableCell cell = grid.cell(row, column);
    MarkupStyle cellStyle = style;
    if (cell.bold)
        cellStyle.textBold = cell.bold;
    else if (row >= 0 && row < grid.resolvedHeaderRows())
        cellStyle.textBold = true;
    if (cell.alignment)
        cellStyle.textAlignment = cell.alignment;
    return cellStyle;
}
