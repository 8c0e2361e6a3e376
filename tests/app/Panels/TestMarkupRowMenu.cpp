/*
 * Checks the context menu that opens when a user right-clicks a row of the markups list panel.
 * MenuFixture builds a three-sheet drawing of named markups, shows a MarkupsListPanel on a
 * CanvasPane's canvas, and offers helpers. They select markups by name, open the menu on a row,
 * flatten menu titles into one string, find an entry, and snapshot each markup's id and page. The
 * tests check which entries appear for a given selection and clicked row, and that every entry is
 * a single undo step that undo fully reverses, draw order included. They also check that Go to
 * markup sets the anchor, the current page and the selection.
 */
#include "Panels/MarkupsListModel.h"
#include "Panels/MarkupsListPanel.h"
#include "Panels/MarkupsListView.h"

#include "CanvasPane.h"
#include "Persistence/UndoManager.h"
#include "Widgets/CellContextMenu.h"

#include <QMenu>
#include <QtTest>

namespace {

// Sheet 1: A, B, C, a pinned P, then D in front of them all. Sheet 2: E and a group of
// G1 and a pinned G2.
struct MenuFixture
{
    // Members are initialised in declaration order. undo must therefore come before collection,
    // whose initialiser takes its address.
    UndoManager undo;
    std::shared_ptr<MarkupCollection> collection = CanvasPane::drawing(3, &undo);
    // The pane is created in the constructor, only after every markup has been added.
    std::unique_ptr<CanvasPane> pane;
    MarkupsListPanel panel;
    // Maps each letter to the markup as added. It keeps the same id as the stored copy, so tests
    // can look up rows and selections by name.
    QHash<QString, Markup> named;

    MenuFixture()
    {
        const QUuid group = QUuid::createUuid();
        const QList<QPair<QString, Markup>> all{
            {"A", CanvasPane::rectangle(0, 10, 10)},   {"B", CanvasPane::rectangle(0, 20, 20)},
            {"C", CanvasPane::rectangle(0, 30, 30)},   {"P", CanvasPane::rectangle(0, 200, 200)},
            {"D", CanvasPane::rectangle(0, 40, 40)},   {"E", CanvasPane::rectangle(1, 10, 10)},
            {"G1", CanvasPane::rectangle(1, 100, 10)}, {"G2", CanvasPane::rectangle(1, 200, 10)}};
        // The loop binds by value, so pinned and groupID are set on a copy before that copy is
        // both recorded in named and added.
        for (auto [name, markup] : all) {
            if (name == "P" || name == "G2")
                markup.pinned = true;
            if (name.startsWith('G'))
                markup.groupID = group;
            named.insert(name, markup);
            collection->add(markup, QStringLiteral("Add"));
        }
        pane = std::make_unique<CanvasPane>(collection);
        panel.resize(260, 600);
        panel.setCanvas(pane->canvas.get());
        panel.show();
        // The right-click needs real row geometry, so the fixture fails if the panel never becomes
        // visible.
        if (!QTest::qWaitForWindowExposed(&panel))
            QTest::qFail("the panel was not shown", __FILE__, __LINE__);
        // The rows must exist before a test looks up a model index.
        panel.refreshNow();
    }

    void select(const QStringList& names)
    {
        QSet<QUuid> ids;
        for (const QString& name : names)
            ids.insert(named[name].id);
        pane->canvas->select(ids);
        // Refreshing makes the list model reflect the new selection before a menu is opened on it.
        panel.refreshNow();
    }

    // Right-clicks the markup's row, as a user does; the menu that opens.
    QMenu* openMenuOn(const QString& name)
    {
        MarkupsListView* view = panel.listView();
        const QModelIndex index = panel.listModel()->indexOf(named[name].id);
        // Scrolling keeps the row's visualRect inside the viewport, so the click lands on it.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        // QTest::mouseClick does not generate a QContextMenuEvent, so the click is followed by an
        // explicit context menu event at the same point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        // This may be null when no menu opened, and callers check for that.
        return panel.contextMenu()->openMenu();
    }

    // Flattens a menu into one string: separators become "-" and entries are joined with " | ".
    // Only the Arrange submenu is expanded, in brackets, for example "Arrange[Send backward | Send
    // to back]". Other submenus show only their own title.
    static QString titles(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                texts << "-";
            else if (action->menu() && action->text() == "Arrange")
                texts << "Arrange[" + titles(action->menu()) + "]";
            else
                texts << action->text();
        }
        return texts.join(" | ");
    }

    // Matches exact text on one menu level only and returns null if nothing matches.
    static QAction* find(const QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // The pairs follow the order of collection->all(). Comparing them before and after undo
    // catches any added, removed or moved markup, but not a change in draw order.
    QList<QPair<QUuid, qint64>> state() const
    {
        QList<QPair<QUuid, qint64>> all;
        for (const Markup& markup : collection->all())
            all << qMakePair(markup.id, markup.pageIndex);
        return all;
    }
};

} // namespace

class TestMarkupRowMenu : public QObject
{
    Q_OBJECT

private slots:
    // In the first row, D is clicked outside the selection, so the entries act on D alone, and
    // because it is front-most Arrange offers only backward steps. Pinned P loses Rename, Move,
    // Arrange and Delete. A selection spanning two sheets has no Arrange. G1 acts for its whole
    // group, so G2's pin removes Move and Delete.
    void theMenuOffersWhatApplies_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("menu");
        QTest::newRow("front-most, outside a selection of three")
            << QStringList{"A", "B", "C"} << "D"
            << "Go to markup | Rename… | - | Duplicate markup | Move markup to sheet | Copy markup to sheet | - | "
               "Arrange[Send backward | Send to back] | - | Delete markup";
        QTest::newRow("one of three selected") << QStringList{"A", "B", "C"} << "B"
                                               << "Go to markup | Rename… | - | Duplicate 3 markups | Move 3 markups "
                                                  "to sheet | Copy 3 markups to sheet | - | "
                                                  "Arrange[Bring to front | Bring forward] | - | Delete 3 markups";
        QTest::newRow("pinned alone") << QStringList{} << "P"
                                      << "Go to markup | - | Duplicate markup | Copy markup to sheet";
        QTest::newRow("two sheets, no Arrange") << QStringList{"A", "E"} << "A"
                                                << "Go to markup | Rename… | - | Duplicate 2 markups | Move 2 markups "
                                                   "to sheet | Copy 2 markups to sheet | - | "
                                                   "Delete 2 markups";
        // The entries act on the whole group, whose other member is pinned.
        QTest::newRow("unselected member of a group with a pinned member")
            << QStringList{} << "G1"
            << "Go to markup | Rename… | - | Duplicate markup | Copy markup to sheet";
    }

    void theMenuOffersWhatApplies()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, clicked);
        QFETCH(QString, menu);
        MenuFixture fixture;
        fixture.select(selected);
        QMenu* shown = fixture.openMenuOn(clicked);
        QVERIFY(shown);
        QCOMPARE(MenuFixture::titles(shown), menu);
        // Every sheet, the current one too.
        for (const QAction* action : shown->actions())
            if (action->text().startsWith("Copy"))
                QCOMPARE(MenuFixture::titles(action->menu()), QStringLiteral("Sheet 1 | Sheet 2 | Sheet 3"));
        shown->close();
    }

    // path lists the titles to follow down the menu levels. step is the expected undo name, which
    // can differ from the entry's text, for example "Bring to front (2 markups)".
    void eachEntryIsOneStep_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("step");
        QTest::newRow("duplicate") << QStringList{"A", "B", "C"} << "A" << QStringList{"Duplicate 3 markups"}
                                   << "Duplicate markups";
        QTest::newRow("move") << QStringList{"A", "B"} << "D" << QStringList{"Move markup to sheet", "Sheet 3"}
                              << "Move markup to sheet";
        QTest::newRow("copy") << QStringList{"A", "B", "C"} << "C" << QStringList{"Copy 3 markups to sheet", "Sheet 2"}
                              << "Copy markups to sheet";
        QTest::newRow("arrange") << QStringList{"A", "B"} << "B" << QStringList{"Arrange", "Bring to front"}
                                 << "Bring to front (2 markups)";
        QTest::newRow("delete") << QStringList{"A"} << "D" << QStringList{"Delete markup"} << "Delete markup";
    }

    void eachEntryIsOneStep()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, clicked);
        QFETCH(QStringList, path);
        QFETCH(QString, step);
        MenuFixture fixture;
        fixture.select(selected);
        const auto before = fixture.state();
        // Arrange changes draw order without changing pages, so sheet 1's order is captured
        // separately from state().
        const auto orderBefore = fixture.collection->markupsInDrawOrder(0);
        QMenu* menu = fixture.openMenuOn(clicked);
        QVERIFY(menu);
        QAction* action = nullptr;
        const QMenu* level = menu;
        // Each title is searched for in the submenu of the previous match. The last match is the
        // entry that gets triggered.
        for (const QString& title : path) {
            action = MenuFixture::find(level, title);
            QVERIFY2(action, qPrintable(title));
            level = action->menu();
        }
        action->trigger();
        menu->close();
        QCOMPARE(fixture.undo.undoActionName(), step);
        // One undo must restore everything, which shows the entry was recorded as a single step.
        QVERIFY(fixture.undo.undo());
        QCOMPARE(fixture.state(), before);
        QCOMPARE(fixture.collection->markupsInDrawOrder(0).size(), orderBefore.size());
        // Draw order is compared id by id, because the counts alone would miss a reordering.
        for (int i = 0; i < orderBefore.size(); ++i)
            QCOMPARE(fixture.collection->markupsInDrawOrder(0)[i].id, orderBefore[i].id);
    }

    void goToMarkupMakesTheAnchor()
    {
        MenuFixture fixture;
        // Nothing is selected beforehand. E is on the second sheet, so the jump must change the
        // current page to index 1.
        QMenu* menu = fixture.openMenuOn("E");
        QVERIFY(menu);
        MenuFixture::find(menu, "Go to markup")->trigger();
        menu->close();
        QCOMPARE(fixture.panel.anchorID(), std::optional<QUuid>(fixture.named["E"].id));
        QCOMPARE(fixture.pane->canvas->currentPageIndex(), std::optional<int>(1));
        QCOMPARE(fixture.pane->canvas->selectedIDs(), QSet<QUuid>{fixture.named["E"].id});
    }
};

QTEST_MAIN(TestMarkupRowMenu)
#include "TestMarkupRowMenu.moc"
