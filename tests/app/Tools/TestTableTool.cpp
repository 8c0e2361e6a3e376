/*
 * Drives the table tool and in-cell editing through a TablePane: drawing a table by a drag or by
 * two clicks, sizing its rows from the drag, choosing the header row, walking cells with Tab,
 * Shift-Tab, Return and Enter around merged cells, and storing typed text as undo steps. The
 * helpers dragTable, tableWithMerge and walkWith produce their state with real events and settle
 * afterwards, so each check reads the collection, the editor and the undo stack after the event
 * loop has run. init removes the header-row setting, so every test starts with the default first
 * row as header.
 */
#include "Screenshots.h"
#include "TablePane.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Tools/TableTool.h"
#include "Canvas/ToolDefaults.h"

#include "MarkupModel/TableCoverage.h"

#include <QApplication>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Height of one single-line row at the table tool's default font size; the expected heights below
// are multiples of it.
double rowHeight()
{
    return TableGrid::singleLineRowHeight(ToolDefaults::fontSize(ToolKind::table));
}

// The table tool's drag from one page point to another on the pane's first sheet.
void dragTable(TablePane& p, const PagePoint& from, const PagePoint& to)
{
    // The tool is picked first so the drag draws a table; the settle leaves the new table and its
    // undo step in place when this returns.
    p.canvas().setActiveToolKind(ToolKind::table);
    OverlayInput::drag(p.overlay(), p.pane.overlayPointOf(from, 0), p.pane.overlayPointOf(to, 0));
    CanvasPane::settle();
}

// A table of 3 × 3 with one merge (top-left row, column, rows, columns), selected.
Markup tableWithMerge(TablePane& p, qint64 row, qint64 column, qint64 rows, qint64 columns)
{
    p.addTable(3, 3);
    // The merge spans rows row to row + rows - 1 and columns column to column + columns - 1; e.g.
    // (0, 0, 2, 2) merges the block from {0, 0} to {1, 1}.
    Markup merged = p.table().mergingTableCells({{row, column}, {row + rows - 1, column + columns - 1}});
    p.pane.collection->update(merged, p.table(), QStringLiteral("Merge"));
    CanvasPane::settle();
    // Cleared so the step counts in the tests cover only the walking and typing that follow.
    p.stack()->clear();
    return merged;
}

// Opens a cell by double-click, then presses the key until no cell is edited, recording each
// edited cell in order; the list ends once leaving the grid closes the editor, or after 21 entries
// when a walk never leaves.
QList<TableCellRef> walkWith(TablePane& p, const TableCellRef& from, int key, Qt::KeyboardModifiers modifiers)
{
    p.doubleClickCell(from.row, from.column);
    QList<TableCellRef> cells;
    while (const std::optional<TableCellRef> cell = p.editedCell()) {
        cells.append(*cell);
        if (cells.size() > 20)
            break;
        QTest::keyClick(p.editor(), Qt::Key(key), modifiers);
        CanvasPane::settle();
    }
    return cells;
}

} // namespace

// Each slot makes its own TablePane; the header-row default is the one setting shared between
// tests, and init removes it.
class TestTableTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }
    void init() { AppSettings::instance().remove(ToolDefaults::tableHasHeaderRowDefaultKey); }

    // A 30 by 1 page-unit drag still gives a table 42 wide with one row of the default height,
    // three columns and a header row; the tool then returns to select and opens cell (0, 0) with
    // the editor focused. Typing "Door" and Tab stores it as a second step, "Edit cell", and moves
    // to (0, 1).
    void aShortDragGivesTheSmallestTableAndOpensItsFirstCell()
    {
        TablePane p;
        dragTable(p, {100, 300}, {130, 299});
        QCOMPARE(p.stack()->count(), 1);
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add table"));
        const QList<Markup> markups = p.pane.collection->markups(0);
        QCOMPARE(markups.size(), 1);
        const Markup table = markups.first();
        QCOMPARE(table.kind, MarkupKind::table);
        QCOMPARE(table.textBox().width, 42.0);
        QVERIFY(std::abs(table.textBox().height - rowHeight()) < 0.01);
        QCOMPARE(table.tableGrid().rowCount(), 1);
        QCOMPARE(table.tableGrid().columnCount(), 3);
        QCOMPARE(table.tableGrid().resolvedHeaderRows(), 1);
        QCOMPARE(p.canvas().activeToolKind(), ToolKind::select);
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{table.id});
        p.tableID = table.id;
        QCOMPARE(p.editedCell(), std::optional<TableCellRef>(TableCellRef{0, 0}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.editor()));

        QTest::keyClicks(p.editor(), QStringLiteral("Door"));
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        CanvasPane::settle();
        QCOMPARE(p.text(0, 0), std::optional<QString>(QStringLiteral("Door")));
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Edit cell"));
        QCOMPARE(p.stack()->count(), 2);
        QCOMPARE(p.editedCell(), std::optional<TableCellRef>(TableCellRef{0, 1}));
    }

    // A drag 100 wide and 3.5 row heights tall gives 4 rows, the table exactly 4 row heights tall
    // and 100 wide; a 1000-unit span asked of the tool directly, with no events, stops at 40 rows.
    void rowsComeFromTheDragAcrossTheScreen()
    {
        TablePane p;
        const double h = rowHeight();
        dragTable(p, {100, 350}, {200, 350 - 3.5 * h});
        const Markup table = p.pane.collection->markups(0).value(0);
        QCOMPARE(table.tableGrid().rowCount(), 4);
        QVERIFY(std::abs(table.textBox().height - 4 * h) < 0.01);
        QVERIFY(std::abs(table.textBox().width - 100) < 0.01);
        // Far more than fits: at most 40 rows.
        TableTool tool(&p.canvas());
        QCOMPARE(tool.table({0, 0}, {50, 1000}, 0).tableGrid().rowCount(), 40);
    }

    // On a 600 by 400 sheet turned by 90, a screen drag 80 across and 3.4 row heights down gives 3
    // rows (where 3.5 gave 4 above), the table spanning 3 row heights along the page's x and about
    // 80 along its y.
    void onATurnedSheetRowsFollowThePagesXAxis()
    {
        TablePane p(std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({TestPage{QSizeF(600, 400), 90}}), QStringLiteral("turned.pdf"))));
        const double h = rowHeight();
        // Down the screen is along the page's x axis on this sheet.
        const QPointF start = p.pane.overlayPointOf({200, 200}, 0);
        p.canvas().setActiveToolKind(ToolKind::table);
        OverlayInput::drag(p.overlay(), start, start + QPointF(80, 3.4 * h));
        CanvasPane::settle();
        const Markup table = p.pane.collection->markups(0).value(0);
        QCOMPARE(table.tableGrid().rowCount(), 3);
        const PagePoint a = table.points[0], b = table.points[1];
        QVERIFY(std::abs(std::abs(b.x - a.x) - 3 * h) < 0.01);
        QVERIFY(std::abs(std::abs(b.y - a.y) - 80) < 0.5);
    }

    // A press and a release 2 view points apart count as a click, so the tool waits for the second
    // corner with no step yet; a hover shows the draft, and a second click commits "Add table" and
    // opens a text session.
    void aClickWaitsForTheSecondCorner()
    {
        TablePane p;
        p.canvas().setActiveToolKind(ToolKind::table);
        const QPointF first = p.pane.overlayPointOf({100, 300}, 0);
        OverlayInput::press(p.overlay(), first);
        OverlayInput::release(p.overlay(), first + QPointF(2, 2));
        CanvasPane::settle();
        auto* tool = dynamic_cast<TableTool*>(p.canvas().tool(ToolKind::table));
        QVERIFY(tool && tool->awaitingSecondPoint());
        QCOMPARE(p.stack()->count(), 0);
        OverlayInput::hover(p.overlay(), first + QPointF(100, 60));
        QVERIFY(tool->draft());
        // Lets the double-click interval pass so the second click is not read as a double click
        // with the first.
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(p.overlay(), first + QPointF(100, 60));
        CanvasPane::settle();
        QCOMPARE(p.stack()->undoText(), QStringLiteral("Add table"));
        QVERIFY(p.canvas().textSession());
    }

    // Asks a separate TableTool directly, so no events or undo steps are involved: the setting at
    // false gives no header rows, and removing it gives back one.
    void theHeaderSettingDecidesTheFirstRow()
    {
        TablePane p;
        AppSettings::instance().setValue(ToolDefaults::tableHasHeaderRowDefaultKey, false);
        TableTool tool(&p.canvas());
        QCOMPARE(tool.table({0, 0}, {100, 100}, 0).tableGrid().resolvedHeaderRows(), 0);
        AppSettings::instance().remove(ToolDefaults::tableHasHeaderRowDefaultKey);
        QCOMPARE(tool.table({0, 0}, {100, 100}, 0).tableGrid().resolvedHeaderRows(), 1);
    }

    // Tab and Shift-Tab walk every cell once in reading order, merged ones at their
    // top-left slot; Return goes down from below the cell; leaving the grid hands the
    // keyboard back to the sheet.
    void walkingMeetsEachMergedCellOnce_data()
    {
        // merge holds row, column, rows, columns; the "none" row merges a 1 by 1 block, which
        // changes nothing.
        QTest::addColumn<QList<qint64>>("merge");
        QTest::addColumn<QList<TableCellRef>>("tabs");
        QTest::addColumn<QList<TableCellRef>>("returns");
        QTest::newRow("none") << QList<qint64>{0, 0, 1, 1}
                              << QList<TableCellRef>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1},
                                                     {1, 2}, {2, 0}, {2, 1}, {2, 2}}
                              << QList<TableCellRef>{{0, 1}, {1, 1}, {2, 1}};
        // Tab meets the 2 by 2 merged cell once at (0, 0) and skips its slots (0, 1), (1, 0) and
        // (1, 1), giving six stops; Return from (0, 0) goes past the merge's bottom straight to
        // (2, 0).
        QTest::newRow("2 x 2 at the top left")
            << QList<qint64>{0, 0, 2, 2} << QList<TableCellRef>{{0, 0}, {0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}
            << QList<TableCellRef>{{0, 0}, {2, 0}};
        // With rows 0 and 1 merged in the middle column, Tab skips (1, 1) and Return from (0, 1)
        // goes straight to (2, 1).
        QTest::newRow("middle column over two rows")
            << QList<qint64>{0, 1, 2, 1}
            << QList<TableCellRef>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}
            << QList<TableCellRef>{{0, 1}, {2, 1}};
    }
    // Every walk must end with the keyboard back on the view; Shift-Tab from (2, 2) must give the
    // Tab order reversed, and Return and keypad Enter the same downward path.
    void walkingMeetsEachMergedCellOnce()
    {
        QFETCH(QList<qint64>, merge);
        QFETCH(QList<TableCellRef>, tabs);
        QFETCH(QList<TableCellRef>, returns);
        TablePane p;
        tableWithMerge(p, merge[0], merge[1], merge[2], merge[3]);
        QCOMPARE(walkWith(p, {0, 0}, Qt::Key_Tab, Qt::NoModifier), tabs);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.pane.view.get()));
        QList<TableCellRef> backwards = tabs;
        std::reverse(backwards.begin(), backwards.end());
        QCOMPARE(walkWith(p, {2, 2}, Qt::Key_Backtab, Qt::ShiftModifier), backwards);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.pane.view.get()));
        QCOMPARE(walkWith(p, returns.first(), Qt::Key_Return, Qt::NoModifier), returns);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.pane.view.get()));
        QCOMPARE(walkWith(p, returns.first(), Qt::Key_Enter, Qt::KeypadModifier), returns);
        // Nothing typed: no step.
        QCOMPARE(p.stack()->undoText(), QString());
        QCOMPARE(p.stack()->count(), 0);
    }

    void eachChangedCellIsOneStep()
    {
        TablePane p;
        // The cells hold C followed by their index in reading order, so (0, 2) holds C2 and (1, 2)
        // holds C5.
        p.addTable(3, 2, true);
        p.doubleClickCell(0, 0);
        QCOMPARE(p.editor()->toPlainText(), QStringLiteral("C0"));
        QTest::keyClicks(p.editor(), QStringLiteral("x"));
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        CanvasPane::settle();
        // Tabbing through a cell without typing adds no step, so the two changed cells leave two
        // steps.
        QTest::keyClick(p.editor(), Qt::Key_Tab); // B1 unchanged
        CanvasPane::settle();
        QTest::keyClicks(p.editor(), QStringLiteral("y"));
        // Return from (0, 2) moves to the cell below it, (1, 2).
        QTest::keyClick(p.editor(), Qt::Key_Return);
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 2);
        QCOMPARE(p.text(0, 0), std::optional<QString>(QStringLiteral("C0x")));
        QCOMPARE(p.text(0, 1), std::optional<QString>(QStringLiteral("C1")));
        QCOMPARE(p.text(0, 2), std::optional<QString>(QStringLiteral("C2y")));
        QCOMPARE(p.editedCell(), std::optional<TableCellRef>(TableCellRef{1, 2}));
        // Escape keeps the cell's text; Ctrl Z stays in the editor.
        QTest::keyClicks(p.editor(), QStringLiteral("gone"));
        // Ctrl Z here acts inside the editor and not on the undo stack: the count stays 2 and the
        // stored (0, 2) keeps C2y.
        QTest::keyClick(p.editor(), Qt::Key_Z, Qt::ControlModifier);
        CanvasPane::settle();
        QCOMPARE(p.stack()->count(), 2);
        QCOMPARE(p.text(0, 2), std::optional<QString>(QStringLiteral("C2y")));
        // Escape closes the session without storing "gone", so (1, 2) keeps C5.
        QTest::keyClick(p.editor(), Qt::Key_Escape);
        CanvasPane::settle();
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(p.text(1, 2), std::optional<QString>(QStringLiteral("C5")));
        QCOMPARE(p.stack()->count(), 2);
        // Tab out of the last cell stores what was typed there.
        p.doubleClickCell(1, 2);
        QTest::keyClicks(p.editor(), QStringLiteral("z"));
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        CanvasPane::settle();
        QVERIFY(!p.canvas().textSession());
        QCOMPARE(p.text(1, 2), std::optional<QString>(QStringLiteral("C5z")));
        QCOMPARE(p.stack()->count(), 3);
    }

    void lineBreaksGrowTheRowWhichDoesNotShrinkBack_data()
    {
        QTest::addColumn<int>("modifier");
        // Both modifiers must put a line break in the cell instead of moving down.
        QTest::newRow("Alt-Return") << int(Qt::AltModifier);
        QTest::newRow("Shift-Return") << int(Qt::ShiftModifier);
    }
    void lineBreaksGrowTheRowWhichDoesNotShrinkBack()
    {
        QFETCH(int, modifier);
        TablePane p;
        p.addTable(3, 2);
        const double before = p.table().tableRowHeights(0).value(1);
        p.doubleClickCell(1, 0);
        QTest::keyClicks(p.editor(), QStringLiteral("Steel"));
        QTest::keyClick(p.editor(), Qt::Key_Return, Qt::KeyboardModifiers(modifier));
        QTest::keyClicks(p.editor(), QStringLiteral("beam"));
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        CanvasPane::settle();
        QCOMPARE(p.text(1, 0), std::optional<QString>(QStringLiteral("Steel\nbeam")));
        const double grown = p.table().tableRowHeights(0).value(1);
        // The row must grow by more than 5 page units to take the second line.
        QVERIFY2(grown > before + 5, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(grown)));
        // Clearing the text leaves the row as tall as it was.
        QTest::keyClick(p.editor(), Qt::Key_Backtab, Qt::ShiftModifier);
        CanvasPane::settle();
        p.editor()->selectAll();
        QTest::keyClick(p.editor(), Qt::Key_Delete);
        QTest::keyClick(p.editor(), Qt::Key_Tab);
        CanvasPane::settle();
        QCOMPARE(p.text(1, 0), std::nullopt);
        QVERIFY(std::abs(p.table().tableRowHeights(0).value(1) - grown) < 0.01);
        QCOMPARE(p.stack()->count(), 2);
    }

    // Pictures to look at: a block picked over merged cells, and a cell being typed.
    void pictures()
    {
        TablePane p;
        p.addTable(4, 5, true, 80, 360);
        Markup merged = p.table().mergingTableCells({{1, 1}, {2, 2}});
        p.pane.collection->update(merged, p.table(), QStringLiteral("Merge"));
        CanvasPane::settle();
        const QImage before = p.pane.view->grab().toImage();
        // A click on a slot of the merged cell picks the merged cell.
        p.pick({0, 0}, {2, 2});
        QCOMPARE(p.picked(), (std::optional<TableCellRange>(TableCellRange{{0, 0}, {1, 1}})));
        // The merged cell is highlighted whole though the block takes only its top-left slot.
        const QImage after = p.pane.view->grab().toImage();
        // Samples a point 22 right of and 6 below a cell's point, so pixels are compared inside
        // the cell rather than on its text or lines.
        const auto blank = [&](qint64 row, qint64 column) {
            return (p.cellPoint(row, column) + QPointF(22, 6)).toPoint();
        };
        // (2, 2) lies in the merged cell and (0, 1) in the block, so both must change; (3, 3) and
        // (0, 3) lie outside and must not.
        QVERIFY(before.pixelColor(blank(2, 2)) != after.pixelColor(blank(2, 2)));
        QVERIFY(before.pixelColor(blank(0, 1)) != after.pixelColor(blank(0, 1)));
        QCOMPARE(before.pixelColor(blank(3, 3)), after.pixelColor(blank(3, 3)));
        QCOMPARE(before.pixelColor(blank(0, 3)), after.pixelColor(blank(0, 3)));
        Screenshots::save(p.pane.view.get(), QStringLiteral("table-picked-over-merged.png"));
        // The typing picture keeps the editor open, with an Alt-Return between two lines and no
        // Tab, so the cell is caught while being typed.
        p.doubleClickCell(3, 2);
        QTest::keyClicks(p.editor(), QStringLiteral("Door D-12"));
        QTest::keyClick(p.editor(), Qt::Key_Return, Qt::AltModifier);
        QTest::keyClicks(p.editor(), QStringLiteral("fire rated"));
        CanvasPane::settle();
        Screenshots::save(p.pane.view.get(), QStringLiteral("table-cell-typing.png"));
    }
};

QTEST_MAIN(TestTableTool)
#include "TestTableTool.moc"
