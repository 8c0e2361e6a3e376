// Table cells: picking them, typing into one with the in-place editor (its text stored as
// one step), the walk to the next cell on Tab, Shift-Tab and Return, and the drawing of
// the picked cells.
#include "CanvasController.h"

#include "MarkupOverlayView.h"

#include "Editing/TableEditing.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include "Persistence/MarkupCollection.h"

#include <QPainter>

void CanvasController::beginCellEdit(const QUuid& markupID, const TableCellRef& cell)
{
    // Refuses a missing or pinned table and a cell outside its grid.
    const std::optional<Markup> table = m_collection->markup(markupID);
    if (!table || table->kind != MarkupKind::table || table->isPinned() || !table->tableGrid().contains(cell))
        return;
    // A slot inside a merged cell stands for the whole cell, whose text its top-left slot keeps.
    const TableCellRef edited = table->tableGrid().coverage().anchorRef(cell.row, cell.column);
    // Switches to select, selects the table alone and picks the edited cell before the editor
    // opens. The editor opens only if a cell maker is registered.
    setActiveToolKind(ToolKind::select);
    select({table->id});
    setTableSelection(TableSelection{table->id, TableCellRange::single(edited)});
    refreshChrome();
    if (const auto& make = PaneTextEdit::makers().cell)
        beginTextSession(make(this, *table, edited));
}

void CanvasController::moveCellEdit(int byRows, int columns)
{
    PaneTextEdit* session = m_textSession.get();
    if (!session || !session->editedCell() || !session->existing())
        return;
    // The id and the cell are read before commit. The table is then read back from the collection,
    // so the walk uses the grid as it is after the committed text.
    const QUuid id = session->existing()->id;
    const TableCellRef cell = *session->editedCell();
    session->commit();
    const std::optional<Markup> table = m_collection->markup(id);
    if (!table || table->kind != MarkupKind::table)
        return;
    // Merged cells are walked once each, so the walk never meets the cell it left.
    const std::optional<TableCellRef> next = TableEditing::nextCell(table->tableGrid(), cell, byRows, columns);
    // Past the last cell the editor is left and focus goes back to the canvas.
    if (!next) {
        giveFocusBack();
        return;
    }
    beginCellEdit(id, *next);
}

void CanvasController::setTableCellText(const std::optional<QString>& text, const TableCellRef& cell,
                                        const Markup& table)
{
    if (table.kind != MarkupKind::table || table.isPinned())
        return;
    // Sets the cell's text and refits the rows to it, for the sheet's rotation. An edit that
    // changes nothing makes no undo step.
    const Markup copy =
        table.settingTableCellText(text, cell).fittingTableRowsToText(pageRotation(int(table.pageIndex)), false);
    if (tableEditChangesNothing(copy, table))
        return;
    m_collection->update(copy, table, QStringLiteral("Edit cell"));
    refreshChrome();
}

void CanvasController::selectTableCell(const TableCellRef& cell, const Markup& table, bool extending)
{
    if (table.kind != MarkupKind::table)
        return;
    // Extending keeps the anchor of a pick already in this table and moves its other corner to
    // cell. Otherwise the pick restarts at cell.
    if (extending && m_tableSelection && m_tableSelection->markupID == table.id)
        setTableSelection(TableSelection{table.id, TableCellRange{m_tableSelection->range.anchor, cell}});
    else
        setTableSelection(TableSelection{table.id, TableCellRange::single(cell)});
    refreshChrome();
}

// Paints the picked block of the selected table as one rectangle, only when that table is on the
// current sheet.
void CanvasController::drawTableCellSelection(QPainter& painter)
{
    const std::optional<Markup> table = selectedTable();
    const std::optional<TableCellRange> range = selectedTableRange();
    const std::optional<int> page = currentPageIndex();
    if (!table || !range || !page || sheetIndex(*table) != *page)
        return;
    const TableGrid grid = table->tableGrid();
    const TableCoverage coverage = grid.coverage();
    const TableLayout layout = table->tableLayout(pageRotation(*page));
    QRectF united;
    bool found = false;
    for (qint64 row = range->minRow(); row <= range->maxRow(); ++row) {
        for (qint64 column = range->minColumn(); column <= range->maxColumn(); ++column) {
            // Each slot is drawn through its merged cell's anchor and spans, so a merged cell
            // touched by the pick shows whole.
            const std::optional<TableCoverage::Anchor> anchor = coverage.anchor(row, column);
            if (!anchor)
                continue;
            const std::optional<QRectF> rect =
                overlayRect(layout.pageRect(anchor->row, anchor->column, anchor->rowSpan, anchor->columnSpan), *page);
            if (!rect)
                continue;
            united = found ? united.united(rect->normalized()) : rect->normalized();
            found = true;
        }
    }
    // Nothing is drawn when the block is half a view point or less on either side.
    if (!found || united.width() <= 0.5 || united.height() <= 0.5)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(united, QColor::fromRgbF(0.45f, 0.45f, 0.45f, 0.14f));
    painter.setPen(QPen(QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1), 1.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 1.5 pen width, so the stroke stays inside the block.
    painter.drawRect(united.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.restore();
}
