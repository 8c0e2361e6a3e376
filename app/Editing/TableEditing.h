#pragma once

#include "TableSelection.h"

#include "MarkupModel/TableCellRange.h"
#include "MarkupModel/TableCellRef.h"
#include "MarkupModel/TableGrid.h"

#include <QString>

#include <optional>

// The arithmetic of picking and walking table cells that the canvas, the cell editor and
// the properties bar share: keeping a picked range inside a grid that changed under it,
// the order in which the cell editor walks a grid with merged cells, and the names of
// cells as a spreadsheet writes them.
class TableEditing
{
public:
    // Each corner of the range brought into the grid's rows and columns.
    static TableCellRange clamped(const TableCellRange& range, const TableGrid& grid);

    // The cell the editor opens after the cell at `from` (any slot of a merged cell stands
    // for the whole cell). Tab (columns 1) and Shift-Tab (columns -1) walk the visible
    // cells in reading order, each merged cell once at its top-left slot; a step down
    // (byRows 1) goes to the cell covering the slot below the edited cell's bottom edge in
    // the column of its top-left slot, a step up to the slot above its top edge. Absent
    // when the walk leaves the grid.
    static std::optional<TableCellRef> nextCell(const TableGrid& grid, const TableCellRef& from, int byRows,
                                                int columns);

    // Spreadsheet column letters: 0 is A, 25 Z, 26 AA, 701 ZZ, 702 AAA.
    static QString columnName(qint64 column);
    // Column letters and the row counted from 1: row 1, column 1 is B2.
    static QString cellName(const TableCellRef& cell);
    // "Cell B2" for one cell; "Cells A2:C4" for a block, top-left first, whichever corner
    // was picked first.
    static QString rangeName(const TableCellRange& range);
};
