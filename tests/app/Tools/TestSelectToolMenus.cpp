// The selection tool's context menus and its double click on groups, used with real right
// and double clicks through the overlay: every item of every menu is triggered once and
// the step or session it starts is read back.
#include "CanvasPane.h"
#include "Library/LibraryController.h"
#include "OverlayInput.h"
#include "TestSettingsStore.h"

#include "Tools/MoveCopySession.h"
#include "Tools/SelectTool.h"
#include "Tools/TextEditingSession.h"

#include "MarkupModel/TableGrid.h"
#include "Persistence/UndoManager.h"

#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// Fixture for one test: a drawing pane whose undo manager is separate, holding five markups on
// sheet 0. They are a loose rectangle, two rectangles that share one group, a pinned rectangle and
// a three-by-three table. Every test function and every data row builds its own, so steps and
// selections never carry over.
struct MenuPane
{
    // Declared before pane because pane is built from its address, and members are constructed in
    // declaration order.
    UndoManager undo;
    CanvasPane pane{CanvasPane::drawing(3, &undo)};
    // The first argument is the sheet, as the sheet-1 rectangle in choosingTheMenu shows. The
    // tests click (20,40) on loose, (200,40) on first, (300,40) on second and (20,220) on pinned.
    Markup loose = CanvasPane::rectangle(0, 20, 20, 60, 40);
    Markup first = CanvasPane::rectangle(0, 200, 20, 60, 40);
    Markup second = CanvasPane::rectangle(0, 300, 20, 60, 40);
    Markup pinned = CanvasPane::rectangle(0, 20, 200, 60, 40);
    // The table spans (300,200) to (500,300). The tests right-click it at (320,210) and use
    // (550,380) as a spot that hits no markup.
    Markup table = makeMarkup(MarkupKind::table, {{300, 200}, {500, 300}});
    // Shared by first and second, so a click on either member can select the whole group.
    QUuid group = QUuid::createUuid();

    MenuPane()
    {
        // Fixed before any markup is added, so the overlay positions from at() are computed at one
        // known scale.
        pane.view->setScaleFactor(1);
        // Set before the add loop below, which hands each markup to the collection.
        pinned.pinned = true;
        // Uneven rows and columns with a header and some text: every sizing command changes it.
        TableGrid grid = TableGrid::uniform(3, 3, 1);
        // The fractions are deliberately unequal, so the distribute commands have something to
        // even out.
        grid.columns = {0.2, 0.3, 0.5};
        grid.rows = {0.5, 0.25, 0.25};
        // Index 4 of a three-by-three grid is the middle cell, row 1 and column 1, in either row
        // or column order.
        grid.cells[4].text = QStringLiteral("Door");
        table.table = grid;
        table.fontSize = 9;
        // Both members get the same ID and name; loose, pinned and table stay ungrouped.
        for (Markup* member : {&first, &second}) {
            member->groupID = group;
            member->groupName = QStringLiteral("Stair");
        }
        for (const Markup& markup : {loose, first, second, pinned, table})
            pane.collection->add(markup, QStringLiteral("Add"));
        // Closes the setup group, so the index that steps() reads is the baseline before any test
        // action.
        undo.closeGroup();
        CanvasPane::settle();
    }
    CanvasController& canvas() { return *pane.canvas; }
    // The static_cast relies on the select tool slot holding a SelectTool.
    SelectTool* tool() { return static_cast<SelectTool*>(canvas().tool(ToolKind::select)); }
    // Maps a page point on sheet 0 to the overlay's widget coordinates.
    QPointF at(const PagePoint& p) { return pane.overlayPointOf(p, 0); }
    // The undo stack's index rises by one for each committed step; everyItem compares it before
    // and after a trigger.
    int steps() const { return undo.stack()->index(); }

    // Sends a right press, then a release that reports no buttons held, as a real click would. It
    // returns the menu the tool built, or null when it built none, such as on an empty spot.
    QMenu* rightClick(const PagePoint& point)
    {
        OverlayInput::send(pane.overlay, QEvent::MouseButtonPress, at(point), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
        OverlayInput::send(pane.overlay, QEvent::MouseButtonRelease, at(point), Qt::RightButton, Qt::NoButton,
                           Qt::NoModifier);
        return tool()->contextMenu();
    }
    void doubleClick(const PagePoint& point)
    {
        // Waits out the double-click interval first, so this pair of clicks is not joined to the
        // clicks of a previous call.
        OverlayInput::waitPastDoubleClick();
        OverlayInput::click(pane.overlay, at(point));
        OverlayInput::click(pane.overlay, at(point));
        CanvasPane::settle();
    }
};

// The item at a path of titles ("Arrange/Bring to front"); null when there is none.
QAction* item(QMenu* menu, const QString& path)
{
    // Walks one path segment per menu level, and a match on the last segment is returned. For
    // "Arrange/Bring to front", step 0 finds "Arrange" and descends into its submenu, and step 1
    // returns "Bring to front". A middle segment with no submenu makes current null and ends with
    // null.
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu* current = menu;
    for (qsizetype i = 0; current && i < parts.size(); ++i) {
        QAction* found = nullptr;
        // No break, so when titles repeat, the last matching action wins.
        for (QAction* action : current->actions()) {
            if (action->text() == parts[i])
                found = action;
        }
        if (!found || i == parts.size() - 1)
            return found;
        current = found->menu();
    }
    return nullptr;
}

// Lists only top-level titles, with "-" for each separator; submenu contents are not expanded.
QStringList titles(QMenu* menu)
{
    QStringList result;
    for (QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

class TestSelectToolMenus : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // Kept in a member so one store lives for the whole run of test functions.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // One row per menu item. The menu column names a setup in everyItem, and the effect column
    // says what triggering it must produce.
    void everyItem_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("path");
        // "step:<name>", "disabled", or a session: "tool", "painter", "editing", "finished", "text",
        // "instrument:<mode>" (the move/copy instrument open in that mode on the selection).
        QTest::addColumn<QString>("effect");
        // Rows whose effect is "disabled" are checked only for being greyed out and are never
        // triggered.
        const QList<std::tuple<const char*, const char*, const char*>> rows{
            {"single", "Rotate 90° clockwise", "step:Rotate markup"},
            {"single", "Rotate 90° anticlockwise", "step:Rotate markup"},
            {"single", "Arrange/Bring to front", "step:Bring to front"},
            {"single", "Arrange/Bring forward", "step:Bring forward"},
            {"single", "Arrange/Send backward", "disabled"},
            {"single", "Arrange/Send to back", "disabled"},
            {"single", "Create similar", "tool"},
            {"single", "Group", "step:Group"},
            {"single", "Copy as instance", "instrument:copyInstance"},
            {"single", "Copy independent", "instrument:copy"},
            {"single", "Paint format", "painter"},
            {"single", "Add to library", "library"},
            {"single", "Send to detail library", "detail"},
            {"single", "Pin", "step:Pin markup"},
            {"single", "Delete", "step:Delete markup"},
            {"multi", "Rotate 90° clockwise", "step:Rotate markups"},
            {"multi", "Rotate 90° anticlockwise", "step:Rotate markups"},
            {"multi", "Arrange/Bring to front", "step:Bring to front (2 markups)"},
            {"multi", "Create similar", "tool"},
            {"multi", "Copy as instance", "instrument:copyInstance"},
            {"multi", "Copy independent", "instrument:copy"},
            {"multi", "Ungroup", "step:Ungroup"},
            {"multi", "Edit group", "editing"},
            {"multi", "Add to library as one tool", "library"},
            {"multi", "Send to detail library as one detail", "detail"},
            {"multi", "Pin", "step:Pin markups"},
            {"multi", "Delete 2 markups", "step:Delete markups"},
            {"pinned", "Unpin", "step:Unpin markup"},
            {"edited group", "Finish editing group", "finished"},
            {"table", "Edit cell", "text"},
            {"table", "Table/Insert row above", "step:Insert row above"},
            {"table", "Table/Insert row below", "step:Insert row below"},
            {"table", "Table/Insert column left", "step:Insert column left"},
            {"table", "Table/Insert column right", "step:Insert column right"},
            {"table", "Table/Delete row", "step:Delete row"},
            {"table", "Table/Delete column", "step:Delete column"},
            {"table", "Table/Merge cells", "disabled"}, // one cell picked: nothing to merge
            {"table", "Table/Split cell", "disabled"},  // nor to split
            {"table", "Table/Distribute rows evenly", "step:Distribute rows"},
            {"table", "Table/Distribute columns evenly", "step:Distribute columns"},
            {"table", "Table/Fit rows to text", "step:Fit rows to text"},
            {"table", "Table/Fit table to text", "step:Fit table to text"},
            {"table", "Table/Remove header row", "step:Remove header row"},
            {"picked block", "Table/Merge cells", "step:Merge cells"},
            {"merged cell", "Table/Split cell", "step:Split cell"},
            {"headless table", "Table/Header row", "step:Add header row"},
        };
        // The row name is "menu: path", so the same path under different menus gets distinct
        // names.
        for (const auto& [menu, path, effect] : rows)
            QTest::addRow("%s: %s", menu, path)
                << QString::fromUtf8(menu) << QString::fromUtf8(path) << QString::fromUtf8(effect);
    }

    void everyItem()
    {
        QFETCH(QString, menu);
        QFETCH(QString, path);
        QFETCH(QString, effect);
        MenuPane p;
        QMenu* shown = nullptr;
        // Each branch selects the markup and opens the menu the row is about.
        if (menu == "single")
            shown = p.rightClick({20, 40});
        else if (menu == "multi")
            shown = p.rightClick({200, 40}); // an unselected member: its group is selected
        else if (menu == "pinned")
            shown = p.rightClick({20, 220});
        else if (menu == "table")
            shown = p.rightClick({320, 210});
        else if (menu == "picked block" || menu == "merged cell" || menu == "headless table") {
            // The whole grid picked first: a right click inside the pick keeps it.
            p.canvas().select({p.table.id});
            // Picks the full range from (0,0) to (2,2), all nine cells.
            p.canvas().setTableSelection(TableSelection{p.table.id, TableCellRange{{0, 0}, {2, 2}}});
            // Merging the full pick gives "Split cell" something to split. Turning the header off
            // makes the menu offer "Header row" as an add.
            if (menu == "merged cell")
                p.canvas().mergeTableCells();
            else if (menu == "headless table")
                p.canvas().setTableHeaderRow(false);
            // Commits the setup step, so the count taken below starts after it.
            p.undo.closeGroup();
            shown = p.rightClick({320, 210});
        } else {
            // The remaining menu, "edited group": open the group, then right-click empty space to
            // get its menu.
            p.canvas().beginEditingGroup(p.group);
            shown = p.rightClick({550, 380});
        }
        QVERIFY(shown);
        QAction* action = item(shown, path);
        // On a miss, the failure message lists the top-level titles that were shown.
        QVERIFY2(action, qPrintable(titles(shown).join(", ")));
        if (effect == "disabled") {
            QVERIFY(!action->isEnabled());
            return;
        }
        QVERIFY(action->isEnabled());
        const int before = p.steps();
        // Baseline for the library check: a library action must add exactly one tool to the active
        // set.
        const qsizetype toolsBefore = LibraryController::shared().activeSet()->tools.size();
        // What the canvas hands the detail library.
        QList<DetailRecord> filed;
        // Swaps the static detail hook for a collector, then puts the saved hook back straight
        // after the trigger so later rows see the hook as it was.
        const auto fileDetail = CanvasController::fileDetail();
        CanvasController::fileDetail() = [&filed](const DetailRecord& record) { filed.append(record); };
        action->trigger();
        CanvasController::fileDetail() = fileDetail;
        // Commits the action's step before counting.
        p.undo.closeGroup();
        if (effect.startsWith("step:")) {
            // Exactly one step, named by the effect minus its five-character "step:" prefix. For
            // example, "step:Delete markup" expects "Delete markup".
            QCOMPARE(p.steps(), before + 1);
            QCOMPARE(p.undo.undoActionName(), effect.mid(5));
        } else {
            // Sessions, tools and library actions add no undo step.
            QCOMPARE(p.steps(), before);
            if (effect == "tool")
                QVERIFY(p.canvas().transientStyle() || p.canvas().armedStamp());
            else if (effect == "painter")
                QVERIFY(p.canvas().formatPainter());
            else if (effect == "editing")
                QCOMPARE(p.canvas().editingGroupID(), p.group);
            else if (effect == "finished")
                QVERIFY(!p.canvas().editingGroupID());
            else if (effect == "text")
                QVERIFY(p.canvas().textSession());
            else if (effect == "library") {
                // One new tool of every selected markup on the sheet, its name open for typing.
                const QList<SavedTool> tools = LibraryController::shared().activeSet()->tools;
                QCOMPARE(tools.size(), toolsBefore + 1);
                QCOMPARE(tools.last().markups.size(), p.canvas().selectedIDs().size());
                QCOMPARE(LibraryController::shared().renamingToolID(), tools.last().id);
            } else if (effect == "detail") {
                // One detail of every selected markup on the sheet, named as a library tool.
                QCOMPARE(filed.size(), 1);
                QCOMPARE(filed.first().markups.size(), p.canvas().selectedIDs().size());
                // The detail's name must equal the library name of the selection narrowed to the
                // current sheet.
                QCOMPARE(filed.first().name, CanvasController::libraryName(p.canvas().narrowSelectionToCurrentSheet()));
            } else if (effect.startsWith("instrument:")) {
                const MoveCopySession* session = p.canvas().session<MoveCopySession>();
                QVERIFY(session);
                // The suffix picks the mode: "instrument:copyInstance" expects copyInstance, and
                // anything else expects copy.
                QCOMPARE(session->mode, effect.endsWith("copyInstance") ? CanvasController::MoveCopyMode::copyInstance
                                                                        : CanvasController::MoveCopyMode::copy);
                QCOMPARE(session->ids, p.canvas().selectedIDs());
                // Without this, an empty session would match an empty selection.
                QVERIFY(!session->ids.isEmpty());
            } else
                QFAIL(qPrintable("unknown effect " + effect));
        }
    }

    // Which menu a right click chooses, and what happens to the selection.
    void choosingTheMenu()
    {
        MenuPane p;
        // A right click on a selected markup of a multi-selection keeps the selection.
        p.canvas().select({p.loose.id, p.table.id});
        // Clicking loose, which is already selected alongside the table, keeps both selected. The
        // menu then counts two markups.
        QMenu* menu = p.rightClick({20, 40});
        QCOMPARE(p.canvas().selectedIDs(), (QSet<QUuid>{p.loose.id, p.table.id}));
        QCOMPARE(titles(menu).last(), QStringLiteral("Delete 2 markups"));
        // A multi-selection holding a pinned markup: only "Unpin".
        p.canvas().select({p.loose.id, p.pinned.id});
        // Any pinned markup in the selection reduces the menu to that single item.
        QCOMPARE(titles(p.rightClick({20, 40})), QStringList{"Unpin"});
        // Empty sheet: the selection goes, no menu.
        QVERIFY(!p.rightClick({550, 380}));
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        // Selected markups of another sheet do not count toward a multi-selection here.
        Markup elsewhere = CanvasPane::rectangle(1, 20, 20, 60, 40);
        p.pane.collection->add(elsewhere, QStringLiteral("Add"));
        p.canvas().select({p.loose.id, elsewhere.id});
        menu = p.rightClick({20, 40});
        // With the sheet-1 markup left out, only loose counts, so the plain single-markup "Delete"
        // appears instead of a two-markup one.
        QVERIFY(titles(menu).contains(QStringLiteral("Delete")));
    }

    // Double click on a member enters its group; inside, a member is picked alone; Escape
    // leaves; a pinned member keeps the group closed.
    void doubleClickEntersAGroup()
    {
        MenuPane p;
        p.doubleClick({200, 40});
        QCOMPARE(p.canvas().editingGroupID(), p.group);
        // Entering a group leaves nothing selected.
        QVERIFY(p.canvas().selectedIDs().isEmpty());
        // Inside the group, a double click on second picks it alone instead of the whole group.
        p.doubleClick({300, 40});
        QCOMPARE(p.canvas().selectedIDs(), QSet<QUuid>{p.second.id});
        QCOMPARE(p.canvas().editingGroupID(), p.group);
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape); // the selection first
        QTest::keyClick(p.pane.view.get(), Qt::Key_Escape);
        QVERIFY(!p.canvas().editingGroupID());

        // Pins the first member through the collection, leaving the second unpinned.
        Markup member = *p.pane.collection->markup(p.first.id);
        Markup pinnedMember = member;
        pinnedMember.pinned = true;
        p.pane.collection->update(pinnedMember, member, QStringLiteral("Pin markup"));
        // The double click lands on the unpinned second member, yet the group must stay closed.
        p.doubleClick({300, 40});
        QVERIFY(!p.canvas().editingGroupID());
    }
};

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSelectToolMenus)
#include "TestSelectToolMenus.moc"
