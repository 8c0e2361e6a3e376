#include "Widgets/BarPopUp.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Item = BarPopUp::Item;

} // namespace

class TestBarPopUp : public QObject
{
    Q_OBJECT

private slots:
    void theButtonShowsTheSelectedChoice_data()
    {
        QTest::addColumn<QList<Item>>("items");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no choice") << QList<Item>{Item::header(QStringLiteral("Sizes")), Item::separator()}
                                   << QString();
        QTest::newRow("none selected: the first choice")
            << QList<Item>{Item::header(QStringLiteral("Sizes")), Item::choice(QStringLiteral("A0"), false, {}),
                           Item::choice(QStringLiteral("A1"), false, {})}
            << QStringLiteral("A0");
        QTest::newRow("several selected: the last")
            << QList<Item>{Item::choice(QStringLiteral("A0"), true, {}), Item::choice(QStringLiteral("A1"), true, {}),
                           Item::choice(QStringLiteral("A2"), false, {})}
            << QStringLiteral("A1");
    }

    void theButtonShowsTheSelectedChoice()
    {
        QFETCH(QList<Item>, items);
        QFETCH(QString, shown);
        BarPopUp button(QStringLiteral("Sizes"));
        button.setLabel(QStringLiteral("Paper"));
        button.setItems(items);
        QCOMPARE(button.shownTitle(), shown);
        QCOMPARE(button.text(), shown);
        // The label heads the menu; it is never what the button shows.
        QCOMPARE(button.menu()->actions().first()->text(), QStringLiteral("Paper"));
        QVERIFY(button.menu()->actions().first()->isSeparator());
        int checked = 0;
        for (QAction* action : button.menu()->actions())
            checked += action->isChecked() ? 1 : 0;
        int selected = 0;
        for (const Item& item : items)
            selected += item.isSelected ? 1 : 0;
        QCOMPARE(checked, selected);
    }

    // Picking a row runs the action of its item: rows are items, not menu positions, so a
    // leading separator and the label do not shift them. The action may hand the button
    // a new list at once.
    // The face shows only the value; a screen reader reads what the button sets and the
    // value, and follows the value as it changes, unless the owner named the button.
    void theNameSaysWhatItSetsAndTheValue()
    {
        BarPopUp popUp(QStringLiteral("The group's own scale — a scaled view of its markups"));
        const auto readName = [&popUp] {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&popUp);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QCOMPARE(readName(), QStringLiteral("The group's own scale"));
        popUp.setItems(
            {Item::choice(QStringLiteral("1:50"), false, {}), Item::choice(QStringLiteral("1:100"), true, {})});
        QCOMPARE(readName(), QStringLiteral("The group's own scale: 1:100"));
        popUp.setItems(
            {Item::choice(QStringLiteral("1:50"), true, {}), Item::choice(QStringLiteral("1:100"), false, {})});
        QCOMPARE(readName(), QStringLiteral("The group's own scale: 1:50"));
        // A name its owner gives stays.
        popUp.setAccessibleName(QStringLiteral("Colour of This sheet"));
        popUp.setItems({Item::choice(QStringLiteral("Red"), true, {})});
        QCOMPARE(readName(), QStringLiteral("Colour of This sheet"));
    }

    void pickingARowRunsItsItemsAction()
    {
        BarPopUp button(QStringLiteral("Scale"));
        button.setLabel(QStringLiteral("Scale"));
        QString chosen;
        std::function<QList<Item>(const QString&)> holder;
        holder = [&](const QString& selected) {
            QList<Item> list{Item::separator(), Item::header(QStringLiteral("Common"))};
            for (const QString& title : {QStringLiteral("1:50"), QStringLiteral("1:100")})
                list.append(Item::choice(title, title == selected, [&, title] {
                    chosen = title;
                    button.setItems(holder(title));
                }));
            return list;
        };
        button.setItems(holder(QStringLiteral("1:100")));
        QCOMPARE(button.shownTitle(), QStringLiteral("1:100"));
        QVERIFY(!button.actionFor(0));
        button.actionFor(2)->trigger();
        QCOMPARE(chosen, QStringLiteral("1:50"));
        QCOMPARE(button.shownTitle(), QStringLiteral("1:50"));
        QVERIFY(button.actionFor(2)->isChecked());
        QVERIFY(!button.actionFor(3)->isChecked());
        // Nothing for a header or a row outside the list.
        chosen.clear();
        button.choose(1);
        button.choose(9);
        QVERIFY(chosen.isEmpty());
    }

    // The user opens the menu with a click and works it with the keyboard: the keyboard
    // starts on the current entry, and the ticks always show the bar's value alone, whether
    // the current entry is picked again or a command row with no value is picked.
    void theMenuStartsOnTheCurrentEntryAndKeepsOneTick()
    {
        QWidget bar;
        auto* button = new BarPopUp(QStringLiteral("Decimals"), &bar);
        QString value = QStringLiteral("0.01");
        int commands = 0;
        std::function<QList<Item>()> items = [&] {
            QList<Item> list;
            for (const QString& title : {QStringLiteral("1"), QStringLiteral("0.1"), QStringLiteral("0.01")})
                list.append(Item::choice(title, title == value, [&, title] {
                    value = title;
                    button->setItems(items());
                }));
            list.append(Item::separator());
            list.append(Item::choice(QStringLiteral("Even rows"), false, [&] { ++commands; }));
            return list;
        };
        button->setItems(items());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        const auto openAndPress = [&](const QList<Qt::Key>& keys) {
            QAction* active = nullptr;
            QTimer::singleShot(0, button, [&] {
                QMenu* menu = button->menu();
                QTRY_VERIFY(menu->isVisible());
                active = menu->activeAction();
                for (Qt::Key key : keys)
                    QTest::keyClick(menu, key);
            });
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            return active;
        };
        const auto tickedTitles = [&] {
            QStringList ticked;
            for (QAction* action : button->menu()->actions())
                if (action->isChecked())
                    ticked.append(action->text());
            return ticked;
        };

        // Return at once keeps the current entry, still ticked.
        QCOMPARE(openAndPress({Qt::Key_Return}), button->actionFor(2));
        QCOMPARE(value, QStringLiteral("0.01"));
        QCOMPARE(tickedTitles(), QStringList{QStringLiteral("0.01")});
        // Up once from the current entry.
        QCOMPARE(openAndPress({Qt::Key_Up, Qt::Key_Return}), button->actionFor(2));
        QCOMPARE(value, QStringLiteral("0.1"));
        QCOMPARE(tickedTitles(), QStringList{QStringLiteral("0.1")});
        // A command row runs and leaves no tick of its own.
        button->actionFor(4)->trigger();
        QCOMPARE(commands, 1);
        QCOMPARE(tickedTitles(), QStringList{QStringLiteral("0.1")});
    }

    void aSwatchIsDrawnOpaqueAndTheToolTipStays()
    {
        QImage swatch = BarPopUp::swatchIcon(QColor::fromRgbF(0.2f, 0.4f, 0.8f, 0.3f)).pixmap(12, 12).toImage();
        QCOMPARE(swatch.pixelColor(6, 6).alpha(), 255);
        QCOMPARE(swatch.pixelColor(0, 0).alpha(), 0);

        BarPopUp button(QStringLiteral("The size this sheet was issued at"));
        Item red = Item::choice(QStringLiteral("Red"), true, {});
        red.swatch = QColor(Qt::red);
        button.setItems({red});
        QVERIFY(!button.icon().isNull());
        QCOMPARE(button.toolTip(), QStringLiteral("The size this sheet was issued at"));
    }
};

QTEST_MAIN(TestBarPopUp)
#include "TestBarPopUp.moc"
