// The main menu: its menus and items in order, the shortcuts from the catalog, the New
// submenu, and commands finding who carries them out along the responder chain.
#include "ShellTestSupport.h"

#include "CanvasController.h"
#include "DrawingView.h"
#include "MainMenu.h"
#include "ResponderChain.h"
#include "ShortcutCatalog.h"
#include "SplitController.h"
#include "UpdaterController.h"

#include "Measurement/SheetSize.h"
#include "Persistence/MarkupCollection.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Looks only at the bar's own top-level actions, not inside submenus, and matches the menu title
// exactly. It returns null when nothing matches, so callers that dereference the result expect the
// menu to exist.
QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions()) {
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    }
    return nullptr;
}

// Flattens one level of a menu into strings that compare directly with the expected lists. A
// separator becomes "-", and an item that opens a submenu gets " ▸" appended, so "New" reads "New
// ▸". The submenu's own items are not included.
QStringList titles(const QMenu* menu)
{
    QStringList list;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            list.append(QStringLiteral("-"));
        else if (action->menu())
            list.append(action->text() + QStringLiteral(" ▸"));
        else
            list.append(action->text());
    }
    return list;
}

// Depth-first search by exact text. Each item's own text is compared before its submenu is
// entered, and the first match in that order wins. Starting the search from a different top menu
// is how File's "Duplicate" and Edit's "Duplicate" are told apart.
QAction* find(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title)
            return action;
        // Recursion is how items nested deeper, such as the Arrange submenu inside Edit, are
        // reached from a single top menu.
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
    // Items in submenus are recorded under the top-level title passed down, not under their own
    // submenu's title. The catalog lookups in the shortcut test use that top title. Items that
    // only open a submenu, and separators, are not recorded.
    for (QAction* action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), top, items);
        else if (!action->isSeparator())
            items.append({top, action});
    }
}

} // namespace

// One shell environment serves every test function. It is created in initTestCase and dropped in
// cleanupTestCase, and ShellEnvironment::clear runs after each function.
class TestMainMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;

    // Asks the shared document controller to open a drawing written by the environment. It returns
    // the document given to the completion callback, or null if the callback has not run when
    // settle returns. The error argument is ignored.
    AmbrelithDocument* openDrawing()
    {
        AmbrelithDocument* opened = nullptr;
        DocumentController::shared().openDocumentAt(
            m_env->writeDrawing(QStringLiteral("Plan.pdf"), 3), true,
            [&opened](AmbrelithDocument* document, const std::optional<DocumentError>&) { opened = document; });
        // Settled before opened is read, so that a completion delivered through the event loop has
        // already set it.
        ShellEnvironment::settle();
        return opened;
    }

    // Opens a menu as the user does, so that its items are validated.
    static void show(QMenu* menu) { emit menu->aboutToShow(); }

private slots:
    void initTestCase() { m_env = std::make_unique<ShellEnvironment>(); }
    void cleanupTestCase() { m_env.reset(); }
    void cleanup() { ShellEnvironment::clear(); }

    // Builds a fresh bar parented to a throwaway window and expects its top-level titles to equal
    // the catalog's list, in the same order. Every top action is taken to carry a menu.
    void theMenusInOrder()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QStringList menus;
        for (QAction* action : bar->actions())
            menus.append(action->menu()->title());
        QCOMPARE(menus, ShortcutCatalog::menuTitles());
    }

    // Each row pairs a menu title with its expected flattened titles, as titles() produces them.
    // "Arrange" is not on the bar; the test function finds it inside Edit.
    void theItemsOfEachMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Ambrelith")
            << "Ambrelith"
            << QStringList{"About Ambrelith", "Check for updates…", "-",        "Settings…", "-",
                           "Hide Ambrelith",  "Hide others",        "Show all", "-",         "Quit Ambrelith"};
        // Texts must match character for character, including the single ellipsis character and
        // the " ▸" suffix that marks submenus.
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
                                             "Export tool set…"};
        QTest::newRow("Edit")
            << "Edit"
            << QStringList{
                   "Undo",      "Redo",           "-",          "Cut",       "Copy",  "Paste",   "Paste earlier snip ▸",
                   "Duplicate", "Create similar", "Select all", "-",         "Group", "Ungroup", "Copy as instance",
                   "-",         "Find…",          "-",          "Arrange ▸", "-",     "Delete"};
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
                                               "Zoom",
                                               "-",
                                               "Show tab bar",
                                               "Show all tabs",
                                               "Show next tab",
                                               "Show previous tab",
                                               "Move tab to new window",
                                               "Merge all windows",
                                               "-",
                                               "Bring all to front"};
    }

    void theItemsOfEachMenu()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QMenu* found = topMenu(bar.get(), menu);
        // Arrange lives inside Edit rather than on the bar, so a title missing from the bar falls
        // back to a search that starts at Edit, and that item's submenu is taken.
        if (!found)
            found = find(topMenu(bar.get(), QStringLiteral("Edit")), menu)->menu();
        QVERIFY(found);
        QCOMPARE(titles(found), items);
    }

    // Checks both directions. Every titled item must carry exactly the catalog's shortcuts for its
    // top menu and text, and every catalog entry must sit on some item. The last three checks pin
    // concrete cases.
    void theShortcutsComeFromTheCatalog()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QList<QPair<QString, QAction*>> items;
        for (QAction* top : bar->actions())
            collect(top->menu(), top->menu()->title(), items);
        // The lookup is keyed by top menu and text, so the two "Duplicate" items are checked
        // against different catalog entries.
        for (const auto& [menu, action] : items)
            QCOMPARE(action->shortcuts(), ShortcutCatalog::shortcuts(menu, action->text()));
        // Every shortcut of the catalog is on an item.
        for (const MenuShortcut& shortcut : ShortcutCatalog::menuShortcuts()) {
            // present accumulates with ||, so the loop needs no break. The failure message names
            // the catalog item that no menu item carries.
            bool present = false;
            for (const auto& [menu, action] : items)
                present = present || (menu == shortcut.menu && action->text() == shortcut.item);
            QVERIFY2(present, qPrintable(shortcut.item));
        }
        // shortcuts() is compared as an ordered list, so Zoom in must carry Ctrl+Plus first and
        // Ctrl+Equal second.
        QCOMPARE(find(topMenu(bar.get(), QStringLiteral("View")), QStringLiteral("Zoom in"))->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
        QCOMPARE(find(topMenu(bar.get(), QStringLiteral("Edit")), QStringLiteral("Duplicate"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_D));
        // The search starts at File, so it reaches File's Duplicate, which has no shortcut, while
        // Edit's has Ctrl+D.
        QVERIFY(find(topMenu(bar.get(), QStringLiteral("File")), QStringLiteral("Duplicate"))->shortcut().isEmpty());
    }

    // The New submenu holds one item per blank template, then a separator, then a final Portrait
    // submenu with the same templates. Each item's data is the template index, offset by 100 under
    // Portrait: the third template is 2 in the main list and 102 in Portrait.
    void theNewSubmenuListsTheTemplates()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QMenu* menu = find(topMenu(bar.get(), QStringLiteral("File")), QStringLiteral("New"))->menu();
        const QList<SheetSize>& templates = SheetSize::blankTemplates();
        const QList<QAction*> items = menu->actions();
        // templates.size() + 2 counts the separator and the Portrait item after the landscape
        // items.
        QCOMPARE(items.size(), templates.size() + 2);
        QVERIFY(items[templates.size()]->isSeparator());
        QMenu* portrait = items.last()->menu();
        QVERIFY(portrait);
        QCOMPARE(items.last()->text(), QStringLiteral("Portrait"));
        QCOMPARE(portrait->actions().size(), templates.size());
        for (int i = 0; i < templates.size(); ++i) {
            QCOMPARE(items[i]->data().toInt(), i);
            QCOMPARE(portrait->actions()[i]->data().toInt(), i + 100);
            // Every template item names the same command, newDrawingFromMenu, which the chain test
            // below resolves to the environment's delegate. The template is told apart only by the
            // item's data.
            QCOMPARE(MainMenu::commandOf(items[i]), QByteArray("newDrawingFromMenu"));
        }
        // Titles give width × height, so the main list's A1 reads 841 × 594 and Portrait swaps the
        // two numbers.
        QVERIFY(find(menu, QStringLiteral("A1 — 841 × 594 mm")));
        QVERIFY(find(portrait, QStringLiteral("A1 — 594 × 841 mm")));

        // Chosen, it makes the drawing.
        find(menu, QStringLiteral("A1 — 841 × 594 mm"))->trigger();
        ShellEnvironment::settle();
        // Triggering the A1 item leaves exactly one open document, named after the template.
        QCOMPARE(DocumentController::shared().documents().size(), 1);
        QCOMPARE(DocumentController::shared().documents().first()->displayName(), QStringLiteral("Untitled A1"));
    }

    // With nothing captured, the submenu is not empty: it holds one disabled placeholder item.
    void pasteEarlierSnipSaysWhenThereAreNone()
    {
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QMenu* snips = find(topMenu(bar.get(), QStringLiteral("Edit")), QStringLiteral("Paste earlier snip"))->menu();
        QCOMPARE(titles(snips), QStringList{"No snips captured yet"});
        QVERIFY(!snips->actions().first()->isEnabled());
    }

    // The updater controller has started, and its alert text mentions a package manager. The menu
    // item has no chain command, as commandOf returns empty for it, yet it stays enabled.
    void checkForUpdatesNamesThePackageManager()
    {
        QVERIFY(m_env->delegate().updaterController()->isStarted());
        // makeAlert is given no parent; the unique_ptr deletes the message box when the function
        // ends.
        std::unique_ptr<QMessageBox> alert(UpdaterController::makeAlert(nullptr));
        QVERIFY(alert->text().contains(QStringLiteral("package manager")));
        QWidget window;
        std::unique_ptr<QMenuBar> bar(MainMenu::build(m_env->delegate().updaterController(), &window));
        QAction* updates = find(topMenu(bar.get(), QStringLiteral("Ambrelith")), QStringLiteral("Check for updates…"));
        QVERIFY(MainMenu::commandOf(updates).isEmpty());
        QVERIFY(updates->isEnabled());
    }

    // Open menus show what can be done: the document, the window, the delegate and the
    // focused drawing view carry their commands; nobody carries the rest yet.
    void itemsAreEnabledByWhoeverCarriesThem()
    {
        // Unlike the tests above, this uses the menu bar of a real drawing window, so the enabled
        // and checked states reflect an open document and its focused view.
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        QMenuBar* bar = window->menuBar();
        QMenu* edit = topMenu(bar, QStringLiteral("Edit"));
        QMenu* view = topMenu(bar, QStringLiteral("View"));
        QMenu* file = topMenu(bar, QStringLiteral("File"));
        // Emitting aboutToShow runs the validation that sets each item's enabled and checked
        // state, as opening the menu would.
        show(edit);
        show(view);
        show(file);
        // With no undo step yet, Undo is disabled. Delete is also disabled while the menu is
        // shown, in contrast with its state after aboutToHide below.
        QVERIFY(!find(edit, QStringLiteral("Undo"))->isEnabled());
        QVERIFY(!find(edit, QStringLiteral("Delete"))->isEnabled());
        QVERIFY(find(view, QStringLiteral("Split view"))->isEnabled());
        QVERIFY(!find(view, QStringLiteral("Split view"))->isChecked());
        QVERIFY(find(view, QStringLiteral("Fit width"))->isEnabled());
        QVERIFY(find(file, QStringLiteral("Save"))->isEnabled());
        QVERIFY(find(file, QStringLiteral("Open…"))->isEnabled());
        QVERIFY(find(file, QStringLiteral("Close"))->isEnabled());

        // Starting from the window, each command resolves to a different level of the chain: the
        // document, the window itself, the environment's delegate, the shared document controller,
        // and the PDF view of the split's focused pane.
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
        QVERIFY(find(view, QStringLiteral("Split left and right"))->isChecked());
        QVERIFY(!find(view, QStringLiteral("Split top and bottom"))->isChecked());
        // Choosing the other orientation while already split keeps the split and only switches the
        // orientation to stacked.
        find(view, QStringLiteral("Split top and bottom"))->trigger();
        QCOMPARE(document->split()->orientation(), SplitOrientation::stacked);
        QVERIFY(document->split()->isSplit());

        // Closed again, every item is enabled so that its shortcut reaches the chain,
        // which checks before it acts.
        emit edit->aboutToHide();
        QVERIFY(find(edit, QStringLiteral("Delete"))->isEnabled());
        find(edit, QStringLiteral("Delete"))->trigger();
        QCOMPARE(DocumentController::shared().documents().size(), 1);
    }

    void theWindowsMenuListsTheDrawingWindows()
    {
        // The Window menu ends with a separator and one item per drawing window, titled by its
        // file name and checked for this window. Showing it a second time must not append the list
        // again, so the number of titles stays the same.
        AmbrelithDocument* document = openDrawing();
        DrawingWindow* window = DrawingWindow::windowOf(document);
        QMenu* menu = topMenu(window->menuBar(), QStringLiteral("Window"));
        show(menu);
        QStringList items = titles(menu);
        QCOMPARE(items.mid(items.size() - 2), (QStringList{"-", "Plan.pdf"}));
        QVERIFY(menu->actions().last()->isChecked());
        show(menu);
        QCOMPARE(titles(menu).size(), items.size());
        // Show next tab is disabled here, while Show tab bar is checked.
        QVERIFY(!find(menu, QStringLiteral("Show next tab"))->isEnabled());
        QVERIFY(find(menu, QStringLiteral("Show tab bar"))->isChecked());
    }
};

QTEST_MAIN(TestMainMenu)
#include "TestMainMenu.moc"
