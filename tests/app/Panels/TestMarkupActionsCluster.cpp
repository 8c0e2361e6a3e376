/*
 * Checks that the strip of markup controls (a duplicate button, move and copy sheet menus, and a
 * delete button) tracks the canvas selection and acts on it. Each test builds a drawing with the
 * CanvasPane helpers, attaches a MarkupActionsCluster to the pane's canvas, shows it and then
 * changes the selection. The first test reads back tooltips, accessible names, enabled states, a
 * size and the sheet titles in the copy menu. The second test runs copy and move menu items
 * directly and checks the undo step names, where the markups end up, and that one undo reverses
 * the move.
 */
#include "Panels/MarkupActionsCluster.h"

#include "CanvasPane.h"
#include "Persistence/UndoManager.h"
#include "Widgets/PanelActionButton.h"
#include "Widgets/PullDownMenu.h"

#include <QMenu>
#include <QtTest>

class TestMarkupActionsCluster : public QObject
{
    Q_OBJECT

private slots:
    // The first `selected` of three markups are selected, and withPinned pins the second. In the
    // third row the counts show up in the text, move and delete are disabled, and their help adds
    // "— unpin first", which the accessible name leaves out.
    void theControlsFollowTheSelection_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("withPinned");
        QTest::addColumn<QStringList>("helps");
        // What a screen reader reads: the help's words, without the keys and the advice.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("nothing selected")
            << 0 << false
            << QStringList{"Duplicate markup on the same sheet, nudged aside (Ctrl D)", "Move markup to another sheet",
                           "Copy markup to another sheet", "Delete markup"}
            << QStringList{"Duplicate markup on the same sheet, nudged aside", "Move markup to another sheet",
                           "Copy markup to another sheet", "Delete markup"}
            << QList<bool>{false, false, false, false};
        QTest::newRow("one") << 1 << false
                             << QStringList{"Duplicate markup on the same sheet, nudged aside (Ctrl D)",
                                            "Move markup to another sheet", "Copy markup to another sheet",
                                            "Delete markup"}
                             << QStringList{"Duplicate markup on the same sheet, nudged aside",
                                            "Move markup to another sheet", "Copy markup to another sheet",
                                            "Delete markup"}
                             << QList<bool>{true, true, true, true};
        QTest::newRow("one pinned of three")
            << 3 << true
            << QStringList{"Duplicate 3 markups on the same sheet, nudged aside (Ctrl D)",
                           "Move 3 markups to another sheet — unpin first", "Copy 3 markups to another sheet",
                           "Delete 3 markups — unpin first"}
            << QStringList{"Duplicate 3 markups on the same sheet, nudged aside", "Move 3 markups to another sheet",
                           "Copy 3 markups to another sheet", "Delete 3 markups"}
            << QList<bool>{true, false, true, false};
    }

    void theControlsFollowTheSelection()
    {
        QFETCH(int, selected);
        QFETCH(bool, withPinned);
        QFETCH(QStringList, helps);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, enabled);
        UndoManager undo;
        // The drawing has four sheets. Sheet index 1 is renamed so that the copy menu has to show
        // that label instead of a numbered title.
        auto collection = CanvasPane::drawing(4, &undo);
        collection->renamePage(1, QStringLiteral("A-201"), QStringLiteral("Rename sheet"));
        QSet<QUuid> ids;
        for (int i = 0; i < 3; ++i) {
            // i % 2 puts markups 0 and 2 on sheet index 0 and markup 1 on sheet index 1, at x =
            // 10, 70 and 130.
            Markup markup = CanvasPane::rectangle(i % 2, 10 + 60 * i, 10);
            // Only the middle markup gets an explicit pinned value. The others leave it unset
            // rather than false.
            markup.pinned = withPinned && i == 1 ? std::optional<bool>(true) : std::nullopt;
            collection->add(markup, QStringLiteral("Add"));
            // With selected = 0 the set stays empty, so select() clears the selection.
            if (i < selected)
                ids.insert(markup.id);
        }
        CanvasPane pane(collection);
        MarkupActionsCluster cluster(false);
        cluster.setCanvas(pane.canvas.get());
        cluster.show();
        pane.canvas->select(ids);
        // QTRY_COMPARE polls until the controls reflect the new selection. The plain comparisons
        // below then run against settled state.
        QTRY_COMPARE(cluster.duplicateButton()->isEnabled(), enabled[0]);
        // The delete tooltip is also polled, because its text carries the count and the pinned
        // advice.
        QTRY_COMPARE(cluster.deleteButton()->toolTip(), helps[3]);
        const QList<QWidget*> controls{cluster.duplicateButton(), cluster.moveMenu(), cluster.copyMenu(),
                                       cluster.deleteButton()};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(controls[i]->toolTip(), helps[i]);
            QCOMPARE(controls[i]->accessibleName(), names[i]);
            QCOMPARE(controls[i]->isEnabled(), enabled[i]);
        }
        // This size is checked only for the cluster built with false. The other test checks the
        // move menu's size for true.
        QCOMPARE(cluster.duplicateButton()->size(), QSize(22, 18));
        // Every sheet, by its title; a sheet without a label by its number.
        QStringList sheets;
        // The copy menu lists every sheet, including those that hold no selected markup.
        for (const PullDownMenu::Item& item : cluster.copyMenu()->items())
            sheets << item.title;
        QCOMPARE(sheets, (QStringList{"Sheet 1", "A-201", "Sheet 3", "Sheet 4"}));
    }

    void theSheetMenusMoveAndCopyTheSelection()
    {
        UndoManager undo;
        auto collection = CanvasPane::drawing(3, &undo);
        const Markup markup = CanvasPane::rectangle(0, 10, 10);
        collection->add(markup, QStringLiteral("Add"));
        CanvasPane pane(collection);
        MarkupActionsCluster cluster(true);
        cluster.setCanvas(pane.canvas.get());
        cluster.show();
        pane.canvas->select({markup.id});
        QTRY_VERIFY(cluster.moveMenu()->isEnabled());
        QCOMPARE(cluster.moveMenu()->size(), QSize(30, 26));
        // The item's action is called directly, with no popup. Index 2 is the third sheet, so the
        // copy lands in markups(2).
        cluster.copyMenu()->items().at(2).action();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Copy markup to sheet"));
        QCOMPARE(collection->markups(2).size(), 1);
        // The original is selected again so that the move acts on it.
        pane.canvas->select({markup.id});
        QTRY_VERIFY(cluster.moveMenu()->isEnabled());
        // Index 1 is the second sheet, so the markup's pageIndex becomes 1.
        cluster.moveMenu()->items().at(1).action();
        QCOMPARE(undo.undoActionName(), QStringLiteral("Move markup to sheet"));
        QCOMPARE(collection->markup(markup.id)->pageIndex, 1);
        // This undo reverses only the move step, which puts the markup back on sheet index 0. The
        // copy step stays in place.
        QVERIFY(undo.undo());
        QCOMPARE(collection->markup(markup.id)->pageIndex, 0);
    }
};

QTEST_MAIN(TestMarkupActionsCluster)
#include "TestMarkupActionsCluster.moc"
