#pragma once

// Test helper: a pane over a blank drawing with its own undo stack, at zoom 1, the window
// active, holding one table markup, with the pointer clicks a user makes on its cells.

#include "CanvasPane.h"
#include "OverlayInput.h"

#include "Canvas/MarkupOverlayView.h"
#include "Tools/TextEditingSession.h"

#include "MarkupModel/TableGrid.h"
#include "Persistence/UndoManager.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

struct TablePane
{
    UndoManager undo;
    CanvasPane pane;
    QUuid tableID;

    explicit TablePane(std::shared_ptr<MarkupCollection> collection = nullptr)
        : pane(collection ? std::move(collection) : CanvasPane::drawing(2))
    {
        pane.collection->setUndoManager(&undo);
        CanvasPane::settle();
        pane.view->zoomIn();
        pane.view->setScaleFactor(1);
        pane.view->goToPage(0);
        pane.view->activateWindow();
        if (!QTest::qWaitForWindowActive(pane.view.get()))
            QTest::qFail("the view's window did not become active", __FILE__, __LINE__);
        pane.view->setFocus();
        CanvasPane::settle();
    }

    // A table of columns × rows cells, 60 × 20 page points each, its top-left corner at
    // (x, y) on screen, with text in every cell when filled; added and selected, the
    // undo stack then emptied.
    Markup addTable(qint64 columns, qint64 rows, bool filled = false, double x = 100, double top = 350)
    {
        Markup table;
        table.kind = MarkupKind::table;
        table.pageIndex = 0;
        table.points = {{x, top}, {x + 60.0 * columns, top - 20.0 * rows}};
        table.fontSize = 9;
        table.table = TableGrid::uniform(columns, rows, 1);
        if (filled) {
            for (qint64 i = 0; i < columns * rows; ++i)
                table.table->cells[i].text = QStringLiteral("C%1").arg(i);
        }
        pane.collection->add(table, QStringLiteral("Add table"));
        tableID = table.id;
        canvas().select({table.id});
        CanvasPane::settle();
        undo.stack()->clear();
        return table;
    }

    CanvasController& canvas() { return *pane.canvas; }
    QWidget* overlay() { return pane.overlay; }
    QUndoStack* stack() { return undo.stack(); }
    Markup table() { return *pane.collection->markup(tableID); }
    TableGrid grid() { return table().tableGrid(); }
    QPlainTextEdit* editor() { return canvas().textSession() ? canvas().textSession()->editor() : nullptr; }
    std::optional<TableCellRef> editedCell()
    {
        return canvas().textSession() ? canvas().textSession()->editedCell() : std::nullopt;
    }
    std::optional<QString> text(qint64 row, qint64 column) { return table().tableCellText({row, column}); }
    std::optional<TableCellRange> picked() { return canvas().selectedTableRange(); }

    // The middle of a slot on the overlay.
    QPointF cellPoint(qint64 row, qint64 column)
    {
        const Markup t = table();
        const PageRect rect = t.tableLayout(0).pageRect(row, column);
        return pane.overlayPointOf(PagePoint{rect.x + rect.width / 2, rect.y + rect.height / 2}, 0);
    }
    // A click; one on the place of the last click waits first, so it is not a double click.
    void clickCell(qint64 row, qint64 column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at = cellPoint(row, column);
        if (at == lastClick)
            OverlayInput::waitPastDoubleClick();
        OverlayInput::click(overlay(), at, modifiers);
        lastClick = at;
        CanvasPane::settle();
    }
    QPointF lastClick{-1, -1};
    void doubleClickCell(qint64 row, qint64 column)
    {
        const QPointF at = cellPoint(row, column);
        if (at == lastClick)
            OverlayInput::waitPastDoubleClick();
        OverlayInput::click(overlay(), at);
        OverlayInput::click(overlay(), at);
        lastClick = at;
        CanvasPane::settle();
    }
    // Picks a block with a click and a Shift-click.
    void pick(const TableCellRef& first, const TableCellRef& second)
    {
        clickCell(first.row, first.column);
        clickCell(second.row, second.column, Qt::ShiftModifier);
    }
};
