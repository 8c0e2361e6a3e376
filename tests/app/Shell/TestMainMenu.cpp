// The main menu: its menus and items in order, the shortcuts from the catalog, the New
// submenu, and commands finding who carries them out along the responder chain.
#include "ShellTestSupport.h"
#include "TestMarkups.h"

#include "Canvas/CanvasController.h"
#include "SheetView/DrawingView.h"
#include "Shell/MainMenu.h"
#include "Shell/ResponderChain.h"
#include "Shell/ShortcutCatalog.h"
#include "Shell/SplitController.h"
#include "Shell/UpdaterController.h"
#include "Editing/SnipClipboard.h"

#include "Measurement/SheetSize.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// A title as the menu shows it, without the ampersand that marks its mnemonic.
QString shown(const QString& title)
{
    // Copies the title first, because remove works in place on a const argument; every ampersand
    // is removed, so "&File" compares as "File".
    return QString(title).remove(u'&');
}

// Looks only at the bar's own entries and returns null when no top-level title matches; a submenu
// such as "Arrange" is not found here, which is why theItemsOfEachMenu falls back to searching
// inside Edit.
QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions()) {
        // Bar entries without a menu are skipped rather than dereferenced.
        if (action->menu() && shown(action->menu()->title()) == title)
            return action->menu();
    }
    return nullptr;
}

// Flattens one level of a menu into strings so that a whole menu can be checked with one QCOMPARE:
// a separator becomes "-" and a submenu gets " ▸" after its title, as in {"New ▸", "Open…", "-"}.
// It does not descend into submenus.
QStringList menuTitles(const QMenu* menu)
{
    QStringList list;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            list.append(QStringLiteral("-"));
        else if (action->menu())
            list.append(shown(action->text()) + QStringLiteral(" ▸"));
        else
            list.append(shown(action->text()));
    }
    return list;
}

// Depth-first search in menu order that returns the first match. An entry is tested before its
// submenu, so "New" finds the submenu's own entry and ->menu() then gives the submenu. Titles
// repeated across menus ("Duplicate" is in File and Edit) are told apart only by which top menu
// the caller passes in. Returns null when nothing matches.
QAction* find(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (shown(action->text()) == title)
            return action;
        if (action->menu()) {
            if (QAction* inner = find(action->menu(), title))
                return inner;
        }
    }
    return nullptr;
}

// Every item with a title, with the top-level menu it is in.
void collect(QMenu* menu, const QString& top, QList<QPair<QString, QAction*>>& items)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), top, items);
        else if (!action->isSeparator())
            items.append({top, action});
    }
}

// One item of the menus: where it is, the command it sends and its shortcuts as the menu
// shows them (Linux names: Ctrl for the command key, Alt for the option key).
struct ItemRow
{
    // Top-level menu title as shown, so items of "Arrange" are listed under "Edit".
    const char* menu;
    // Item title without its ampersand, matched with find() inside the menu named above.
    const char* title;
    // The command MainMenu::commandOf must report for the item; empty for "Check for updates…",
    // which carries none.
    const char* command;
    // Shortcuts in QKeySequence portable text, several joined by "; " as
    // QKeySequence::listToString writes them; empty when the item has no shortcut.
    const char* keys;
};

// Built once on first use and returned by reference, so the data functions and
// noOtherItemHasAShortcut all read the same rows in the same order.
const QList<ItemRow>& everyItem()
{
    static const QList<ItemRow> rows = {
        {"File", "Open…", "openDocument", "Ctrl+O"},
        {"File", "Recent drawings…", "showRecentDrawings", "Ctrl+Shift+R"},
        {"File", "Close", "performClose", "Ctrl+W"},
        {"File", "Save", "saveDocument", "Ctrl+S"},
        {"File", "Save as…", "saveDocumentAs", "Ctrl+Shift+S"},
        {"File", "Duplicate", "duplicateDocument", ""},
        {"File", "Page setup…", "runPageLayout", "Ctrl+Shift+P"},
        {"File", "Print…", "printDocument", "Ctrl+P"},
        {"File", "Export PDF…", "exportPDF", "Ctrl+Shift+E"},
        {"File", "Export overlay as PDF…", "exportOverlayPDF", ""},
        {"File", "Export CSV…", "exportCSV", ""},
        {"File", "Watermark sheets…", "watermarkSheets", ""},
        {"File", "Import tool set…", "importToolSet", ""},
        {"File", "Export tool set…", "exportToolSet", ""},
        {"File", "Quit", "terminate", "Ctrl+Q"},

        {"Edit", "Undo", "undo", "Ctrl+Z"},
        {"Edit", "Redo", "redo", "Ctrl+Shift+Z"},
        {"Edit", "Cut", "cut", "Ctrl+X"},
        {"Edit", "Copy", "copy", "Ctrl+C"},
        {"Edit", "Paste", "paste", "Ctrl+V"},
        {"Edit", "Duplicate", "duplicateMarkups", "Ctrl+D"},
        {"Edit", "Create similar", "createSimilarMarkup", "Ctrl+Alt+D"},
        {"Edit", "Select all", "selectAll", "Ctrl+A"},
        {"Edit", "Group", "groupMarkups", "Ctrl+G"},
        {"Edit", "Ungroup", "ungroupMarkups", "Ctrl+Shift+G"},
        {"Edit", "Copy as instance", "copyMarkupsAsInstance", ""},
        {"Edit", "Find…", "beginTextSearch", "Ctrl+F"},
        {"Edit", "Bring to front", "bringMarkupsToFront", "Ctrl+Alt+Shift+]"},
        {"Edit", "Bring forward", "bringMarkupsForward", "Ctrl+Alt+]"},
        {"Edit", "Send backward", "sendMarkupsBackward", "Ctrl+Alt+["},
        {"Edit", "Send to back", "sendMarkupsToBack", "Ctrl+Alt+Shift+["},
        {"Edit", "Delete", "deleteSelection", ""},
        {"Edit", "Preferences…", "showSettings", "Ctrl+,"},

        // Ctrl+= zooms in as well, without an item of its own.
        {"View", "Zoom in", "zoomIn", "Ctrl++; Ctrl+="},
        {"View", "Zoom out", "zoomOut", "Ctrl+-"},
        {"View", "Fit page", "fitPage", "Ctrl+0"},
        {"View", "Fit width", "fitWidth", "Ctrl+1"},
        {"View", "Previous view", "previousView", "Ctrl+["},
        {"View", "Next view", "nextView", "Ctrl+]"},
        {"View", "Markups list", "showMarkupsList", ""},
        {"View", "Split view", "toggleSplitView", "Ctrl+\\"},
        {"View", "Split left and right", "splitSideBySide", ""},
        {"View", "Split top and bottom", "splitStacked", ""},
        {"View", "Overlay sheets", "toggleOverlay", "Ctrl+Shift+O"},
        {"View", "Enter full screen", "toggleFullScreen", "F11"},

        {"Window", "Minimize", "performMiniaturize", "Ctrl+M"},
        {"Window", "Maximize", "toggleMaximized", ""},
        {"Window", "Show tab bar", "toggleTabBar", ""},
        {"Window", "Show all tabs", "toggleTabOverview", ""},
        {"Window", "Show next tab", "selectNextTab", "Ctrl+Shift+]"},
        {"Window", "Show previous tab", "selectPreviousTab", "Ctrl+Shift+["},
        {"Window", "Move tab to new window", "moveTabToNewWindow", ""},
        {"Window", "Merge all windows", "mergeAllWindows", ""},

        {"Help", "Check for updates…", "", ""},
        {"Help", "About Ambrelith", "orderFrontStandardAboutPanel", ""},
    };
    // Each row's keys are compared both as the item's full shortcut list and, split on "; ", as
    // the separate key presses of eachShortcutSendsItsCommand.
    return rows;
}

// Takes every command that has a shortcut, so that a key press is seen and nothing is
// carried out. As the focus it is the first one the chain asks.
class CommandRecorder : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    // Commands in the order they arrived; eachShortcutSendsItsCommand expects exactly one entry,
    // so a key that reaches two commands, or none, fails.
    QByteArrayList received;

public slots:
    // Every slot only records its own name. There is one slot for each command in everyItem that
    // has keys, so each key press of the shortcut test has a receiver here.
    void showSettings() { received.append("showSettings"); }
    void terminate() { received.append("terminate"); }
    void openDocument() { received.append("openDocument"); }
    void showRecentDrawings() { received.append("showRecentDrawings"); }
    void performClose() { received.append("performClose"); }
    void saveDocument() { received.append("saveDocument"); }
    void saveDocumentAs() { received.append("saveDocumentAs"); }
    void runPageLayout() { received.append("runPageLayout"); }
    void printDocument() { received.append("printDocument"); }
    void exportPDF() { received.append("exportPDF"); }
    void undo() { received.append("undo"); }
    void redo() { received.append("redo"); }
    void cut() { received.append("cut"); }
    void copy() { received.append("copy"); }
    void paste() { received.append("paste"); }
    void duplicateMarkups() { received.append("duplicateMarkups"); }
    void createSimilarMarkup() { received.append("createSimilarMarkup"); }
    void selectAll() { received.append("selectAll"); }
    void groupMarkups() { received.append("groupMarkups"); }
    void ungroupMarkups() { received.append("ungroupMarkups"); }
    void beginTextSearch() { received.append("beginTextSearch"); }
    void bringMarkupsToFront() { received.append("bringMarkupsToFront"); }
    void bringMarkupsForward() { received.append("bringMarkupsForward"); }
    void sendMarkupsBackward() { received.append("sendMarkupsBackward"); }
    void sendMarkupsToBack() { received.append("sendMarkupsToBack"); }
    void zoomIn() { received.append("zoomIn"); }
    void zoomOut() { received.append("zoomOut"); }
    void fitPage() { received.append("fitPage"); }
    void fitWidth() { received.append("fitWidth"); }
    void previousView() { received.append("previousView"); }
    void nextView() { received.append("nextView"); }
    void toggleSplitView() { received.append("toggleSplitView"); }
    void toggleOverlay() { received.append("toggleOverlay"); }
    void toggleFullScreen() { received.append("toggleFullScreen"); }
    void performMiniaturize() { received.append("performMiniaturize"); }
    void selectNextTab() { received.append("selectNextTab"); }
    void selectPreviousTab() { received.append("selectPreviousTab"); }
    // Takes the chosen item so it can read the snip's id from the item's data; the test compares
    // that id with the entry it triggered.
    void pasteSnipEntry(QAction* item)
    {
        received.append("pasteSnipEntry");
        pastedSnips.append(item->data().toUuid());
    }

public:
    // Ids of pasted snips, in order; filled only by pasteSnipEntry.
    QList<QUuid> pastedSnips;
};

} // namespace

// Most tests build a bar with MainMenu::build on a bare QWidget to check its structure. The rest
// open a drawing window and press keys or open menus to see commands routed along ResponderChain.
class TestMainMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // Each test that needs a real window opens its own drawing; cleanup closes them all, so the
    // counts of open documents start from zero.
    AmbrelithDocument* openDrawing() { return m_env->openNew(QStringLiteral("Plan.pdf"), 3); }

    // Opens a menu as the user does, so that its items are validated.
    static void show(QMenu* menu) { emit menu->aboutToShow(); }

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    // Runs after every test function, so that documents opened by one test do not add to the
    // counts checked by the next, such as the single new drawing in
    // theNewSubmenuListsTheTemplates.
    void cleanup() { ShellEnvironment::clear(); }

    void theMenusInOrder()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QStringList menus;
        // Assumes every bar entry has a menu; a plain action on the bar would be dereferenced as
        // null here.
        for (QAction* action : bar->actions())
            menus.append(shown(action->menu()->title()));
        QCOMPARE(menus, ShortcutCatalog::menuTitles());
    }

    // Expected contents in menuTitles' encoding: "-" for a separator and " ▸" after a submenu's
    // title.
    void theItemsOfEachMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("File") << "File"
                              << QStringList{"New ▸",
                                             "Open…",
                                             "Recent drawings…",
                                             "-",
                                             "Close",
                                             "Save",
                                             "Save as…",
                                             "Duplicate",
                                             "-",
                                             "Page setup…",
                                             "Print…",
                                             "-",
                                             "Export PDF…",
                                             "Export overlay as PDF…",
                                             "Export CSV…",
                                             "-",
                                             "Watermark sheets…",
                                             "-",
                                             "Import tool set…",
                                             "Export tool set…",
                                             "-",
                                             "Quit"};
        QTest::newRow("Edit") << "Edit" << QStringList{"Undo",
                                                       "Redo",
                                                       "-",
                                                       "Cut",
                                                       "Copy",
                                                       "Paste",
                                                       "Paste earlier snip ▸",
                                                       "Duplicate",
                                                       "Create similar",
                                                       "Select all",
                                                       "-",
                                                       "Group",
                                                       "Ungroup",
                                                       "Copy as instance",
                                                       "-",
                                                       "Find…",
                                                       "-",
                                                       "Arrange ▸",
                                                       "-",
                                                       "Delete",
                                                       "-",
                                                       "Preferences…"};
        // "Arrange" is a submenu of Edit, not a bar menu, and is found through the fallback in the
        // test body.
        QTest::newRow("Arrange") << "Arrange"
                                 << QStringList{"Bring to front", "Bring forward", "Send backward", "Send to back"};
        QTest::newRow("View") << "View"
                              << QStringList{"Zoom in",
                                             "Zoom out",
                                             "-",
                                             "Fit page",
                                             "Fit width",
                                             "-",
                                             "Previous view",
                                             "Next view",
                                             "-",
                                             "Markups list",
                                             "-",
                                             "Split view",
                                             "Split left and right",
                                             "Split top and bottom",
                                             "-",
                                             "Overlay sheets",
                                             "-",
                                             "Enter full screen"};
        QTest::newRow("Window") << "Window"
                                << QStringList{"Minimize",
                                               "Maximize",
                                               "-",
                                               "Show tab bar",
                                               "Show all tabs",
                                               "Show next tab",
                                               "Show previous tab",
                                               "Move tab to new window",
                                               "Merge all windows"};
        QTest::newRow("Help") << "Help" << QStringList{"Check for updates…", "-", "About Ambrelith"};
    }

    void theItemsOfEachMenu()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QMenu* found = topMenu(bar.get(), menu);
        // Fallback for submenus: topMenu finds no bar menu called "Arrange", so the search goes
        // into Edit and takes the found entry's submenu.
        if (!found)
            found = find(topMenu(bar.get(), QStringLiteral("Edit")), menu)->menu();
        QVERIFY(found);
        QCOMPARE(menuTitles(found), items);
    }

    // Checks in both directions: every item's shortcuts equal what the catalog holds for its menu
    // and title, and every catalog shortcut lands on some item, so an entry for a misspelt title
    // cannot go unseen.
    void theShortcutsComeFromTheCatalog()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QList<QPair<QString, QAction*>> items;
        for (QAction* top : bar->actions())
            collect(top->menu(), shown(top->menu()->title()), items);
        for (const auto& [menu, action] : items)
            QCOMPARE(action->shortcuts(), ShortcutCatalog::shortcuts(menu, shown(action->text())));
        // Every shortcut of the catalog is on an item.
        for (const MenuShortcut& shortcut : ShortcutCatalog::menuShortcuts()) {
            bool present = false;
            for (const auto& [menu, action] : items)
                present = present || (menu == shortcut.menu && shown(action->text()) == shortcut.item);
            QVERIFY2(present, qPrintable(shortcut.item));
        }
        // Order matters: Ctrl+Plus comes first, so it is the one the menu shows.
        QCOMPARE(find(topMenu(bar.get(), QStringLiteral("View")), QStringLiteral("Zoom in"))->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
        // "Duplicate" exists in File and in Edit; only Edit's has Ctrl+D, showing that shortcuts
        // are looked up by menu and title together.
        QCOMPARE(find(topMenu(bar.get(), QStringLiteral("Edit")), QStringLiteral("Duplicate"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(find(topMenu(bar.get(), QStringLiteral("File")), QStringLiteral("Duplicate"))->shortcut().isEmpty());
    }

    // Each item's command and shortcuts, written out here rather than taken from the
    // catalog, so that a wrong catalog entry shows.
    void eachItemsCommandAndShortcut_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("keys");
        for (const ItemRow& row : everyItem()) {
            // One data row per table row, named "menu title", such as "Edit Group".
            QTest::addRow("%s %s", row.menu, row.title) << QString::fromUtf8(row.menu) << QString::fromUtf8(row.title)
                                                        << QByteArray(row.command) << QString::fromUtf8(row.keys);
        }
    }

    void eachItemsCommandAndShortcut()
    {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QByteArray, command);
        QFETCH(QString, keys);
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        // Searching inside the named top menu keeps File's and Edit's "Duplicate" apart; items of
        // "Arrange" are reached through find's recursion from Edit.
        QAction* item = find(topMenu(bar.get(), menu), title);
        QVERIFY(item);
        QCOMPARE(MainMenu::commandOf(item), command);
        // listToString joins with "; ", the separator the table uses, so "Ctrl++; Ctrl+=" is
        // compared as written.
        QCOMPARE(QKeySequence::listToString(item->shortcuts(), QKeySequence::PortableText), keys);
        // The menu shows the first one, with Linux names.
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), keys.section(QStringLiteral("; "), 0, 0));
    }

    // Every item the table above knows, and no other item with a shortcut.
    void noOtherItemHasAShortcut()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QList<QPair<QString, QAction*>> items;
        // Same walk as in theShortcutsComeFromTheCatalog: leaves only, each under its top-level
        // menu.
        for (QAction* top : bar->actions())
            collect(top->menu(), shown(top->menu()->title()), items);
        int known = 0;
        for (const auto& [menu, action] : items) {
            const bool listed = std::any_of(everyItem().begin(), everyItem().end(), [&](const ItemRow& row) {
                // An item is listed when a row has its top menu and title; "Undo" is not renamed
                // here because the bar has no document behind it.
                return menu == QString::fromUtf8(row.menu) && shown(action->text()) == QString::fromUtf8(row.title);
            });
            if (listed)
                ++known;
            else
                QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->text()));
        }
        // Each matched item adds one, so the total must equal the table's 55 rows; a row with no
        // item leaves it short.
        QCOMPARE(known, everyItem().size());
    }

    // Pressed in a drawing window, each shortcut sends its item's command along the chain:
    // no two items share a key, Ctrl+= zooms in like Ctrl++, and the bracket keys step the
    // view history, switch tabs or restack by their modifiers.
    void eachShortcutSendsItsCommand_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QByteArray>("command");
        for (const ItemRow& row : everyItem()) {
            // Skips rows whose keys string is empty, such as "Duplicate" in File.
            if (!*row.keys)
                continue;
            // A row may hold several sequences; each becomes its own data row with the same
            // command, so Ctrl+= and Ctrl++ are both sent and both must reach zoomIn.
            const QList<QKeySequence> sequences =
                QKeySequence::listFromString(QString::fromUtf8(row.keys), QKeySequence::PortableText);
            for (const QKeySequence& sequence : sequences) {
                QTest::addRow("%s", qPrintable(sequence.toString(QKeySequence::PortableText)))
                    << sequence << QByteArray(row.command);
            }
        }
    }

    void eachShortcutSendsItsCommand()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QByteArray, command);
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        // Parented to the window's central widget, so the recorder is destroyed with the window
        // when cleanup clears the documents.
        auto* recorder = new CommandRecorder(window->centralWidget());
        recorder->setFocusPolicy(Qt::StrongFocus);
        recorder->show();
        window->activateWindow();
        // Focus is only given once the window is active, and the next check makes sure the
        // recorder actually holds it.
        QVERIFY(QTest::qWaitForWindowActive(window));
        recorder->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), recorder);
        // Nothing else may carry the command out here.
        QCOMPARE(ResponderChain::target(command, window), recorder);

        // Sent to the window, not the recorder, so the key goes through the window's shortcuts
        // before reaching a command.
        QTest::keySequence(window, keys);
        // Exactly one command: a key that also belonged to another item, or reached nothing, gives
        // a different list.
        QCOMPARE(recorder->received, QByteArrayList{command});
    }

    // The New submenu holds one item per blank template, then a separator, then a "Portrait"
    // submenu with the same templates. With five templates it would have seven entries, the
    // separator at index 5.
    void theNewSubmenuListsTheTemplates()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QMenu* menu = find(topMenu(bar.get(), QStringLiteral("File")), QStringLiteral("New"))->menu();
        const QList<SheetSize>& templates = SheetSize::blankTemplates();
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), templates.size() + 2);
        QVERIFY(items[templates.size()]->isSeparator());
        QMenu* portrait = items.last()->menu();
        QVERIFY(portrait);
        QCOMPARE(shown(items.last()->text()), QStringLiteral("Portrait"));
        QCOMPARE(portrait->actions().size(), templates.size());
        for (int i = 0; i < templates.size(); ++i) {
            // Landscape items carry the template's index and portrait items the index plus 100,
            // e.g. 2 and 102 for the third template, so one command can tell both apart.
            QCOMPARE(items[i]->data().toInt(), i);
            QCOMPARE(portrait->actions()[i]->data().toInt(), i + 100);
            QCOMPARE(MainMenu::commandOf(items[i]), QByteArray("newDrawingFromMenu"));
        }
        // Landscape titles give width before height and portrait titles the reverse, as the two A1
        // titles show.
        QVERIFY(find(menu, QStringLiteral("A1 — 841 × 594 mm")));
        QVERIFY(find(portrait, QStringLiteral("A1 — 594 × 841 mm")));

        // Chosen, it makes the drawing.
        find(menu, QStringLiteral("A1 — 841 × 594 mm"))->trigger();
        ShellEnvironment::settle();
        // Exactly one document, since cleanup closed any left from earlier tests and this bar
        // belongs to no drawing.
        QCOMPARE(DocumentController::shared().documents().size(), 1);
        QCOMPARE(DocumentController::shared().documents().first()->displayName(), QStringLiteral("Untitled A1"));
    }

    void pasteEarlierSnipSaysWhenThereAreNone()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QMenu* snips = find(topMenu(bar.get(), QStringLiteral("Edit")), QStringLiteral("Paste earlier snip"))->menu();
        // Relies on the snip clipboard being empty; the tests that fill it clear it before they
        // end.
        QCOMPARE(menuTitles(snips), QStringList{"No snips captured yet"});
        // The placeholder is shown but cannot be chosen.
        QVERIFY(!snips->actions().first()->isEnabled());
    }

    // Each time it opens, the menu lists the remembered snips, newest first; a chosen one
    // goes along the chain with its snip.
    void pasteEarlierSnipListsTheRememberedSnips()
    {
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        QMenu* snips =
            find(topMenu(window->menuBar(), QStringLiteral("Edit")), QStringLiteral("Paste earlier snip"))->menu();
        SnipEntry older;
        older.label = QStringLiteral("Detail at door");
        older.preview = QImage(144, 96, QImage::Format_ARGB32_Premultiplied);
        older.preview.fill(Qt::white);
        SnipEntry newer;
        newer.label = QStringLiteral("Stair section");
        SnipClipboard::shared().remember(older);
        // Remembered oldest first; the menu must list them newest first.
        SnipClipboard::shared().remember(newer);
        show(snips);
        QCOMPARE(menuTitles(snips), (QStringList{"Stair section", "Detail at door"}));
        QCOMPARE(MainMenu::commandOf(snips->actions().first()), QByteArray("pasteSnipEntry"));
        QVERIFY(snips->actions().first()->shortcuts().isEmpty());
        // An entry's thumbnail is its item's icon; one without a thumbnail shows its label.
        QVERIFY(snips->actions().first()->icon().isNull());
        QVERIFY(!snips->actions().last()->icon().isNull());

        auto* recorder = new CommandRecorder(window->centralWidget());
        recorder->setFocusPolicy(Qt::StrongFocus);
        recorder->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        recorder->setFocus(Qt::OtherFocusReason);
        // Opened again after the recorder takes focus, so its items are validated against the
        // chain as it is now.
        show(snips);
        QVERIFY(snips->actions().last()->isEnabled());
        snips->actions().last()->trigger();
        // Triggering the last (oldest) item passes that item to pasteSnipEntry, which records
        // older's id.
        QCOMPARE(recorder->pastedSnips, QList<QUuid>{older.id});

        // Forgotten, the menu says so again.
        SnipClipboard::shared().clear();
        show(snips);
        QCOMPARE(menuTitles(snips), QStringList{"No snips captured yet"});
        QVERIFY(!snips->actions().first()->isEnabled());
    }

    void checkForUpdatesNamesThePackageManager()
    {
        // The updater must already be running in the test environment before its menu item is
        // checked.
        QVERIFY(m_env->delegate().updaterController()->isStarted());
        std::unique_ptr<QMessageBox> alert(UpdaterController::makeAlert(nullptr));
        QVERIFY(alert->text().contains(QStringLiteral("package manager")));
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QAction* updates = find(topMenu(bar.get(), QStringLiteral("Help")), QStringLiteral("Check for updates…"));
        // The item sends no command along the chain, yet stays enabled.
        QVERIFY(MainMenu::commandOf(updates).isEmpty());
        QVERIFY(updates->isEnabled());
    }

    // Open menus show what can be done: the document, the window, the delegate and the
    // focused drawing view carry their commands; nobody carries the rest yet.
    void itemsAreEnabledByWhoeverCarriesThem()
    {
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        QMenuBar* bar = window->menuBar();
        QMenu* edit = topMenu(bar, QStringLiteral("Edit"));
        QMenu* view = topMenu(bar, QStringLiteral("View"));
        QMenu* file = topMenu(bar, QStringLiteral("File"));
        show(edit);
        show(view);
        show(file);
        // A new drawing has nothing to undo and nothing selected, so both items stay disabled
        // while the menu is open.
        QVERIFY(!find(edit, QStringLiteral("Undo"))->isEnabled());
        QVERIFY(!find(edit, QStringLiteral("Delete"))->isEnabled());
        QVERIFY(find(view, QStringLiteral("Split view"))->isEnabled());
        QVERIFY(!find(view, QStringLiteral("Split view"))->isChecked());
        QVERIFY(find(view, QStringLiteral("Fit width"))->isEnabled());
        QVERIFY(find(file, QStringLiteral("Save"))->isEnabled());
        QVERIFY(find(file, QStringLiteral("Open…"))->isEnabled());
        QVERIFY(find(file, QStringLiteral("Close"))->isEnabled());

        // Who takes each command: saving goes to the document, closing to the window, new drawings
        // to the delegate, opening to the shared document controller, and fitWidth to the focused
        // drawing view.
        QCOMPARE(ResponderChain::target("saveDocument", window), document);
        QCOMPARE(ResponderChain::target("performClose", window), window);
        QCOMPARE(ResponderChain::target("newDrawingFromMenu", window), &m_env->delegate());
        QCOMPARE(ResponderChain::target("openDocument", window), &DocumentController::shared());
        QCOMPARE(ResponderChain::target("fitWidth", window), document->split()->focused()->pdfView());

        // Undo names the step once there is one.
        document->collection()->add(Markup{}, QStringLiteral("Add markup"));
        ShellEnvironment::settle();
        show(edit);
        QVERIFY(find(edit, QStringLiteral("Undo Add markup"))->isEnabled());

        // A command taken by its item goes along the chain.
        find(view, QStringLiteral("Split view"))->trigger();
        ShellEnvironment::settle();
        QVERIFY(document->split()->isSplit());
        show(view);
        QVERIFY(find(view, QStringLiteral("Split view"))->isChecked());
        // Splitting from "Split view" splits side by side, so of the two orientation items only
        // "Split left and right" is checked.
        QVERIFY(find(view, QStringLiteral("Split left and right"))->isChecked());
        QVERIFY(!find(view, QStringLiteral("Split top and bottom"))->isChecked());
        find(view, QStringLiteral("Split top and bottom"))->trigger();
        QCOMPARE(document->split()->orientation(), SplitOrientation::stacked);
        QVERIFY(document->split()->isSplit());

        // Closed again, every item is enabled so that its shortcut reaches the chain,
        // which checks before it acts.
        emit edit->aboutToHide();
        QVERIFY(find(edit, QStringLiteral("Delete"))->isEnabled());
        find(edit, QStringLiteral("Delete"))->trigger();
        // Delete on an empty selection leaves things as they were; the one document is still open.
        QCOMPARE(DocumentController::shared().documents().size(), 1);
    }

    // The menu bar from the keyboard, as on every Linux desktop: Alt and a menu's letter
    // open it from the drawing, and F10 opens the first menu.
    void eachMenuOpensFromTheKeyboard_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt F") << (Qt::ALT | Qt::Key_F) << "File";
        QTest::newRow("Alt E") << (Qt::ALT | Qt::Key_E) << "Edit";
        QTest::newRow("Alt V") << (Qt::ALT | Qt::Key_V) << "View";
        QTest::newRow("Alt W") << (Qt::ALT | Qt::Key_W) << "Window";
        QTest::newRow("Alt H") << (Qt::ALT | Qt::Key_H) << "Help";
        // F10 has no modifier and must open the first menu, File.
        QTest::newRow("F10") << QKeyCombination(Qt::Key_F10) << "File";
    }

    void eachMenuOpensFromTheKeyboard()
    {
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, menu);
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        DrawingView* sheet = document->split()->focused()->pdfView();
        sheet->setFocus(Qt::OtherFocusReason);
        // The drawing view holds the focus, so the keys start from the drawing and not from the
        // window.
        QCOMPARE(QApplication::focusWidget(), sheet);
        QMenu* expected = topMenu(window->menuBar(), menu);
        QVERIFY(expected);

        QTest::keyClick(sheet, keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY(expected->isVisible());
        // Exactly one menu may be open: the expected one.
        for (QAction* top : window->menuBar()->actions())
            QCOMPARE(top->menu()->isVisible(), top->menu() == expected);
        // Escape is sent to the open menu itself, which must then close.
        QTest::keyClick(expected, Qt::Key_Escape);
        QTRY_VERIFY(!expected->isVisible());
    }

    // An open menu's item is chosen by its letter, also when the menu has renamed it for
    // what it would do now ("Undo Add markup").
    void anItemsLetterChoosesIt_data()
    {
        QTest::addColumn<Qt::Key>("menuKey");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<Qt::Key>("itemKey");
        // Undo's item is renamed for its step, and its letter must still be U.
        QTest::newRow("Edit ▸ Undo") << Qt::Key_E << "Edit"
                                     << "Undo Add markup" << Qt::Key_U;
        QTest::newRow("View ▸ Zoom in") << Qt::Key_V << "View"
                                        << "Zoom in" << Qt::Key_I;
    }

    void anItemsLetterChoosesIt()
    {
        QFETCH(Qt::Key, menuKey);
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(Qt::Key, itemKey);
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A markup added as its own undo step: Undo from the menu must remove it, while Zoom in
        // must raise the scale above the value kept below.
        const Markup markup = rectangleMarkup(0, 100, 100);
        document->collection()->add(markup, QStringLiteral("Add markup"));
        document->collection()->undoManager()->closeGroup();
        DrawingView* sheet = document->split()->focused()->pdfView();
        sheet->setFocus(Qt::OtherFocusReason);
        const double zoom = sheet->scaleFactor();

        QMenu* opened = topMenu(window->menuBar(), menu);
        QTest::keyClick(sheet, menuKey, Qt::AltModifier);
        QTRY_VERIFY(opened->isVisible());
        QAction* chosen = find(opened, item);
        QVERIFY(chosen);
        QVERIFY(chosen->isEnabled());
        // The letter is read from the item's text as shown now, e.g. "&Undo Add markup" gives
        // Alt+U.
        QCOMPARE(QKeySequence::mnemonic(chosen->text()), QKeySequence(Qt::ALT | itemKey));
        QTest::keyClick(opened, itemKey);
        QTRY_VERIFY(!opened->isVisible());
        ShellEnvironment::settle();
        // Each row has its own effect: the markup gone after Undo, or a larger scale after Zoom
        // in.
        if (menu == QLatin1String("Edit"))
            QVERIFY(!document->collection()->markup(markup.id));
        else
            QVERIFY(sheet->scaleFactor() > zoom);
    }

    // Every menu's letters, read as the menus show them open: the bar's titles differ, so do
    // the items of each menu; every command has one, apart from the lists that grow (the
    // blank sheets, the remembered snips, the open windows); no shortcut of the catalog
    // takes F10 or an Alt letter from the menus.
    void theLettersOfEachMenuDiffer()
    {
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        document->collection()->add(rectangleMarkup(0, 100, 100), QStringLiteral("Add markup"));
        document->collection()->undoManager()->closeGroup();
        SnipEntry snip;
        snip.label = QStringLiteral("Detail at door");
        SnipClipboard::shared().remember(snip);
        const auto clearSnips = qScopeGuard([] { SnipClipboard::shared().clear(); });
        // The window's title without Qt's "[*]" modification marker, so the Window menu's entry
        // for this drawing can be recognised by its text.
        const QString windowTitle = window->windowTitle().remove(QStringLiteral("[*]"));

        // QKeySequence::mnemonic gives Alt plus the letter after the ampersand, or an empty
        // sequence when the title has none.
        const auto letterOf = [](const QString& title) { return QKeySequence::mnemonic(title); };
        QSet<QKeySequence> bar;
        for (QAction* top : window->menuBar()->actions()) {
            // Every bar title needs a letter, and no two may share one.
            QVERIFY2(!letterOf(top->text()).isEmpty(), qPrintable(top->text()));
            QVERIFY2(!bar.contains(letterOf(top->text())), qPrintable(top->text()));
            bar.insert(letterOf(top->text()));
        }
        for (const MenuShortcut& shortcut : ShortcutCatalog::menuShortcuts()) {
            for (const QKeySequence& keys : shortcut.keys) {
                // A catalog shortcut on F10 or on a bar letter such as Alt+E would take the key
                // before the menu bar could open.
                QVERIFY2(keys != QKeySequence(Qt::Key_F10), qPrintable(shortcut.item));
                QVERIFY2(!bar.contains(keys), qPrintable(shortcut.item));
            }
        }

        // A std::function rather than a plain lambda, so that it can call itself for submenus.
        std::function<void(QMenu*)> check = [&](QMenu* menu) {
            // Shown first so titles are rewritten and items enabled as the user would see them,
            // e.g. "Undo Add markup" after the step added above.
            show(menu);
            QHash<QKeySequence, QString> taken;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const QByteArray command = MainMenu::commandOf(action);
                // Items allowed without a letter: blank-sheet templates, remembered snips, a
                // disabled item with no command and no submenu (a placeholder), and the entry for
                // this window.
                const bool listed = command == "newDrawingFromMenu" || command == "pasteSnipEntry" ||
                                    (!action->isEnabled() && !action->menu() && command.isEmpty()) ||
                                    shown(action->text()) == windowTitle;
                const QKeySequence letter = letterOf(action->text());
                if (letter.isEmpty()) {
                    QVERIFY2(listed, qPrintable(menu->title() + QStringLiteral(" ▸ ") + action->text()));
                } else {
                    // Letters need only differ within one menu; the same letter in two menus is
                    // allowed.
                    QVERIFY2(!taken.contains(letter),
                             qPrintable(menu->title() + QStringLiteral(": ") + taken.value(letter) +
                                        QStringLiteral(" and ") + action->text()));
                    taken.insert(letter, action->text());
                }
                if (action->menu())
                    check(action->menu());
            }
            // Closed again before going on, so each menu is left in its closed state.
            emit menu->aboutToHide();
        };
        for (QAction* top : window->menuBar()->actions()) {
            check(top->menu());
            // Stops after the first menu with a fault, so one failure is not repeated by every
            // menu after it.
            if (QTest::currentTestFailed())
                return;
        }
        // The rewritten titles keep their letters.
        QCOMPARE(find(topMenu(window->menuBar(), QStringLiteral("Edit")), QStringLiteral("Undo Add markup"))->text(),
                 QStringLiteral("&Undo Add markup"));
        QCOMPARE(find(topMenu(window->menuBar(), QStringLiteral("View")), QStringLiteral("Enter full screen"))->text(),
                 QStringLiteral("Enter &full screen"));
    }

    void theWindowsMenuListsTheDrawingWindows()
    {
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        QMenu* menu = topMenu(window->menuBar(), QStringLiteral("Window"));
        show(menu);
        QStringList items = menuTitles(menu);
        // The menu ends with a separator and one entry per open drawing window; here only
        // "Plan.pdf".
        QCOMPARE(items.mid(items.size() - 2), (QStringList{"-", "Plan.pdf"}));
        // The entry for the window showing the menu is checked.
        QVERIFY(menu->actions().last()->isChecked());
        show(menu);
        // Opening the menu a second time rebuilds the window list instead of adding to it, so the
        // count stays the same.
        QCOMPARE(menuTitles(menu).size(), items.size());
        // With a single tab there is no next tab, so the item is disabled; the tab bar shows, so
        // its item is checked.
        QVERIFY(!find(menu, QStringLiteral("Show next tab"))->isEnabled());
        QVERIFY(find(menu, QStringLiteral("Show tab bar"))->isChecked());
    }
};

// Gives the file its own main function, which creates the application object and runs the test
// slots in order.
QTEST_MAIN(TestMainMenu)
#include "TestMainMenu.moc"
