/*
 * Checks the pull-down button in three ways: how items become menu actions, how a face sets the
 * button's look and accessible text, and that the menu is rebuilt from the current items whenever
 * it is about to show. Item rows go one at a time through the static fill into a plain QMenu, so
 * they need no button; the other checks use a real button and emit aboutToShow by hand instead of
 * opening the menu.
 */
#include "Widgets/PullDownMenu.h"

#include <QAccessible>
#include <QMenu>
#include <QtTest>

class TestPullDownMenu : public QObject
{
    Q_OBJECT

private slots:
    // One entry of each odd kind, made into a menu as the button makes it when it opens.
    void entries_data()
    {
        // The first four columns shape the item; the last four are what its single action must
        // show: enabled, a tick, an icon, and whether triggering it runs the item's action.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("submenu");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("runs");
        QTest::newRow("plain") << QString() << false << false << false << true << false << false << true;
        QTest::newRow("checked") << QString() << true << false << false << true << true << false << true;
        QTest::newRow("known symbol") << "trash" << false << false << false << true << false << true << true;
        // An unknown symbol gives no icon and no error, so the entry shows its title alone.
        QTest::newRow("unknown symbol: title alone")
            << "no.such.symbol" << false << false << false << true << false << false << true;
        // A header keeps its symbol's icon but is disabled, so triggering it does not run the
        // action.
        QTest::newRow("header with symbol: shown, disabled")
            << "trash" << false << true << false << false << false << true << false;
        // A checked submenu entry shows no tick, and triggering it does not run the action set on
        // the item itself.
        QTest::newRow("submenu, checked: no tick, no action of its own")
            << "square.grid.2x2" << true << false << true << true << false << true << false;
    }

    void entries()
    {
        QFETCH(QString, symbol);
        QFETCH(bool, checked);
        QFETCH(bool, header);
        QFETCH(bool, submenu);
        int ran = 0;
        int nestedRan = 0;
        // A header starts from Item::header and then gets every other field set as a plain item
        // does, so the row differs only in what header sets.
        PullDownMenu::Item item = header ? PullDownMenu::Item::header(QStringLiteral("Entry")) : PullDownMenu::Item{};
        item.title = QStringLiteral("Entry");
        item.checked = checked;
        if (!symbol.isEmpty())
            item.symbolName = symbol;
        item.action = [&] { ++ran; };
        // Two levels deep: Entry, then Deeper, then Inner, so the check below reaches an action
        // two menus down.
        if (submenu) {
            PullDownMenu::Item inner;
            inner.title = QStringLiteral("Inner");
            inner.action = [&] { ++nestedRan; };
            PullDownMenu::Item deeper;
            deeper.title = QStringLiteral("Deeper");
            deeper.submenu = QList<PullDownMenu::Item>{inner};
            item.submenu = QList<PullDownMenu::Item>{deeper};
        }
        QMenu menu;
        PullDownMenu::fill(&menu, {item});
        QCOMPARE(menu.actions().size(), 1);
        QAction* action = menu.actions().first();
        QCOMPARE(action->text(), QStringLiteral("Entry"));
        QTEST(action->isEnabled(), "enabled");
        // Ticked needs both: an action that is checked but not checkable would not count.
        QTEST(action->isCheckable() && action->isChecked(), "ticked");
        QTEST(!action->icon().isNull(), "icon");
        // QAction::trigger does nothing on a disabled action, which is how the header row ends
        // with ran still at 0.
        action->trigger();
        QTEST(ran == 1, "runs");
        if (submenu) {
            // Entries of nested submenus run like top-level ones.
            QMenu* deeper = action->menu()->actions().first()->menu();
            // Inner is the only action of Deeper's menu, and Deeper is the first entry of this
            // action's submenu.
            QVERIFY(deeper);
            deeper->actions().first()->trigger();
            QCOMPARE(nestedRan, 1);
        }
    }

    void theFace()
    {
        PullDownMenu button;
        PullDownMenu::Face face;
        face.symbolName = QStringLiteral("ellipsis.circle");
        face.helpText = QStringLiteral("Set actions");
        face.usesSystemInk = false;
        button.setFace(face);
        // A symbol-only face: named and described by its help text.
        QCOMPARE(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button.icon().isNull());
        QCOMPARE(button.accessibleName(), QStringLiteral("Set actions"));
        QCOMPARE(button.accessibleDescription(), QStringLiteral("Set actions"));
        QCOMPARE(button.toolTip(), QStringLiteral("Set actions"));

        const QString enabledSheet = button.styleSheet();
        face.enabled = false;
        button.setFace(face);
        QVERIFY(!button.isEnabled());
        // The disabled look is written into the style sheet as this colour in #AARRGGBB form.
        QVERIFY(button.styleSheet().contains(QColor::fromRgbF(0.78f, 0.78f, 0.78f, 0.4f).name(QColor::HexArgb)));
        face.enabled = true;
        button.setFace(face);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.styleSheet(), enabledSheet);

        face.symbolName = QStringLiteral("no.such.symbol");
        button.setFace(face);
        QVERIFY(button.icon().isNull());
    }

    // The menu is made from the items as they are when it opens: no items, an empty menu;
    // new items, new actions.
    void theMenuFollowsTheItems()
    {
        PullDownMenu button;
        // Emitted by hand, since no window opens here; with no items set, the menu must still come
        // out empty.
        emit button.menu()->aboutToShow();
        QVERIFY(button.menu()->actions().isEmpty());
        int first = 0;
        int second = 0;
        PullDownMenu::Item item;
        item.title = QStringLiteral("Go");
        item.action = [&] { ++first; };
        button.setItems({item});
        item.action = [&] { ++second; };
        button.setItems({item});
        emit button.menu()->aboutToShow();
        QCOMPARE(button.menu()->actions().size(), 1);
        button.menu()->actions().first()->trigger();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }
};

QTEST_MAIN(TestPullDownMenu)
#include "TestPullDownMenu.moc"
