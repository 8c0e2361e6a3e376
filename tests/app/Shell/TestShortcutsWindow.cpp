/*
 * Checks the keyboard shortcut listing against the program's menus and shortcut catalog.
 * KeyboardShortcuts builds Sections, each a title with Entries of key label and description.
 * ShortcutCatalog holds the menu commands with their key sequences, and MainMenu::build makes a
 * real menu bar. The tests pin the order and size of the sections and the Linux-style key labels.
 * They also check that catalog, listing and menu bar agree one to one with no key given twice, and
 * test the filter's matching rules. The last tests cover ShortcutsView and ShortcutsWindow: the
 * no-match text, scrolling to the last card, reuse of one window, and closing with Escape or the
 * Close button.
 */
#include "FilterEscape.h"
#include "Shell/KeyboardShortcuts.h"
#include "Shell/MainMenu.h"
#include "Shell/ShortcutCatalog.h"
#include "Shell/ShortcutsWindow.h"
#include "Widgets/FilterField.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>

using Section = KeyboardShortcuts::Section;
using Entry = KeyboardShortcuts::Entry;

class TestShortcutsWindow : public QObject
{
    Q_OBJECT

private:
    // Section titles in list order, for comparing whole orders at once.
    static QStringList titles(const QList<Section>& sections)
    {
        QStringList out;
        for (const Section& s : sections)
            out.append(s.title);
        return out;
    }

    // Returns a pointer into the list passed in, to the first section with that exact title, or
    // null if there is none. The pointer is only valid while that list lives.
    static const Section* find(const QList<Section>& sections, const QString& title)
    {
        for (const Section& s : sections) {
            if (s.title == title)
                return &s;
        }
        return nullptr;
    }

private slots:
    void sectionsInOrder()
    {
        const QList<Section> all = KeyboardShortcuts::sections();
        QCOMPARE(titles(all),
                 (QStringList{"Tools", "Getting around the sheet", "While drawing", "File", "Edit", "View", "Window"}));

        const Section tools = KeyboardShortcuts::tools();
        // Tools has 22 entries. The first 21 each have a one-letter key, so joining them below
        // fixes both the letters and their order. The last entry (index 21) is the range of the
        // number keys.
        QCOMPARE(tools.entries.size(), 22);
        QCOMPARE(tools.entries.first(), (Entry{"V", "Select"}));
        QCOMPARE(tools.entries.at(20), (Entry{"Q", "Count"}));
        QCOMPARE(tools.entries.last(), (Entry{"1 – 9", "Place the first nine tools of the active library set"}));
        QString letters;
        for (const Entry& e : tools.entries.mid(0, 21))
            letters += e.keys;
        QCOMPARE(letters, QStringLiteral("VTCPHYLARONGIDBSWMKEQ"));

        // The canvas section runs from the wheel entry to the sheet-paging entry, seven entries in
        // all.
        const Section canvas = KeyboardShortcuts::canvas();
        QCOMPARE(canvas.entries.first(), (Entry{"Wheel", "Zoom at the cursor"}));
        QCOMPARE(canvas.entries.last(), (Entry{"Page Up / Page Down", "Previous / next sheet"}));
        QCOMPARE(canvas.entries.size(), 7);
        QCOMPARE(KeyboardShortcuts::drawing().entries.size(), 8);
    }

    // Expected labels spell out Ctrl, Shift and Alt, joined with "+". A submenu item is listed
    // under its top-level menu with the submenu title and " ▸ " in front.
    void menuShortcutsWithLinuxNames_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("keys");
        QTest::newRow("preferences") << "Edit"
                                     << "Preferences…"
                                     << "Ctrl+,";
        QTest::newRow("quit") << "File"
                              << "Quit"
                              << "Ctrl+Q";
        QTest::newRow("recent drawings") << "File"
                                         << "Recent drawings…"
                                         << "Ctrl+Shift+R";
        QTest::newRow("save as") << "File"
                                 << "Save as…"
                                 << "Ctrl+Shift+S";
        QTest::newRow("redo") << "Edit"
                              << "Redo"
                              << "Ctrl+Shift+Z";
        QTest::newRow("create similar") << "Edit"
                                        << "Create similar"
                                        << "Ctrl+Alt+D";
        QTest::newRow("submenu") << "Edit"
                                 << "Arrange ▸ Bring to front"
                                 << "Ctrl+Alt+Shift+]";
        QTest::newRow("send backward") << "Edit"
                                       << "Arrange ▸ Send backward"
                                       << "Ctrl+Alt+[";
        QTest::newRow("zoom in") << "View"
                                 << "Zoom in"
                                 << "Ctrl++";
        QTest::newRow("split view") << "View"
                                    << "Split view"
                                    << "Ctrl+\\";
        QTest::newRow("previous view") << "View"
                                       << "Previous view"
                                       << "Ctrl+[";
        QTest::newRow("next tab") << "Window"
                                  << "Show next tab"
                                  << "Ctrl+Shift+]";
    }

    void menuShortcutsWithLinuxNames()
    {
        QFETCH(QString, menu);
        QFETCH(QString, what);
        QFETCH(QString, keys);
        const QList<Section> sections = KeyboardShortcuts::menuSections();
        const Section* section = find(sections, menu);
        QVERIFY(section);
        // contains() compares whole entries, so both the key label and the description must match.
        QVERIFY2(section->entries.contains(Entry{keys, what}), qPrintable(what));
    }

    // The listing and the catalog agree in count: one listed entry per catalog menu shortcut.
    void everyCatalogShortcutIsListedOnceAndDistinct()
    {
        const QList<Section> sections = KeyboardShortcuts::menuSections();
        qsizetype listed = 0;
        for (const Section& s : sections)
            listed += s.entries.size();
        QCOMPARE(listed, ShortcutCatalog::menuShortcuts().size());

        // The alternate key of "Zoom in" works but is not shown.
        QCOMPARE(ShortcutCatalog::shortcuts("View", "Zoom in").size(), 2);
        for (const Section& s : sections) {
            for (const Entry& e : s.entries)
                QVERIFY(e.keys != QStringLiteral("Ctrl+="));
        }
        // The catalog is looked up by menu and command together: "Duplicate" has keys under Edit
        // and none under File.
        QVERIFY(ShortcutCatalog::shortcuts("File", "Duplicate").isEmpty());
        QCOMPARE(ShortcutCatalog::shortcuts("Edit", "Duplicate"), QList<QKeySequence>{QKeySequence("Ctrl+D")});

        // One key, one command: a key given twice would fire whichever menu Qt met first.
        QSet<QKeySequence> seen;
        for (const MenuShortcut& shortcut : ShortcutCatalog::menuShortcuts()) {
            // Every catalog shortcut belongs to one of the known menu titles.
            QVERIFY(ShortcutCatalog::menuTitles().contains(shortcut.menu));
            // Every key sequence of every command is checked against all those seen before; the
            // failure names the repeated key.
            for (const QKeySequence& keys : shortcut.keys) {
                QVERIFY2(!seen.contains(keys), qPrintable(keys.toString()));
                seen.insert(keys);
            }
        }
    }

    void everyShortcutOfTheMainMenuIsListed()
    {
        // Walk the menu a drawing window carries: every visible item with a shortcut, disabled
        // ones included, must be listed under its top-level menu, a submenu's item with the
        // titles joined by " ▸ ", and nothing else may be listed.
        QWidget window;
        // The unique_ptr owns the menu bar. It is declared after the window, so the bar is
        // destroyed first.
        std::unique_ptr<QMenuBar> bar(MainMenu::build(nullptr, &window));
        // The window lists the titles without the ampersands of their mnemonics.
        const auto plain = [](const QString& title) { return QString(title).remove(u'&'); };
        const QList<Section> sections = KeyboardShortcuts::menuSections();
        qsizetype onMenu = 0;
        // A std::function lets the lambda call itself for submenus; it captures walk by reference.
        // For example, Edit's Arrange submenu adds the prefix "Arrange ▸ ", so its item is
        // expected as "Arrange ▸ Bring to front" under the Edit section.
        std::function<void(const QMenu*, const QString&, const QString&)> walk =
            [&](const QMenu* menu, const QString& section, const QString& prefix) {
                for (QAction* action : menu->actions()) {
                    // Separators and hidden items are skipped, but disabled items still count.
                    if (action->isSeparator() || !action->isVisible())
                        continue;
                    if (action->menu()) {
                        walk(action->menu(), section, prefix + plain(action->text()) + QStringLiteral(" ▸ "));
                        continue;
                    }
                    if (action->shortcut().isEmpty())
                        continue;
                    ++onMenu;
                    // action->shortcut() is only the primary key sequence, so alternates such as
                    // Ctrl+= for Zoom in are never expected in the listing.
                    const Entry expected{KeyboardShortcuts::keyLabel(action->shortcut()),
                                         prefix + plain(action->text())};
                    const Section* listed = find(sections, section);
                    QVERIFY2(listed && listed->entries.contains(expected), qPrintable(expected.what));
                }
            };
        QStringList tops;
        for (QAction* top : bar->actions()) {
            QVERIFY(top->menu());
            const qsizetype before = onMenu;
            walk(top->menu(), plain(top->menu()->title()), QString());
            // A QVERIFY failing inside the lambda only returns from the lambda, so the test stops
            // here before comparing further.
            if (QTest::currentTestFailed())
                return;
            // A menu without a shortcut (Help) has no section.
            if (onMenu > before)
                tops.append(plain(top->menu()->title()));
        }
        // The section titles must equal, in order, the top-level menus that carry at least one
        // shortcut.
        QCOMPARE(titles(sections), tops);
        qsizetype listed = 0;
        for (const Section& s : sections)
            listed += s.entries.size();
        // Equal totals together with the per-item checks above mean nothing is listed that is not
        // on the menu.
        QCOMPARE(listed, onMenu);
    }

    // An entries value of -1 skips the count check; empty and all-space queries keep every
    // section.
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("sectionTitles");
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << "" << QStringList{"Tools",         "Getting around the sheet",
                                                    "While drawing", "File",
                                                    "Edit",          "View",
                                                    "Window"}
                               << -1;
        QTest::newRow("spaces only") << "   " << QStringList{"Tools",         "Getting around the sheet",
                                                             "While drawing", "File",
                                                             "Edit",          "View",
                                                             "Window"}
                                     << -1;
        // Matching ignores case.
        QTest::newRow("zoom, any case") << "ZoOm" << QStringList{"Getting around the sheet", "View"} << 3;
        // "ctrl" matches key labels as well as descriptions; only the four menu sections keep any
        // entries, 36 in total.
        QTest::newRow("ctrl keeps only menu commands") << "ctrl" << QStringList{"File", "Edit", "View", "Window"} << 36;
        // The query is matched as one substring, not as separate words.
        QTest::newRow("one substring, not words") << "next sheet" << QStringList{"Getting around the sheet"} << 2;
        QTest::newRow("trimmed") << "\t pan \t" << QStringList{"Getting around the sheet"} << 3;
        // "around" appears only in a section title, and titles are not searched, so nothing is
        // left.
        QTest::newRow("section titles are not searched") << "around" << QStringList{} << 0;
        // The " ▸ " in submenu descriptions can be searched, which keeps only Edit's four Arrange
        // items.
        QTest::newRow("submenu path") << "arrange ▸" << QStringList{"Edit"} << 4;
        QTest::newRow("nothing") << "no such key" << QStringList{} << 0;
    }

    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, sectionTitles);
        QFETCH(int, entries);
        // Sections with no matching entry are dropped from the result altogether.
        const QList<Section> shown = KeyboardShortcuts::filtered(KeyboardShortcuts::sections(), query);
        QCOMPARE(titles(shown), sectionTitles);
        if (entries >= 0) {
            int count = 0;
            for (const Section& s : shown)
                count += int(s.entries.size());
            QCOMPARE(count, entries);
        }
    }

    void viewShowsTheNoMatchTextAsTyped()
    {
        ShortcutsView view(KeyboardShortcuts::sections());
        // With no query, nothing is unmatched, so the no-match text is empty.
        QCOMPARE(view.noMatchText(), QString());
        QCOMPARE(view.shownSections().size(), 7);
        view.setQuery(QStringLiteral("  no such key "));
        QVERIFY(view.shownSections().isEmpty());
        // Matching trims the query, but the no-match text quotes it exactly as typed, spaces
        // included.
        QCOMPARE(view.noMatchText(), QStringLiteral("No shortcut matches “  no such key ”."));
        // Escape in the filter field clears the query, and all seven sections come back.
        QTest::keyClick(view.filterField()->lineEdit(), Qt::Key_Escape);
        QCOMPARE(view.query(), QString());
        QCOMPARE(view.shownSections().size(), 7);
    }

    // Each width is meant to give the number of card columns its row is named after.
    void everyCardCanBeScrolledIntoView_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("one column") << 400;
        QTest::newRow("two columns") << 760;
        QTest::newRow("three columns") << 1100;
    }

    void everyCardCanBeScrolledIntoView()
    {
        QFETCH(int, width);
        ShortcutsView view(KeyboardShortcuts::sections());
        view.resize(width, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* area = view.findChild<QScrollArea*>();
        QVERIFY(area);
        // QTRY_VERIFY waits until layout gives the scroll bar a range; before that its maximum can
        // still be 0.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // Scrolled to the end, the lowest card lies inside the viewport.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QWidget* grid = area->widget();
        int lowest = 0;
        // The grid's direct children are the cards; the lowest bottom edge among them is the end
        // of the content.
        for (QWidget* card : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            lowest = std::max(lowest, card->geometry().bottom());
        QVERIFY(lowest > 0);
        QVERIFY(lowest < grid->height());
        // After scrolling to the maximum, the lowest card's bottom, mapped into viewport
        // coordinates, must lie above the viewport's bottom edge.
        const QPoint end = grid->mapTo(area->viewport(), QPoint(0, lowest));
        QVERIFY2(end.y() < area->viewport()->height(), qPrintable(QString::number(end.y())));
    }

    void windowIsMadeOnce()
    {
        ShortcutsWindow window;
        window.show();
        QWidget* first = window.window();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Keyboard shortcuts"));
        // A freshly made window opens at 760 by 640.
        QCOMPARE(first->size(), QSize(760, 640));
        window.view()->setQuery(QStringLiteral("save"));
        first->close();
        window.show();
        // Closing only hides the window: showing it again gives the same top-level widget with the
        // query kept.
        QCOMPARE(window.window(), first);
        QCOMPARE(window.view()->query(), QStringLiteral("save"));
        first->close();
    }

    // Escape clears the filter, then closes the window; so does its Close button.
    void escapeOrCloseClosesTheWindow()
    {
        ShortcutsWindow window;
        window.show();
        QWidget* shown = window.window();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The lambda lets the shared helper read the view's current query back after each key
        // press.
        escapeClearsTheFilterThenCloses(shown, window.view()->filterField()->lineEdit(), QStringLiteral("zoom"),
                                        [&] { return window.view()->query(); });
        // Failures inside the helper return only from the helper, so the test stops here.
        if (QTest::currentTestFailed())
            return;

        window.show();
        QVERIFY(shown->isVisible());
        // Shown again, the same widget is found, and its Close button is looked up by object name.
        auto* close = shown->findChild<QPushButton*>(QStringLiteral("close"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!shown->isVisible());
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestShortcutsWindow)
#include "TestShortcutsWindow.moc"
