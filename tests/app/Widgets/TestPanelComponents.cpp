/*
 * Tests three panel widgets. PanelViewToggle keeps exactly one of its list and thumbnail buttons
 * checked and emits chosen on every click. PanelActionButton runs its action only while enabled
 * and gives its help text as the accessible name. CellContextMenu is a layer over an item view: it
 * lets plain and double clicks reach the view, sends Shift and Ctrl clicks to the owner's callback
 * instead, and builds a menu from the items provider on a context-menu request. LayeredList sets
 * up a shown three-row list with that layer and records what the layer hands to its callbacks.
 */
#include "Widgets/CellContextMenu.h"
#include "Widgets/PanelActionButton.h"
#include "Widgets/PanelViewToggle.h"

#include <QAccessible>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

namespace {

// A list of three cells with the layer over it, shown so that clicks land.
struct LayeredList
{
    // model is declared before view, so the view is destroyed first, together with the layer
    // parented to it.
    QStringListModel model{QStringList{"Alpha", "Beta", "Gamma"}};
    QListView view;
    CellContextMenu* layer;
    // Each modified click the layer reports, as its row and modifiers, in arrival order.
    QList<QPair<int, Qt::KeyboardModifiers>> modifiedClicks;
    // The number of provider calls, which tells whether a menu was built.
    int menusAsked = 0;

    LayeredList()
    {
        view.setModel(&model);
        view.resize(200, 120);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        layer = new CellContextMenu(&view);
        // The provider reads the cell's text each time it is called, so a renamed cell shows its
        // new name in the next menu.
        layer->setItemsProvider([this](const QModelIndex& cell) {
            ++menusAsked;
            PullDownMenu::Item item;
            item.title = QStringLiteral("About ") + cell.data().toString();
            return QList<PullDownMenu::Item>{item};
        });
        layer->setOnModifiedClick([this](const QModelIndex& cell, Qt::KeyboardModifiers modifiers) {
            modifiedClicks.append({cell.row(), modifiers});
        });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // The centre of a row in viewport coordinates, which is where mouse events must be sent.
    QPoint centre(int row) const { return view.visualRect(model.index(row)).center(); }
};

} // namespace

class TestPanelComponents : public QObject
{
    Q_OBJECT

private slots:
    void theToggleShowsOneChoiceAndReportsClicks_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("clickGrid");
        QTest::newRow("list, thumbnails clicked") << false << true;
        QTest::newRow("thumbnails, list clicked") << true << false;
        // Clicking the button that is already checked still emits chosen once, and the choice
        // stays as it was.
        QTest::newRow("list, list clicked again") << false << false;
        QTest::newRow("thumbnails, thumbnails clicked again") << true << true;
    }

    void theToggleShowsOneChoiceAndReportsClicks()
    {
        QFETCH(bool, start);
        QFETCH(bool, clickGrid);
        PanelViewToggle toggle;
        toggle.setGrid(start);
        QCOMPARE(toggle.gridButton()->isChecked(), start);
        QCOMPARE(toggle.listButton()->isChecked(), !start);
        QSignalSpy chosen(&toggle, &PanelViewToggle::chosen);
        toggle.show();
        QTest::mouseClick(clickGrid ? toggle.gridButton() : toggle.listButton(), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toBool(), clickGrid);
        QCOMPARE(toggle.isGrid(), clickGrid);
        QCOMPARE(toggle.gridButton()->isChecked(), clickGrid);
        QCOMPARE(toggle.listButton()->isChecked(), !clickGrid);
        QCOMPARE(toggle.listButton()->accessibleName(), QStringLiteral("List view"));
        QCOMPARE(toggle.gridButton()->accessibleName(), QStringLiteral("Thumbnail view"));
        QCOMPARE(toggle.gridButton()->size(), QSize(20, 16));
    }

    void aDisabledActionButtonKeepsItsHelpAndIgnoresClicks()
    {
        // The button comes out 22 by 18, the third and fourth arguments, as the size check below
        // shows.
        PanelActionButton button(QStringLiteral("trash"), QStringLiteral("Delete markup"), 22, 18, 11);
        int runs = 0;
        button.setAction([&runs] { ++runs; });
        button.show();
        QCOMPARE(button.size(), QSize(22, 18));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        // While disabled, the click does not run the action, but the tool tip stays.
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QCOMPARE(button.toolTip(), QStringLiteral("Delete markup"));
        // A screen reader names the symbol by its help.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Delete markup"));
    }

    void plainClicksAndDoubleClicksReachTheCell()
    {
        LayeredList list;
        QSignalSpy clicked(&list.view, &QAbstractItemView::clicked);
        QSignalSpy doubleClicked(&list.view, &QAbstractItemView::doubleClicked);
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, list.centre(1));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toModelIndex().row(), 1);
        clicked.clear();
        // A double click arrives as a click, then a second press reported as a double click.
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, list.centre(2));
        QTest::mouseDClick(list.view.viewport(), Qt::LeftButton, {}, list.centre(2));
        QCOMPARE(doubleClicked.count(), 1);
        QCOMPARE(doubleClicked.at(0).at(0).toModelIndex().row(), 2);
        QVERIFY(list.modifiedClicks.isEmpty());
        // Neither the plain click nor the double click calls the owner's callback or asks for a
        // menu.
        QCOMPARE(list.menusAsked, 0);
    }

    void modifiedClicksGoToTheOwnerAndNoFurther_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
        // Both modifiers held together still make one modified click, reported with both flags.
        QTest::newRow("Ctrl+Shift") << (Qt::ControlModifier | Qt::ShiftModifier);
    }

    void modifiedClicksGoToTheOwnerAndNoFurther()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        LayeredList list;
        QSignalSpy clicked(&list.view, &QAbstractItemView::clicked);
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, modifiers, list.centre(2));
        QCOMPARE(list.modifiedClicks.size(), 1);
        QCOMPARE(list.modifiedClicks.first().first, 2);
        QCOMPARE(list.modifiedClicks.first().second, modifiers);
        // The layer takes the click: the view emits no clicked signal for it.
        QCOMPARE(clicked.count(), 0);
        // Ctrl-click is a selection gesture here, never the menu.
        QCOMPARE(list.menusAsked, 0);
        QVERIFY(!list.layer->openMenu());
    }

    void aRightClickOrTheMenuKeyOpensTheMenuOfThatCell()
    {
        LayeredList list;
        QSignalSpy clicked(&list.view, &QAbstractItemView::clicked);
        QSignalSpy shown(list.layer, &CellContextMenu::menuShown);
        QTest::mouseClick(list.view.viewport(), Qt::RightButton, {}, list.centre(1));
        // QTest sends no context menu event of its own: the windowing system would.
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, list.centre(1),
                                  list.view.viewport()->mapToGlobal(list.centre(1)));
        // The event goes to the viewport, the same widget and coordinate space as the mouse click
        // above.
        QApplication::sendEvent(list.view.viewport(), &byMouse);
        QCOMPARE(shown.count(), 1);
        QMenu* menu = list.layer->openMenu();
        QVERIFY(menu);
        // The entry comes from the provider: "About " plus the text of row 1, which is Beta.
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("About Beta"));
        menu->close();
        QCOMPARE(clicked.count(), 0);

        // The Menu key: the current cell's menu, asked for afresh.
        list.view.setCurrentIndex(list.model.index(2));
        list.model.setData(list.model.index(2), QStringLiteral("Delta"));
        // A keyboard request carries no position, so the layer must use the view's current index.
        // This event goes to the view, not the viewport.
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(&list.view, &byKey);
        QCOMPARE(shown.count(), 2);
        QVERIFY(list.layer->openMenu());
        QCOMPARE(list.layer->openMenu()->actions().value(0)->text(), QStringLiteral("About Delta"));
        list.layer->openMenu()->close();
        // Two menus were shown and the provider was called twice, so each menu is built afresh
        // rather than kept.
        QCOMPARE(list.menusAsked, 2);
    }
};

QTEST_MAIN(TestPanelComponents)
#include "TestPanelComponents.moc"
