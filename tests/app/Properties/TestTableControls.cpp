/*
 * Drives the table rows of the properties bar through a real TablePane. Each test builds a
 * ControlledTable, presses buttons or calls canvas commands, and settles the pane after every
 * action. It then checks the undo stack's count and text, the stored table markup, and the labels
 * and enablement of the grid and cell rows. ControlledTable finds each row again on every call by
 * searching the bar's children, so tests always see the row currently on show. One
 * TestSettingsStore is made before the first test and kept for the whole run.
 */
#include "Screenshots.h"
#include "TablePane.h"
#include "TestSettingsStore.h"

#include "Foundation/AppSettings.h"
#include "Properties/BarParts.h"
#include "Properties/PropertiesBar.h"
#include "Properties/TableControls.h"
#include "Canvas/ToolDefaults.h"
#include "Widgets/BarPopUp.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The table pane with the pane's properties bar showing the table's rows.
struct ControlledTable : TablePane
{
    // The defaults give a three-column, five-row table. The constructor settles at once so the bar
    // already reflects the new table when a test first reads it.
    explicit ControlledTable(qint64 columns = 3, qint64 rows = 5)
    {
        addTable(columns, rows, true);
        settle();
    }
    // The bar is looked up from the pane's overlay on each call, not cached, so it is never a
    // stale pointer.
    PropertiesBar* bar() { return PropertiesBar::of(*pane.overlay); }
    // Returns the first visible TableControls of the given part among the bar's descendants.
    // Hidden rows are skipped, so a part with no row on show yields null, and the pinned-table
    // test relies on gridRow() being null.
    TableControls* row(TableControls::Part part)
    {
        for (TableControls* controls : bar()->findChildren<TableControls*>()) {
            if (controls->part() == part && controls->isVisible())
                return controls;
        }
        return nullptr;
    }
    // The grid controls in the bar's detail row, and the cell controls' own row.
    TableControls* gridRow() { return row(TableControls::Part::grid); }
    TableControls* cellRow() { return row(TableControls::Part::cells); }
    // Closing the undo group after the pane settles means the next command starts its own group.
    // That is what lets tests count stack steps one command at a time.
    void settle()
    {
        CanvasPane::settle();
        undo.closeGroup();
    }
    // A null, hidden or disabled button fails the test instead of clicking nothing. QVERIFY
    // returns only from this helper, so the calling test carries on past such a failure.
    void press(QToolButton* button)
    {
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Matches the sizing pop-up's items by title and triggers the action at that item's index,
    // because actionFor takes a position. A title not in the list fails through QFAIL.
    void sizing(const QString& title)
    {
        const QList<BarPopUp::Item>& items = gridRow()->sizingPopUp()->items();
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].title == title) {
                gridRow()->sizingPopUp()->actionFor(i)->trigger();
                settle();
                return;
            }
        }
        QFAIL("no such sizing item");
    }
    // undo() must report success. Settling afterward lets the bar refresh from the restored table
    // before the caller inspects it.
    void undoOnce()
    {
        QVERIFY(undo.undo());
        settle();
    }
};

} // namespace

class TestTableControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // Created once before any test runs and released with the test object.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // With nothing picked the row shows only the hint and hides the merge button. Cell references
    // take row then column, so clickCell(1, 1) names B2.
    void thePickedBlockIsNamedOnTheRow()
    {
        ControlledTable t(3, 5);
        QVERIFY(t.cellRow()->hintLabel()->isVisible());
        QCOMPARE(t.cellRow()->hintLabel()->text(), QStringLiteral("Click a cell to pick it — double-click to type"));
        QVERIFY(!t.cellRow()->mergeButton()->isVisible());

        t.clickCell(1, 1);
        t.settle();
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cell B2"));
        QVERIFY(!t.cellRow()->hintLabel()->isVisible());
        // A single cell cannot be merged, so merge is disabled until the pick spans more than one
        // cell.
        QVERIFY(!t.cellRow()->mergeButton()->isEnabled());
        // A block from the bottom-right corner back to the top-left reads top-left first.
        t.pick({3, 2}, {1, 0});
        t.settle();
        // Rows 1 to 3 display as 2 to 4 and columns 0 to 2 as A to C, so both pick orders read
        // A2:C4.
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cells A2:C4"));
        QVERIFY(t.cellRow()->mergeButton()->isEnabled());
        t.pick({1, 0}, {3, 2});
        t.settle();
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cells A2:C4"));
        // Saves the pane's view with the block picked as an image under this name.
        Screenshots::save(t.pane.view.get(), QStringLiteral("table-controls.png"));
        // Picking is no step, and leaves the table selected.
        QCOMPARE(t.stack()->count(), 0);
        QCOMPARE(t.canvas().selectedIDs(), QSet<QUuid>{t.tableID});
    }

    // Each button is one named step that one undo restores exactly.
    void eachCommandIsOneNamedStep_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("step");
        QTest::newRow("rows plus") << "rowsPlus"
                                   << "Add row";
        QTest::newRow("columns plus") << "columnsPlus"
                                      << "Add column";
        QTest::newRow("rows minus, nothing picked") << "rowsMinus"
                                                    << "Delete row";
        QTest::newRow("columns minus, nothing picked") << "columnsMinus"
                                                       << "Delete column";
        QTest::newRow("header off") << "header"
                                    << "Remove header row";
        QTest::newRow("fit rows") << "Fit rows to text"
                                  << "Fit rows to text";
        QTest::newRow("fit table") << "Fit table to text"
                                   << "Fit table to text";
        QTest::newRow("even rows") << "Even rows"
                                   << "Distribute rows";
        QTest::newRow("even columns") << "Even columns"
                                      << "Distribute columns";
    }
    // The table is first skewed at row edge 1 and column edge 1, and that Resize step is cleared.
    // So before holds the skewed table and the command under test is the only step counted. Names
    // in the hash are buttons; any other name is taken as a sizing pop-up title.
    void eachCommandIsOneNamedStep()
    {
        QFETCH(QString, control);
        QFETCH(QString, step);
        ControlledTable t(3, 5);
        // Uneven sizes, so that sharing out and fitting change something.
        Markup uneven = t.table().settingTableRowEdge(1, 30, 0).settingTableColumnEdge(1, 120, 0);
        t.pane.collection->update(uneven, t.table(), QStringLiteral("Resize"));
        t.settle();
        t.stack()->clear();
        const Markup before = t.table();
        TableControls& c = *t.gridRow();
        const QHash<QString, QToolButton*> buttons{{QStringLiteral("rowsPlus"), c.rowsPlus()},
                                                   {QStringLiteral("columnsPlus"), c.columnsPlus()},
                                                   {QStringLiteral("rowsMinus"), c.rowsMinus()},
                                                   {QStringLiteral("columnsMinus"), c.columnsMinus()},
                                                   {QStringLiteral("header"), c.headerButton()}};
        if (buttons.contains(control))
            t.press(buttons[control]);
        else
            t.sizing(control);
        QCOMPARE(t.stack()->count(), 1);
        QCOMPARE(t.stack()->undoText(), step);
        // The table must actually change, so a command that pushed a step yet changed nothing
        // still fails.
        QVERIFY(t.table() != before);
        t.undoOnce();
        QCOMPARE(t.table(), before);
    }

    // The count labels follow the grid. A new row grows the text box height and starts blank at
    // (5, 0), the sixth row.
    void rowsAndColumnsCountAndAppend()
    {
        ControlledTable t(3, 5);
        QCOMPARE(t.gridRow()->rowCount()->text(), QStringLiteral("5"));
        QCOMPARE(t.gridRow()->columnCount()->text(), QStringLiteral("3"));
        const double height = t.table().textBox().height;
        t.press(t.gridRow()->rowsPlus());
        QCOMPARE(t.grid().rowCount(), 6);
        QCOMPARE(t.gridRow()->rowCount()->text(), QStringLiteral("6"));
        QVERIFY(t.table().textBox().height > height);
        QCOMPARE(t.text(5, 0), std::nullopt);
        t.press(t.gridRow()->columnsPlus());
        QCOMPARE(t.grid().columnCount(), 4);
        QCOMPARE(t.gridRow()->columnCount()->text(), QStringLiteral("4"));
    }

    // Deleting rows 1 to 3 of five leaves old rows 0 and 4. Old row 4's first cell holds C12.
    void deletingPickedRowsIsOneStepAndClampsThePick()
    {
        ControlledTable t(3, 5);
        // Rows 2 to 4 of 5.
        t.pick({1, 0}, {3, 1});
        t.press(t.gridRow()->rowsMinus());
        QCOMPARE(t.stack()->count(), 1);
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Delete rows"));
        QCOMPARE(t.grid().rowCount(), 2);
        QCOMPARE(t.text(0, 0), std::optional<QString>(QStringLiteral("C0")));
        QCOMPARE(t.text(1, 0), std::optional<QString>(QStringLiteral("C12")));
        // The pick, rows 1 to 3 over columns 0 to 1, is clamped to the last remaining row, index
        // 1, and so reads A2:B2.
        QCOMPARE(t.canvas().tableSelection()->range, (TableCellRange{{1, 0}, {1, 1}}));
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cells A2:B2"));
        // The columns of the picked block go the same way.
        t.press(t.gridRow()->columnsMinus());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Delete columns"));
        QCOMPARE(t.grid().columnCount(), 1);
        // Columns 0 and 1 of three go, leaving one column, so the pick shrinks to the single cell
        // at row 1, column 0.
        QCOMPARE(t.canvas().tableSelection()->range, TableCellRange::single({1, 0}));
    }

    // Minus is disabled on a one-row table. Calling removeTableRows directly must record nothing
    // and keep both the row and the pick. After a row is added, minus becomes enabled again.
    void aOneRowTableKeepsItsRow()
    {
        ControlledTable t(3, 1);
        QVERIFY(!t.gridRow()->rowsMinus()->isEnabled());
        t.clickCell(0, 1);
        t.canvas().removeTableRows();
        t.settle();
        QCOMPARE(t.stack()->count(), 0);
        QCOMPARE(t.grid().rowCount(), 1);
        QVERIFY(t.canvas().tableSelection());
        t.press(t.gridRow()->rowsPlus());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Add row"));
        QVERIFY(t.gridRow()->rowsMinus()->isEnabled());
    }

    // With nothing picked, row inserts act at the first row and column inserts at the first
    // column, so A1's text C0 and B1's text C1 each shift by one. With a pick, inserts act at its
    // top-left cell, (1, 1), and the pick keeps its stored order {2, 2}, {1, 1}.
    void insertingActsAtThePickOrAtA1()
    {
        ControlledTable t(3, 3);
        // Nothing picked: above the first row, and right of the first column.
        t.canvas().insertTableRow(false);
        t.settle();
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Insert row above"));
        QCOMPARE(t.text(0, 0), std::nullopt);
        QCOMPARE(t.text(1, 0), std::optional<QString>(QStringLiteral("C0")));
        t.canvas().insertTableColumn(true);
        t.settle();
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Insert column right"));
        QCOMPARE(t.text(1, 1), std::nullopt);
        QCOMPARE(t.text(1, 2), std::optional<QString>(QStringLiteral("C1")));
        // With a pick: below and left of its top-left cell; the pick keeps its indices.
        t.pick({2, 2}, {1, 1});
        t.canvas().insertTableRow(true);
        t.settle();
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Insert row below"));
        QCOMPARE(t.grid().rowCount(), 5);
        QCOMPARE(t.text(2, 0), std::nullopt);
        t.canvas().insertTableColumn(false);
        t.settle();
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Insert column left"));
        QCOMPARE(t.grid().columnCount(), 5);
        QCOMPARE(t.picked(), (std::optional<TableCellRange>(TableCellRange{{2, 2}, {1, 1}})));
        QCOMPARE(t.stack()->count(), 4);
    }

    // Merging the 2×2 block at B2 collapses the pick to B2. That disables merge and enables split,
    // and split clears the merge as a second step.
    void mergingCollapsesThePickAndSplitUndoesIt()
    {
        ControlledTable t(3, 3);
        QVERIFY(!t.cellRow()->mergeButton()->isVisible());
        t.pick({2, 2}, {1, 1});
        QVERIFY(!t.cellRow()->splitButton()->isEnabled());
        t.press(t.cellRow()->mergeButton());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Merge cells"));
        QCOMPARE(t.picked(), std::optional<TableCellRange>(TableCellRange::single({1, 1})));
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cell B2"));
        QVERIFY(!t.cellRow()->mergeButton()->isEnabled());
        QVERIFY(t.cellRow()->splitButton()->isEnabled());
        QVERIFY(t.table().tableCellIsMerged({1, 1}));
        t.press(t.cellRow()->splitButton());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Split cell"));
        QVERIFY(!t.table().tableCellIsMerged({1, 1}));
        QCOMPARE(t.stack()->count(), 2);
    }

    // The table itself is aligned right, and the pick covers header row 0, so both the bold and
    // right buttons start highlighted.
    void cellAlignmentAndEmphasisStoreWhatTheyAreGiven()
    {
        ControlledTable t(3, 3);
        Markup right = t.table();
        right.style.textAlignment = MarkupTextAlignment::right;
        t.pane.collection->update(right, t.table(), QStringLiteral("Align"));
        t.settle();
        t.stack()->clear();
        // A header cell without its own emphasis draws bold; the table aligns right.
        t.pick({0, 0}, {1, 1});
        QCOMPARE(BarParts::isHighlighted(t.cellRow()->boldButton()), true);
        QCOMPARE(BarParts::isHighlighted(t.cellRow()->alignmentButton(MarkupTextAlignment::right)), true);
        QCOMPARE(t.cellRow()->alignmentButton(MarkupTextAlignment::left)->toolTip(),
                 QStringLiteral("Left — this cell"));
        t.press(t.cellRow()->alignmentButton(MarkupTextAlignment::left));
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Cell alignment"));
        // Left is written into each of the four picked cells, while cell (2, 2), outside the pick,
        // keeps no alignment of its own.
        for (const TableCellRef cell : {TableCellRef{0, 0}, TableCellRef{0, 1}, TableCellRef{1, 0}, TableCellRef{1, 1}})
            QCOMPARE(t.grid().cell(cell.row, cell.column).alignment,
                     std::optional<MarkupTextAlignment>(MarkupTextAlignment::left));
        QCOMPARE(t.grid().cell(2, 2).alignment, std::nullopt);
        QCOMPARE(BarParts::isHighlighted(t.cellRow()->alignmentButton(MarkupTextAlignment::left)), true);
        t.press(t.cellRow()->boldButton());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Cell emphasis"));
        // Bold was shown as on, so pressing it writes false into every picked cell, including the
        // non-header cell (1, 1).
        QCOMPARE(t.grid().cell(0, 0).bold, std::optional<bool>(false));
        QCOMPARE(t.grid().cell(1, 1).bold, std::optional<bool>(false));
        QCOMPARE(t.grid().cell(2, 2).bold, std::nullopt);
        QCOMPARE(BarParts::isHighlighted(t.cellRow()->boldButton()), false);
        // Choosing what the cells hold already is no step.
        t.press(t.cellRow()->alignmentButton(MarkupTextAlignment::left));
        QCOMPARE(t.stack()->count(), 2);
    }

    // Turning the header off writes the default setting to false. Once the table is pinned, the
    // grid row is gone. Then setTableHeaderRow(true) records no step and leaves the table at zero
    // header rows, yet still writes the default setting to true.
    void theHeaderButtonWritesTheSettingEvenForAPinnedTable()
    {
        ControlledTable t(3, 3);
        t.press(t.gridRow()->headerButton());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Remove header row"));
        QCOMPARE(t.grid().resolvedHeaderRows(), 0);
        QCOMPARE(AppSettings::instance().value(ToolDefaults::tableHasHeaderRowDefaultKey), QVariant(false));
        QVERIFY(!ToolDefaults::tableHasHeaderRow());
        Markup pinned = t.table();
        pinned.pinned = true;
        t.pane.collection->update(pinned, t.table(), QStringLiteral("Pin"));
        t.settle();
        t.stack()->clear();
        // A pinned table gets the bar's pinned row: the header is asked for from the menu.
        QVERIFY(!t.gridRow());
        t.canvas().setTableHeaderRow(true);
        t.settle();
        QCOMPARE(t.stack()->count(), 0);
        QCOMPARE(t.grid().resolvedHeaderRows(), 0);
        QVERIFY(ToolDefaults::tableHasHeaderRow());
    }

    // A pinned table can be picked, but no command changes it.
    void aPinnedTableIsLeftAlone()
    {
        // Each command below is called directly on the canvas. Afterward the stack must be empty,
        // the table must equal the pinned markup, and the can-queries must report false.
        ControlledTable t(3, 3);
        Markup pinned = t.table();
        pinned.pinned = true;
        t.pane.collection->update(pinned, t.table(), QStringLiteral("Pin"));
        t.settle();
        t.stack()->clear();
        t.canvas().selectTableCell({0, 0}, t.table(), false);
        t.canvas().selectTableCell({1, 1}, t.table(), true);
        CanvasController& c = t.canvas();
        c.appendTableRow();
        c.appendTableColumn();
        c.insertTableRow(true);
        c.insertTableColumn(false);
        c.removeTableRows();
        c.removeTableColumns();
        c.fitTableRowsToText();
        c.fitTableToText();
        c.distributeTableRows();
        c.distributeTableColumns();
        c.setTableCellAlignment(MarkupTextAlignment::center);
        c.setTableCellBold(true);
        c.mergeTableCells();
        c.splitTableCell();
        t.settle();
        QCOMPARE(t.stack()->count(), 0);
        QCOMPARE(t.table(), pinned);
        QVERIFY(!c.canAppendTableRow());
        QVERIFY(!c.canRemoveTableRows());
        QVERIFY(!c.canSetTableCellStyle());
    }

    // An undo that shrinks the table under the pick: the highlight, the row's state and
    // the cell commands all take the cells that are there, never the next row's.
    void thePickFollowsAnUndoThatShrinksTheTable()
    {
        // The inserted column is column 3, so the pick D1:D3 lies wholly in it. Undoing the insert
        // removes column 3, and the pick must clamp to column 2, C1:C3.
        ControlledTable t(3, 3);
        t.clickCell(0, 2);
        t.canvas().insertTableColumn(true);
        t.settle();
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Insert column right"));
        t.pick({0, 3}, {2, 3});
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cells D1:D3"));
        t.undoOnce();
        QCOMPARE(t.grid().columnCount(), 3);
        QCOMPARE(t.canvas().tableSelection()->range, (TableCellRange{{0, 2}, {2, 2}}));
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cells C1:C3"));
        // C1 is a header cell: bold; A2 (where an unclamped D1 would read) is not.
        QCOMPARE(BarParts::isHighlighted(t.cellRow()->boldButton()), true);
        t.press(t.cellRow()->boldButton());
        // Only column 2 gets an explicit false. Column 0 stays unset, which shows the clamped
        // pick, not an unclamped index, chose the cells.
        for (qint64 row = 0; row < 3; ++row) {
            QCOMPARE(t.grid().cell(row, 2).bold, std::optional<bool>(false));
            QCOMPARE(t.grid().cell(row, 0).bold, std::nullopt);
        }
        // Undo and redo of the emphasis step leave the clamped range untouched.
        t.undoOnce();
        QCOMPARE(t.grid().cell(0, 2).bold, std::nullopt);
        QVERIFY(t.undo.redo());
        t.settle();
        QCOMPARE(t.grid().cell(0, 2).bold, std::optional<bool>(false));
        QCOMPARE(t.canvas().tableSelection()->range, (TableCellRange{{0, 2}, {2, 2}}));
    }

    void thePickFollowsARedoThatShrinksTheTable()
    {
        // One cell is picked, so the minus press deletes a single column, named in the singular.
        ControlledTable t(3, 3);
        t.clickCell(1, 2);
        t.press(t.gridRow()->columnsMinus());
        QCOMPARE(t.stack()->undoText(), QStringLiteral("Delete column"));
        t.undoOnce();
        t.clickCell(0, 2);
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cell C1"));
        // The redo deletes column 2 again while C1 is picked. Two columns remain, so the pick
        // clamps to column 1 at row 0, B1.
        QVERIFY(t.undo.redo());
        t.settle();
        QCOMPARE(t.canvas().tableSelection()->range, TableCellRange::single({0, 1}));
        QCOMPARE(t.cellRow()->rangeLabel()->text(), QStringLiteral("Cell B1"));
    }
};

// QTEST_MAIN supplies main() for this test object. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestTableControls)
#include "TestTableControls.moc"
