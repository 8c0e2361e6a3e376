// Table markups sized to their cell texts with the same text layout that draws them.
#include "Markup.h"
#include "TextLayout/MarkupText.h"

#include <algorithm>

namespace {

// Room around a cell's text: 3 points on each side, as in text boxes.
constexpr double cellMargins = 2 * MarkupText::textBoxMargin;
// The narrowest a cell's text is ever wrapped to.
constexpr double narrowestWrap = 12;
// The font size of a table without one.
constexpr double defaultTableFontSize = 12;

} // namespace

double TableGrid::singleLineRowHeight(double fontSize)
{
    return MarkupText::textHeight(QStringLiteral("Xg"), fontSize, 10000) + cellMargins;
}

Markup Markup::fittingTableRowsToText(int pageRotation, bool tight) const
{
    if (!isTable())
        return *this;
    const TableGrid grid = tableGrid();
    const TableLayout layout = tableLayout(pageRotation);
    const TableCoverage coverage = grid.coverage();
    const double size = fontSize.value_or(defaultTableFontSize);
    const qint64 columns = grid.columnCount();
    QList<double> heights = tableRowHeights(pageRotation);

    for (qint64 r = 0; r < grid.rowCount(); ++r) {
        double need = TableGrid::minimumRowHeight;
        for (const TableCoverage::Anchor& anchor : coverage.anchors) {
            // Cells spanning several rows take no part; a wide block is measured once.
            if (anchor.row != r || anchor.rowSpan != 1)
                continue;
            const TableCell& cell = grid.cells[anchor.index];
            if (!cell.hasText())
                continue;
            const qint64 end = std::min(anchor.column + anchor.columnSpan, columns);
            const double width = layout.columnEdges[end] - layout.columnEdges[anchor.column];
            const double wrap = std::max(width - cellMargins, narrowestWrap);
            const double h = MarkupText::textHeight(*cell.text, size, wrap, tableCellStyle(grid, r, anchor.column));
            need = std::max(need, h + cellMargins);
        }
        if (!tight)
            need = std::max(need, heights[r]);
        heights[r] = need;
    }
    return settingTableSizes(tableColumnWidths(pageRotation), heights, grid.cells, grid.headerRows, pageRotation);
}

Markup Markup::fittingTableToText(int pageRotation) const
{
    if (!isTable())
        return *this;
    const TableGrid grid = tableGrid();
    const TableCoverage coverage = grid.coverage();
    const double size = fontSize.value_or(defaultTableFontSize);
    QList<double> widths = tableColumnWidths(pageRotation);

    for (qint64 c = 0; c < grid.columnCount(); ++c) {
        double need = TableGrid::minimumColumnWidth;
        for (const TableCoverage::Anchor& anchor : coverage.anchors) {
            if (anchor.column != c || anchor.columnSpan != 1)
                continue;
            const TableCell& cell = grid.cells[anchor.index];
            if (!cell.hasText())
                continue;
            const double w = MarkupText::textNaturalWidth(*cell.text, size, tableCellStyle(grid, anchor.row, c));
            need = std::max(need, w + cellMargins);
        }
        widths[c] = need;
    }
    const Markup sized =
        settingTableSizes(widths, tableRowHeights(pageRotation), grid.cells, grid.headerRows, pageRotation);
    return sized.fittingTableRowsToText(pageRotation, true);
}
