/*
 * Checks the sheet menu, the add submenu and the toolbar commands that SheetCommands builds for a
 * CanvasPane test drawing. Each test makes a pane with a set number of sheets and wraps its canvas
 * in SheetCommands. It then asks for menuItems, addSubmenu or barCommand and checks titles, help
 * text and enabled state, or runs an action and checks its effect. init empties the shared
 * SheetClipboard before every test, so paste entries only appear where a row copies sheets itself.
 * Static hooks such as beginWatermark and CanvasController::printEntry are set to recording
 * lambdas and set back to nullptr before the checks.
 */
#include "CanvasPane.h"

#include "Editing/SheetClipboard.h"
#include "Measurement/SheetSize.h"
#include "Panels/SheetCommands.h"

#include "Persistence/UndoManager.h"

#include <QTest>

namespace {

// Turns menu items into their titles, with an em dash for each separator, so a whole menu,
// dividers included, compares against one expected string list.
QStringList menuTitles(const QList<PullDownMenu::Item>& items)
{
    QStringList titles;
    for (const PullDownMenu::Item& item : items)
        titles.append(item.isSeparator ? QStringLiteral("—") : item.title);
    return titles;
}

// Returns a pointer into the given list to the first item whose title matches exactly, or nullptr.
// The pointer is only good while that list lives, and most callers dereference it unchecked.
const PullDownMenu::Item* menuItem(const QList<PullDownMenu::Item>& items, const QString& title)
{
    for (const PullDownMenu::Item& item : items) {
        if (item.title == title)
            return &item;
    }
    return nullptr;
}

} // namespace

class TestSheetCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function; the clipboard is process-wide, so without this a copy in one
    // test would add paste entries to the next.
    void init() { SheetClipboard::shared().clear(); }

    // Each row gives a sheet count, zero-based targets, how many sheets sit on the clipboard (0
    // means none copied) and the expected titles; head is the middle shared by the single-target
    // rows.
    void theSheetMenuFitsItsTargets_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<int>("copied");
        QTest::addColumn<QStringList>("titles");
        const QStringList head{"Rotate sheet 90° clockwise",
                               "Rotate sheet 90° anticlockwise",
                               "Watermark sheet…",
                               "Print sheet…",
                               "—",
                               "Add sheets before",
                               "Add sheets after",
                               "—",
                               "Copy sheet"};
        // One target of five with nothing copied: singular titles, no paste entries, and both
        // Rename and Remove at the end.
        QTest::newRow("one of five") << 5 << QList<int>{2} << 0
                                     << (QStringList{"Extract sheet…"} + head +
                                         QStringList{"—", "Rename sheet", "Remove sheet…"});
        // With a single sheet in the drawing, Rename stays but Remove is not offered.
        QTest::newRow("the only sheet") << 1 << QList<int>{0} << 0
                                        << (QStringList{"Extract sheet…"} + head + QStringList{"—", "Rename sheet"});
        // Sheet actions count the 3 targets, while the paste titles count the 4 copied sheets;
        // Rename is left out for several targets.
        QTest::newRow("three selected, four copied") << 5 << QList<int>{1, 2, 4} << 4
                                                     << QStringList{"Extract 3 sheets…",
                                                                    "Rotate 3 sheets 90° clockwise",
                                                                    "Rotate 3 sheets 90° anticlockwise",
                                                                    "Watermark 3 sheets…",
                                                                    "Print 3 sheets…",
                                                                    "—",
                                                                    "Add sheets before",
                                                                    "Add sheets after",
                                                                    "—",
                                                                    "Copy 3 sheets",
                                                                    "Paste 4 sheets before",
                                                                    "Paste 4 sheets after",
                                                                    "—",
                                                                    "Remove 3 sheets…"};
        // Every sheet selected leaves Remove out, so the list ends on a separator; one copied
        // sheet gives the singular "Paste sheet".
        QTest::newRow("all selected, one copied") << 2 << QList<int>{0, 1} << 1
                                                  << QStringList{"Extract 2 sheets…",
                                                                 "Rotate 2 sheets 90° clockwise",
                                                                 "Rotate 2 sheets 90° anticlockwise",
                                                                 "Watermark 2 sheets…",
                                                                 "Print 2 sheets…",
                                                                 "—",
                                                                 "Add sheets before",
                                                                 "Add sheets after",
                                                                 "—",
                                                                 "Copy 2 sheets",
                                                                 "Paste sheet before",
                                                                 "Paste sheet after",
                                                                 "—"};
    }
    void theSheetMenuFitsItsTargets()
    {
        QFETCH(int, sheets);
        QFETCH(QList<int>, targets);
        QFETCH(int, copied);
        QFETCH(QStringList, titles);
        CanvasPane pane(CanvasPane::drawing(sheets));
        if (copied > 0)
            SheetClipboard::shared().copy("%PDF-", copied);
        SheetCommands commands(pane.canvas.get());
        // The first target goes in as the first argument and the whole target list as the second.
        QCOMPARE(menuTitles(commands.menuItems(targets.first(), targets)), titles);
    }

    // The menu hands the watermark bar the targets as range text, also for one sheet; the
    // bar's button with nothing selected opens it for the sheet on screen. Print hands the
    // print entry the sheets, and shows disabled where no print entry is set.
    void watermarkAndPrintEntries()
    {
        CanvasPane pane(CanvasPane::drawing(8));
        QStringList asked;
        // beginWatermark() returns an assignable static hook; here it only records the range text
        // it is handed.
        SheetCommands::beginWatermark() = [&asked](CanvasController&, const QString& range) { asked.append(range); };
        SheetCommands commands(pane.canvas.get());
        // Zero-based {1, 2, 3, 6} becomes one-based 2, 3, 4 and 7, and the run 2 to 4 folds
        // together, giving "2-4, 7"; the single {3} gives "4".
        const QList<PullDownMenu::Item> many = commands.menuItems(2, {1, 2, 3, 6});
        const QList<PullDownMenu::Item> one = commands.menuItems(3, {3});
        menuItem(many, QStringLiteral("Watermark 4 sheets…"))->action();
        menuItem(one, QStringLiteral("Watermark sheet…"))->action();
        // With fromSelection false the bar speaks of the sheet on screen, and its action passes an
        // empty range, the third entry expected below.
        const SheetCommands::BarCommand bar = commands.barCommand(SheetCommands::Bar::watermark, {3}, false);
        QCOMPARE(bar.help, QStringLiteral("Watermark the sheet on screen…"));
        QVERIFY(bar.enabled);
        bar.action();
        // The hook is cleared before the comparisons, because a failing QCOMPARE returns early and
        // would otherwise leave it set for later tests.
        SheetCommands::beginWatermark() = nullptr;
        QCOMPARE(asked, (QStringList{QStringLiteral("2-4, 7"), QStringLiteral("4"), QString()}));
        // No print entry has been set yet, so both the menu item and the bar command show
        // disabled.
        QVERIFY(!menuItem(one, QStringLiteral("Print sheet…"))->enabled);
        QVERIFY(!commands.barCommand(SheetCommands::Bar::print, {3}, false).enabled);

        QList<QList<int>> printed;
        // Unlike the watermark hook, the print entry gets the zero-based sheet list itself, not
        // range text.
        CanvasController::printEntry = [&printed](CanvasController&, const QList<int>& sheets) {
            printed.append(sheets);
        };
        // The menu is built again here; the items in one and many were built before the print
        // entry existed.
        const QList<PullDownMenu::Item> withPrint = commands.menuItems(2, {1, 2, 3, 6});
        QVERIFY(menuItem(withPrint, QStringLiteral("Print 4 sheets…"))->enabled);
        menuItem(withPrint, QStringLiteral("Print 4 sheets…"))->action();
        const SheetCommands::BarCommand printBar = commands.barCommand(SheetCommands::Bar::print, {3}, false);
        QVERIFY(printBar.enabled);
        printBar.action();
        // Cleared before comparing, for the same early-return reason as the watermark hook.
        CanvasController::printEntry = nullptr;
        QCOMPARE(printed, (QList<QList<int>>{{1, 2, 3, 6}, {3}}));
    }

    // Rename is enabled only for exactly one target. Remove is enabled only for some but not all
    // of the five sheets. Extract and rotate need at least one target.
    void theBarNamesItsTargets_data()
    {
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<bool>("fromSelection");
        QTest::addColumn<QString>("extractHelp");
        QTest::addColumn<QString>("renameHelp");
        QTest::addColumn<bool>("renames");
        QTest::addColumn<bool>("removes");
        QTest::newRow("the sheet on screen") << QList<int>{3} << false << "Extract the sheet on screen to a new file…"
                                             << "Rename the sheet on screen — or double-click its name" << true << true;
        QTest::newRow("one selected") << QList<int>{1} << true << "Extract sheet to a new file…"
                                      << "Rename sheet — or double-click its name" << true << true;
        QTest::newRow("three selected") << QList<int>{0, 1, 2} << true << "Extract 3 sheets to a new file…"
                                        << "Rename 3 sheets — or double-click its name" << false << true;
        QTest::newRow("every sheet") << QList<int>{0, 1, 2, 3, 4} << true << "Extract 5 sheets to a new file…"
                                     << "Rename 5 sheets — or double-click its name" << false << false;
        // With no targets the help still names the sheet on screen, but every command is disabled.
        QTest::newRow("no sheet") << QList<int>{} << false << "Extract the sheet on screen to a new file…"
                                  << "Rename the sheet on screen — or double-click its name" << false << false;
    }
    void theBarNamesItsTargets()
    {
        QFETCH(QList<int>, targets);
        QFETCH(bool, fromSelection);
        QFETCH(QString, extractHelp);
        QFETCH(QString, renameHelp);
        QFETCH(bool, renames);
        QFETCH(bool, removes);
        CanvasPane pane(CanvasPane::drawing(5));
        SheetCommands commands(pane.canvas.get());
        QList<int> renamed;
        // beginRename belongs to this SheetCommands object, not a static hook, so it needs no
        // reset.
        commands.beginRename = [&renamed](int pageIndex) { renamed.append(pageIndex); };
        // Builds a fresh bar command on each call from the row's targets and fromSelection.
        const auto command = [&](SheetCommands::Bar which) {
            return commands.barCommand(which, targets, fromSelection);
        };
        QCOMPARE(command(SheetCommands::Bar::extract).help, extractHelp);
        QCOMPARE(command(SheetCommands::Bar::extract).enabled, !targets.isEmpty());
        QCOMPARE(command(SheetCommands::Bar::rotateClockwise).enabled, !targets.isEmpty());
        QCOMPARE(command(SheetCommands::Bar::rename).help, renameHelp);
        QCOMPARE(command(SheetCommands::Bar::rename).enabled, renames);
        QCOMPARE(command(SheetCommands::Bar::remove).enabled, removes);
        // The rename action is run even when disabled; only the single-target rows expect an index
        // to be recorded.
        command(SheetCommands::Bar::rename).action();
        QCOMPARE(renamed, renames ? targets : QList<int>{});
    }

    // The add menu lists a file, the other open drawings and every blank size; a blank sheet
    // is landscape, in whole points, and shows.
    void blankSheetsJoinAndShow()
    {
        UndoManager undo;
        // The drawing gets an undo manager so the name of the step that adds a sheet can be read
        // back.
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        SheetCommands commands(pane.canvas.get());
        // Index 1 is where the new sheet goes, as the checks on page(1) and the current page show.
        const QList<PullDownMenu::Item> items = commands.addSubmenu(1);
        const QStringList titles = menuTitles(items);
        QCOMPARE(titles.mid(0, 3), (QStringList{QStringLiteral("Sheets from PDF file…"), QStringLiteral("—"),
                                                QStringLiteral("Blank A0 — 1189 × 841")}));
        // Two entries are the file item and its separator; no other drawings are open here, so
        // every other title is a blank size.
        QCOMPARE(titles.size(), 2 + SheetSize::blankTemplates().size());
        const PullDownMenu::Item* b0 = menuItem(items, QStringLiteral("Blank B0 — 1414 × 1000"));
        QVERIFY(b0);
        b0->action();
        // Lets queued work finish before the document and view are checked.
        CanvasPane::settle();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Add blank sheet"));
        // The B0 title reads 1414 × 1000 in landscape; at 72/25.4 points per unit that is 4008.19
        // × 2834.65, rounded to whole points 4008 × 2835.
        QCOMPARE(pane.collection->document().page(1).mediaBox().size(), QSizeF(4008, 2835));
        // The added sheet at index 1 becomes the one shown.
        QCOMPARE(pane.view->currentPageIndex(), 1);
    }

    // Rotating turns the sheets by quarter turns as one step; the markups keep their points.
    void rotatingTurnsTheTargets()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        // A rectangle on sheet 1, whose points must come through the rotations unchanged.
        const Markup box = CanvasPane::rectangle(1, 10, 20);
        pane.collection->add(box, QStringLiteral("Add"));
        SheetCommands commands(pane.canvas.get());
        // +1 is a clockwise quarter turn; two targets make one undo step named in the plural.
        commands.rotate({1, 2}, +1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Rotate sheets"));
        // Two anticlockwise turns take sheet 1 from 90 to 0 and then to -90, held as 270; sheet 2
        // keeps its 90.
        commands.rotate({1}, -1);
        commands.rotate({1}, -1);
        QCOMPARE(undo.undoActionName(), QStringLiteral("Rotate sheet"));
        QCOMPARE(pane.collection->document().page(1).rotation(), 270);
        QCOMPARE(pane.collection->document().page(2).rotation(), 90);
        // Rotation leaves the markup's stored points as they were.
        QCOMPARE(pane.collection->markup(box.id)->points, box.points);
    }
};

// QTEST_MAIN makes the test's main; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestSheetCommands)
#include "TestSheetCommands.moc"
