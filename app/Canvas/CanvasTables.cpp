// The table commands of the canvas: rows, columns, the header row, fitting and sharing
// out the box, cell alignment and emphasis, merging and splitting, and the questions the
// properties bar and the context menu ask about the picked cells. The grid arithmetic is
// the markup model's; this decides which table, which cells, which step name and what
// stays picked.
#include "CanvasController.h"

#include "Editing/TableEditing.h"
#include "Foundation/AppSettings.h"
#include "ToolDefaults.h"

#include "Persistence/MarkupCollection.h"

std::optional<Markup> CanvasController::selectedTable() const
{
    // A table only when the selected markup is one; any other kind gives none.
    std::optional<Markup> markup = selectedMarkup();
    if (!markup || markup->kind != MarkupKind::table)
        return std::nullopt;
    return markup;
}

std::optional<TableCellRange> CanvasController::pickedTableRange() const
{
    // A cell pick counts only while its table is the single selection.
    if (!m_tableSelection || m_selection.single() != m_tableSelection->markupID)
        return std::nullopt;
    return m_tableSelection->range;
}

std::optional<TableCellRange> CanvasController::selectedTableRange() const
{
    const std::optional<TableCellRange> picked = pickedTableRange();
    if (!picked)
        return std::nullopt;
    const std::optional<Markup> table = selectedTable();
    if (!table)
        return std::nullopt;
    // Read through the grid as it is now: an undo may have made it smaller than the pick.
    return TableEditing::clamped(*picked, table->tableGrid());
}

// Reads the block's top-left cell; a cell without its own alignment shows the table's.
std::optional<MarkupTextAlignment> CanvasController::selectedTableCellAlignment() const
{
    const std::optional<Markup> table = selectedTable();
    const std::optional<TableCellRange> range = selectedTableRange();
    if (!table || !range)
        return std::nullopt;
    const TableCell cell = table->tableGrid().cell(range->minRow(), range->minColumn());
    return cell.alignment ? cell.alignment : table->style.textAlignment;
}

bool CanvasController::selectedTableCellIsBold() const
{
    const std::optional<Markup> table = selectedTable();
    const std::optional<TableCellRange> range = selectedTableRange();
    if (!table || !range)
        return false;
    // A cell with no bold setting reads as not bold.
    return table->tableCellStyle(range->minRow(), range->minColumn()).textBold.value_or(false);
}

bool CanvasController::canEditSelectedTable() const
{
    const std::optional<Markup> table = selectedTable();
    return table && !table->isPinned();
}

bool CanvasController::canRemoveTableRows() const
{
    const std::optional<Markup> table = selectedTable();
    return table && !table->isPinned() && table->canRemoveTableRow();
}

bool CanvasController::canRemoveTableColumns() const
{
    const std::optional<Markup> table = selectedTable();
    return table && !table->isPinned() && table->canRemoveTableColumn();
}

bool CanvasController::canSetTableCellStyle() const
{
    // True only for an editable table that also has a picked block.
    return canEditSelectedTable() && selectedTableRange();
}

bool CanvasController::canMergeTableCells() const
{
    const std::optional<TableCellRange> range = selectedTableRange();
    return range && !range->isSingleCell();
}

bool CanvasController::canSplitTableCell() const
{
    const std::optional<Markup> table = selectedTable();
    const std::optional<TableCellRange> range = selectedTableRange();
    // Asks about the block's top-left slot only.
    return table && range && table->tableCellIsMerged(TableCellRef{range->minRow(), range->minColumn()});
}

// Rewrites the stored pick only when clamping changed it, and does not refresh the chrome.
void CanvasController::keepTableSelectionInGrid()
{
    const std::optional<TableCellRange> picked = pickedTableRange();
    const std::optional<TableCellRange> clamped = selectedTableRange();
    if (picked && clamped && *picked != *clamped)
        setTableSelection(TableSelection{m_tableSelection->markupID, *clamped});
}

// Rewrites the pick to its clamped block even when unchanged, and refreshes the chrome.
void CanvasController::clampTableSelection()
{
    const std::optional<TableCellRange> clamped = selectedTableRange();
    if (!clamped)
        return;
    setTableSelection(TableSelection{m_tableSelection->markupID, *clamped});
    refreshChrome();
}

bool CanvasController::tableEditChangesNothing(const Markup& edited, const Markup& table)
{
    if (edited == table)
        return true;
    // The model writes a table's corners in its own order: the same box with its corners
    // swapped is no change the user could see, and no step.
    Markup sameCorners = edited;
    sameCorners.points = table.points;
    return sameCorners == table && edited.textBox() == table.textBox();
}

// Runs edit on the selected table with its sheet's rotation and stores the result as one undo step
// named actionName. Pinned tables and edits that change nothing are skipped.
void CanvasController::editSelectedTable(const QString& actionName,
                                         const std::function<Markup(const Markup&, int)>& edit)
{
    const std::optional<Markup> table = selectedTable();
    if (!table || table->isPinned())
        return;
    const Markup edited = edit(*table, pageRotation(*table));
    if (tableEditChangesNothing(edited, *table))
        return;
    m_collection->update(edited, *table, actionName);
    refreshChrome();
}

void CanvasController::appendTableRow()
{
    editSelectedTable(QStringLiteral("Add row"), [](const Markup& table, int rotation) {
        // Inserting at rowCount puts the new row after the last.
        return table.insertingTableRow(table.tableGrid().rowCount(), rotation);
    });
}

void CanvasController::appendTableColumn()
{
    editSelectedTable(QStringLiteral("Add column"), [](const Markup& table, int rotation) {
        return table.insertingTableColumn(table.tableGrid().columnCount(), rotation);
    });
}

void CanvasController::insertTableRow(bool below)
{
    const std::optional<TableCellRange> range = selectedTableRange();
    // Placed by the block's first row: a pick starting at row 2 inserts at 2 above, or at 3 below.
    // Without a pick, 0 or 1.
    const qint64 row = (range ? range->minRow() : 0) + (below ? 1 : 0);
    editSelectedTable(below ? QStringLiteral("Insert row below") : QStringLiteral("Insert row above"),
                      [row](const Markup& table, int rotation) { return table.insertingTableRow(row, rotation); });
}

void CanvasController::insertTableColumn(bool after)
{
    const std::optional<TableCellRange> range = selectedTableRange();
    const qint64 column = (range ? range->minColumn() : 0) + (after ? 1 : 0);
    editSelectedTable(
        after ? QStringLiteral("Insert column right") : QStringLiteral("Insert column left"),
        [column](const Markup& table, int rotation) { return table.insertingTableColumn(column, rotation); });
}

void CanvasController::removeTableRows()
{
    const std::optional<Markup> table = selectedTable();
    if (!table)
        return;
    const std::optional<TableCellRange> range = selectedTableRange();
    const qint64 last = table->tableGrid().rowCount() - 1;
    // Without a pick the last row goes. Rows are removed from the highest index down, so the rows
    // still to remove keep their indexes. Example: a pick of rows 1 to 3 removes 3, then 2, then
    // 1.
    const qint64 from = range ? range->minRow() : last, to = range ? range->maxRow() : last;
    editSelectedTable(to > from ? QStringLiteral("Delete rows") : QStringLiteral("Delete row"),
                      [from, to](const Markup& markup, int rotation) {
                          Markup edited = markup;
                          for (qint64 row = to; row >= from; --row)
                              edited = edited.removingTableRow(row, rotation);
                          return edited;
                      });
    // The pick is clamped after the edit, since rows it covered may be gone.
    clampTableSelection();
}

void CanvasController::removeTableColumns()
{
    const std::optional<Markup> table = selectedTable();
    if (!table)
        return;
    const std::optional<TableCellRange> range = selectedTableRange();
    const qint64 last = table->tableGrid().columnCount() - 1;
    // Same walk as removeTableRows: the last column without a pick, highest index first.
    const qint64 from = range ? range->minColumn() : last, to = range ? range->maxColumn() : last;
    editSelectedTable(to > from ? QStringLiteral("Delete columns") : QStringLiteral("Delete column"),
                      [from, to](const Markup& markup, int rotation) {
                          Markup edited = markup;
                          for (qint64 column = to; column >= from; --column)
                              edited = edited.removingTableColumn(column, rotation);
                          return edited;
                      });
    clampTableSelection();
}

void CanvasController::setTableHeaderRow(bool on)
{
    editSelectedTable(on ? QStringLiteral("Add header row") : QStringLiteral("Remove header row"),
                      [on](const Markup& table, int) {
                          // On gives one header row; off gives none.
                          return table.settingTableHeaderRows(on ? std::optional<qint64>(1) : std::nullopt);
                      });
    // New tables follow the last choice, whatever became of this one.
    AppSettings::instance().setValue(ToolDefaults::tableHasHeaderRowDefaultKey, on);
}

void CanvasController::fitTableRowsToText()
{
    editSelectedTable(QStringLiteral("Fit rows to text"),
                      [](const Markup& table, int rotation) { return table.fittingTableRowsToText(rotation, true); });
}

void CanvasController::fitTableToText()
{
    editSelectedTable(QStringLiteral("Fit table to text"),
                      [](const Markup& table, int rotation) { return table.fittingTableToText(rotation); });
}

void CanvasController::distributeTableRows()
{
    editSelectedTable(QStringLiteral("Distribute rows"),
                      [](const Markup& table, int) { return table.distributingTableRows(); });
}

void CanvasController::distributeTableColumns()
{
    editSelectedTable(QStringLiteral("Distribute columns"),
                      [](const Markup& table, int) { return table.distributingTableColumns(); });
}

namespace {

// Every slot of the block, row by row: slots a merged cell covers keep cells of their own.
Markup editingCells(const Markup& table, const TableCellRange& range, const std::function<void(TableCell&)>& edit)
{
    // Each slot of the block gets edit in turn, one settingTableCell per slot.
    Markup edited = table;
    for (qint64 row = range.minRow(); row <= range.maxRow(); ++row) {
        for (qint64 column = range.minColumn(); column <= range.maxColumn(); ++column)
            edited = edited.settingTableCell(TableCellRef{row, column}, edit);
    }
    return edited;
}

} // namespace

void CanvasController::setTableCellAlignment(const std::optional<MarkupTextAlignment>& alignment)
{
    const std::optional<TableCellRange> range = selectedTableRange();
    if (!range)
        return;
    // The lambdas capture range and alignment by reference; editSelectedTable calls them before
    // this returns.
    editSelectedTable(QStringLiteral("Cell alignment"), [&](const Markup& table, int) {
        return editingCells(table, *range, [&](TableCell& cell) { cell.alignment = alignment; });
    });
}

void CanvasController::setTableCellBold(const std::optional<bool>& bold)
{
    const std::optional<TableCellRange> range = selectedTableRange();
    if (!range)
        return;
    editSelectedTable(QStringLiteral("Cell emphasis"), [&](const Markup& table, int) {
        return editingCells(table, *range, [&](TableCell& cell) { cell.bold = bold; });
    });
}

void CanvasController::mergeTableCells()
{
    const std::optional<TableCellRange> range = selectedTableRange();
    if (!range || range->isSingleCell())
        return;
    // When a table is still selected after the merge, the pick collapses to the merged cell's
    // top-left slot.
    editSelectedTable(QStringLiteral("Merge cells"),
                      [&](const Markup& table, int) { return table.mergingTableCells(*range); });
    if (const std::optional<Markup> table = selectedTable()) {
        setTableSelection(
            TableSelection{table->id, TableCellRange::single(TableCellRef{range->minRow(), range->minColumn()})});
        refreshChrome();
    }
}

void CanvasController::splitTableCell()
{
    const std::optional<TableCellRange> range = selectedTableRange();
    if (!range)
        return;
    editSelectedTable(QStringLiteral("Split cell"), [&](const Markup& table, int) {
        // Splits the merged cell whose top-left slot the block starts at.
        return table.splittingTableCell(TableCellRef{range->minRow(), range->minColumn()});
    });
}
