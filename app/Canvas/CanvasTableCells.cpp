// Typing into table cells: the in-place editor on one cell, its text stored as one step,
// and the walk to the neighbouring cell on Tab, Shift-Tab and Return.
#include "CanvasController.h"

#include "Editing/TableEditing.h"
#include "Tools/TextEditingSession.h"

#include "Persistence/MarkupCollection.h"

void CanvasController::beginCellEdit(const QUuid& markupID, const TableCellRef& cell)
{
    const std::optional<Markup> table = m_collection->markup(markupID);
    if (!table || table->kind != MarkupKind::table || table->isPinned() || !table->tableGrid().contains(cell))
        return;
    setActiveToolKind(ToolKind::select);
    select({table->id});
    setTableSelection(TableSelection{table->id, TableCellRange::single(cell)});
    refreshChrome();
    beginTextSession(std::make_unique<TextEditingSession>(this, *table, cell));
}

void CanvasController::moveCellEdit(int byRows, int columns)
{
    TextEditingSession* session = m_textSession.get();
    if (!session || !session->editedCell() || !session->existing())
        return;
    const QUuid id = session->existing()->id;
    const TableCellRef cell = *session->editedCell();
    session->commit();
    const std::optional<Markup> table = m_collection->markup(id);
    if (!table || table->kind != MarkupKind::table)
        return;
    const TableGrid grid = table->tableGrid();
    qint64 row = cell.row, column = cell.column;
    if (columns != 0) {
        column += columns;
        if (column >= grid.columnCount()) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = grid.columnCount() - 1;
            --row;
        }
    } else {
        row += byRows;
    }
    if (!grid.contains(TableCellRef{row, column})) {
        giveFocusBack();
        return;
    }
    const std::optional<TableCoverage::Anchor> anchor = grid.coverage().anchor(row, column);
    beginCellEdit(id, anchor ? TableCellRef{anchor->row, anchor->column} : TableCellRef{row, column});
}

void CanvasController::setTableCellText(const std::optional<QString>& text, const TableCellRef& cell,
                                        const Markup& table)
{
    if (table.kind != MarkupKind::table || table.isPinned())
        return;
    const Markup copy =
        table.settingTableCellText(text, cell).fittingTableRowsToText(pageRotation(int(table.pageIndex)), false);
    if (copy == table)
        return;
    m_collection->update(copy, table, QStringLiteral("Edit cell"));
    refreshChrome();
}
