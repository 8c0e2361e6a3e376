// The properties bar's group rows over a real canvas: clicked and typed into as a user
// does, read back from the drawing's undo steps.
#include "CanvasPane.h"
#include "Library/LibraryController.h"
#include "TestSettingsStore.h"

#include "Properties/FormatPainterButton.h"
#include "Properties/GroupControls.h"
#include "Widgets/SymbolButton.h"
#include "Widgets/SymbolImages.h"

#include "Persistence/UndoManager.h"
#include "Tools/MoveCopySession.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

namespace {

// Fixture for these tests. `undo` is declared before `pane` so it is built first and `pane` can
// take its address; members are destroyed in reverse, so the pane goes before the undo manager it
// points to.
struct BarPane
{
    UndoManager undo;
    // The test goes to page 1 of this drawing further on, so it needs more than one page.
    CanvasPane pane{CanvasPane::drawing(3, &undo)};

    CanvasController& canvas() { return *pane.canvas; }
    MarkupCollection& collection() { return *pane.collection; }
    // Uses the stack's index, not its count. The index counts the steps currently done, so a test
    // compares it before and after an action to see how many steps that action added.
    int steps() const { return undo.stack()->index(); }
    // Adds each markup under the action name "Add", then closes the undo group so the adds are
    // ended before the next edit. It returns its input unchanged so callers can use the markups'
    // ids.
    QList<Markup> add(const QList<Markup>& markups)
    {
        for (const Markup& markup : markups)
            collection().add(markup, QStringLiteral("Add"));
        undo.closeGroup();
        return markups;
    }
    // Selects by id only; duplicate ids collapse in the set.
    void selectAll(const QList<Markup>& markups)
    {
        QSet<QUuid> ids;
        for (const Markup& markup : markups)
            ids.insert(markup.id);
        canvas().select(ids);
    }
    // Two rectangles grouped as "Stair", selected.
    QUuid stairGroup()
    {
        const QList<Markup> markups = add({CanvasPane::rectangle(0, 10, 10), CanvasPane::rectangle(0, 100, 10)});
        selectAll(markups);
        canvas().groupSelectedMarkups();
        canvas().setGroupName(QStringLiteral("Stair"));
        undo.closeGroup();
        return *canvas().selectionGroupID();
    }
};

// Separators come out as "-" so a whole menu, separators included, can be compared with one
// literal list. The menu's indices line up with this list's indices.
QStringList titles(const BarPopUp& menu)
{
    QStringList result;
    for (const BarPopUp::Item& item : menu.items())
        result.append(item.role == BarPopUp::Item::Role::separator ? QStringLiteral("-") : item.title);
    return result;
}

// Titles of the items marked selected, in menu order.
QStringList checked(const BarPopUp& menu)
{
    QStringList result;
    for (const BarPopUp::Item& item : menu.items()) {
        if (item.isSelected)
            result.append(item.title);
    }
    return result;
}

} // namespace

class TestGroupControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // One settings store is created for the whole class and kept alive by the member through every
    // test slot.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void rowsFollowTheSelection()
    {
        BarPane p;
        const QList<Markup> loose = p.add({CanvasPane::rectangle(0, 10, 200), CanvasPane::rectangle(0, 100, 200)});
        // Two loose markups with nothing selected have no group row; selecting both gives the
        // multi-selection row.
        QCOMPARE(GroupControls::rowFor(p.canvas()), std::nullopt);
        p.selectAll(loose);
        QCOMPARE(GroupControls::rowFor(p.canvas()), GroupControls::Row::multiSelection);
        // The row is built with the kind `rowFor` just reported, the way the bar would choose it.
        GroupControls two(p.canvas(), GroupControls::Row::multiSelection);
        QCOMPARE(two.caption()->text(), QStringLiteral("2 markups"));
        QVERIFY(two.button("group") && !two.button("editGroup") && !two.button("ungroup"));
        // "Library" adds the two as one tool.
        const qsizetype toolsBefore = LibraryController::shared().activeSet()->tools.size();
        // The library button adds exactly one tool, named "Symbol", holding both selected markups.
        QTest::mouseClick(two.button("addToLibrary"), Qt::LeftButton);
        QCOMPARE(LibraryController::shared().activeSet()->tools.size(), toolsBefore + 1);
        QCOMPARE(LibraryController::shared().activeSet()->tools.last().name, QStringLiteral("Symbol"));
        QCOMPARE(LibraryController::shared().activeSet()->tools.last().markups.size(), 2);
        // "Instance" opens the instrument that places a linked copy.
        QVERIFY(two.button("copyAsInstance")->isEnabled());
        // Its own accented link symbol, not a text button.
        QVERIFY(qobject_cast<SymbolButton*>(two.button("copyAsInstance")));
        // The instance button is a symbol button with no text of its own.
        QVERIFY(two.button("copyAsInstance")->text().isEmpty());
        QTest::mouseClick(two.button("copyAsInstance"), Qt::LeftButton);
        QVERIFY(p.canvas().session<MoveCopySession>());
        QCOMPARE(p.canvas().session<MoveCopySession>()->mode, CanvasController::MoveCopyMode::copyInstance);
        // The session is ended so it does not carry into the steps that follow.
        p.canvas().endSession<MoveCopySession>();
        // Selected on a sheet not shown, the instrument cannot start: shown, disabled.
        p.pane.view->goToPage(1);
        // `settle` lets the view take in the page change before the row is built. The selection
        // stays on page 0, so the instance button is still there but disabled.
        CanvasPane::settle();
        GroupControls away(p.canvas(), GroupControls::Row::multiSelection);
        QVERIFY(away.button("copyAsInstance"));
        QVERIFY(!away.button("copyAsInstance")->isEnabled());
        p.pane.view->goToPage(0);
        // The test returns to page 0 so the grouping below happens on the sheet being shown.
        CanvasPane::settle();

        const QUuid group = p.stairGroup();
        // The selection is cleared before group editing begins. The row kinds then follow in turn:
        // editing a group, one member of a group selected (identity), and that member pinned.
        p.canvas().select({});
        p.canvas().beginEditingGroup(group);
        QCOMPARE(GroupControls::rowFor(p.canvas()), GroupControls::Row::editingGroup);
        p.canvas().endEditingGroup();
        p.canvas().select({p.canvas().markupsInGroup(group).first().id});
        QCOMPARE(GroupControls::rowFor(p.canvas()), GroupControls::Row::identity);
        p.canvas().setSelectionPinned(true);
        QCOMPARE(GroupControls::rowFor(p.canvas()), GroupControls::Row::pinned);
    }

    // Two markups of one group: name, scale and frame; Edit group and Ungroup, no Group.
    void oneGroupSelected()
    {
        BarPane p;
        const QUuid group = p.stairGroup();
        GroupControls row(p.canvas(), GroupControls::Row::multiSelection);
        QCOMPARE(row.nameField()->text(), QStringLiteral("Stair"));
        // The key is "group-name-" followed by the group's id, upper case and without braces, so
        // it is tied to this group and no other.
        QCOMPARE(row.nameFieldKey(), QStringLiteral("group-name-") + group.toString(QUuid::WithoutBraces).toUpper());
        // A plain group has no instance badge.
        QVERIFY(!row.badge());
        QVERIFY(!row.button("group") && row.button("editGroup") && row.button("ungroup"));

        // The frame toggle: the group is framed; a click removes the frame.
        QVERIFY(row.frameToggle()->isChecked());
        QTest::mouseClick(row.frameToggle(), Qt::LeftButton);
        // The undo group is closed before the step's name is read.
        p.undo.closeGroup();
        // The step is named "Remove group frame", and the frame state is read back from the
        // canvas, not from the toggle.
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Remove group frame"));
        QVERIFY(!p.canvas().selectionGroupFramed());

        QTest::mouseClick(row.button("editGroup"), Qt::LeftButton);
        // Edit group makes this group the one being edited, and Finish ends editing so no group is
        // being edited.
        QCOMPARE(p.canvas().editingGroupID(), group);
        GroupControls editing(p.canvas(), GroupControls::Row::editingGroup);
        QCOMPARE(editing.caption()->text(), QStringLiteral("In the group — what you draw or place joins it"));
        QTest::mouseClick(editing.button("finishGroup"), Qt::LeftButton);
        QVERIFY(!p.canvas().editingGroupID());

        // Group with nothing selected: a new empty group, framed, whose scale the menu sets
        // before it has members.
        p.canvas().select({});
        // Grouping with nothing selected creates an empty group and starts editing it; the row is
        // then built as an editing row over that group.
        p.canvas().groupSelectedMarkups();
        GroupControls fresh(p.canvas(), GroupControls::Row::editingGroup);
        QCOMPARE(fresh.caption()->text(), QStringLiteral("New group — what you draw or place joins it"));
        QVERIFY(fresh.frameToggle()->isChecked());
        // `choose` takes an index, so the title is looked up in `titles`, where separators count
        // as items.
        fresh.scaleMenu()->choose(titles(*fresh.scaleMenu()).indexOf("1:20"));
        // Scales are kept in millimetres per point. A point is 25.4/72 ≈ 0.3528 mm, so 1:20 is 20
        // × 0.3528 ≈ 7.056 mm per point.
        QCOMPARE(p.canvas().groupScale(*p.canvas().editingGroupID()), 20 * 25.4 / 72);
    }

    // 13 common scales after "Sheet scale"; within 0.2 % of 1:100 checks 1:100; 1:75 gets
    // a checked entry of its own that does nothing.
    void theScaleMenu()
    {
        BarPane p;
        p.stairGroup();
        GroupControls row(p.canvas(), GroupControls::Row::multiSelection);
        BarPopUp* menu = row.scaleMenu();
        // Fifteen items: "Sheet scale", one separator, and thirteen ratios.
        QCOMPARE(titles(*menu), (QStringList{"Sheet scale", "-", "1:1", "1:2", "1:5", "1:10", "1:20", "1:25", "1:50",
                                             "1:100", "1:125", "1:150", "1:200", "1:250", "1:500"}));
        // A group with no scale of its own checks "Sheet scale".
        QCOMPARE(checked(*menu), QStringList{"Sheet scale"});

        const int before = p.steps();
        menu->choose(titles(*menu).indexOf("1:50"));
        p.undo.closeGroup();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Set group scale"));
        // 1:50 is stored as 50 × 25.4 / 72 ≈ 17.64 mm per point, in one step named "Set group
        // scale".
        QCOMPARE(*p.canvas().selectionGroupScaleMMPerPoint(), 50 * 25.4 / 72);

        // `scaleItems` builds the menu's items for any scale with a callback that does nothing, so
        // checked states can be read without a canvas.
        const auto items = [](double scale) { return GroupControls::scaleItems(scale, [](std::optional<double>) {}); };
        const auto checkedTitles = [](const QList<BarPopUp::Item>& list) {
            QStringList result;
            for (const BarPopUp::Item& item : list) {
                if (item.isSelected)
                    result.append(item.title);
            }
            return result;
        };
        // A scale 1.0019 times 1:100 is within the 0.2 % tolerance, so the 1:100 entry is checked.
        QCOMPARE(checkedTitles(items(100 * 25.4 / 72 * 1.0019)), QStringList{"1:100"});
        QCOMPARE(checkedTitles(items(75 * 25.4 / 72)), QStringList{"1:75"});
        // 1:75 is not in the list, so it gets an entry of its own and the list grows from 15 to 16
        // items.
        QCOMPARE(items(75 * 25.4 / 72).size(), 16);
        // At 1.0021 times 1:100 the scale is past the tolerance, so it also gets an extra entry
        // and the list has 16 items.
        QCOMPARE(items(100 * 25.4 / 72 * 1.0021).size(), 16);
    }

    // Return stores the trimmed name in one step and gives the sheet the keyboard; Escape
    // restores the stored name; the field writes to the group it was built for.
    void theNameField()
    {
        BarPane p;
        const QUuid stair = p.stairGroup();
        // Both windows are activated and the test waits for the row's window, because `hasFocus`
        // only holds in an active window.
        p.pane.view->window()->activateWindow();
        GroupControls row(p.canvas(), GroupControls::Row::multiSelection);
        row.show();
        row.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&row));
        QLineEdit* field = row.nameField();
        field->setFocus();
        QVERIFY(field->hasFocus());
        field->selectAll();
        // `selectAll` first, so the typed text replaces "Stair". The spaces are there to show that
        // Return stores "Core".
        QTest::keyClicks(field, QStringLiteral("  Core "));
        const int before = p.steps();
        QTest::keyClick(field, Qt::Key_Return);
        p.undo.closeGroup();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Rename group"));
        QCOMPARE(p.canvas().selectionGroupName(), QStringLiteral("Core"));
        // `QTRY_VERIFY` retries while events run, because the focus moves to the sheet after the
        // key event.
        QTRY_VERIFY(!field->hasFocus());
        p.undo.closeGroup();
        // Closing the undo group again leaves the count at one more step, so the focus loss that
        // followed Return wrote nothing.
        QCOMPARE(p.steps(), before + 1);

        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Lift"));
        QTest::keyClick(field, Qt::Key_Escape);
        p.undo.closeGroup();
        // Escape put back the stored "Core" and recorded no step.
        QCOMPARE(field->text(), QStringLiteral("Core"));
        QCOMPARE(p.steps(), before + 1);

        // Another group selected before the field loses focus: the name goes to its own group.
        row.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&row));
        field->setFocus();
        QVERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Stair A"));
        // A second group is made and selected while "Stair A" is still uncommitted in the field.
        const QList<Markup> other = p.add({CanvasPane::rectangle(0, 300, 300), CanvasPane::rectangle(0, 400, 300)});
        p.selectAll(other);
        p.canvas().groupSelectedMarkups();
        p.undo.closeGroup();
        field->clearFocus();
        // Losing focus commits the name to the group the field was built for, Stair, and not to
        // the group selected now.
        QCOMPARE(p.canvas().markupsInGroup(stair).first().groupName, std::optional<QString>("Stair A"));
        // The new group keeps its default name "Group 1".
        QCOMPARE(p.collection().markup(other.first().id)->groupName, QStringLiteral("Group 1"));

        // A refresh keeps the field of the same group, typed text and all.
        GroupControls kept(p.canvas(), GroupControls::Row::multiSelection);
        QLineEdit* first = kept.nameField();
        first->setText(QStringLiteral("half typed"));
        kept.refresh();
        // A refresh for the same group keeps the same line edit, so text typed but not committed
        // survives.
        QCOMPARE(kept.nameField(), first);
        QCOMPARE(kept.nameField()->text(), QStringLiteral("half typed"));
    }

    void theInstanceBadge()
    {
        BarPane p;
        // Both copies share one instance id but each has its own group id. The badge counts the
        // copies in the family: "· 2 instances".
        const QUuid family = QUuid::createUuid();
        QList<Markup> copies;
        for (int i = 0; i < 2; ++i) {
            Markup markup = CanvasPane::rectangle(0, 10 + 100 * i, 10);
            markup.instanceID = family;
            markup.groupID = QUuid::createUuid();
            markup.instanceMemberID = family;
            // Each copy's frame origin sits at its own rectangle's position, 100 points apart.
            markup.instanceFrame = InstanceFrame{{10.0 + 100 * i, 10}, 0, std::nullopt};
            copies.append(markup);
        }
        p.add(copies);
        p.canvas().select({copies.first().id});
        GroupControls identity(p.canvas(), GroupControls::Row::identity);
        QCOMPARE(identity.badge()->text(), QStringLiteral("· 2 instances"));
    }

    // Three selected, one pinned: "Pinned group"; Unpin writes "Unpin markup" for the one.
    void thePinnedRow()
    {
        BarPane p;
        Markup pinned = CanvasPane::rectangle(0, 10, 10);
        pinned.pinned = true;
        const QList<Markup> markups =
            p.add({pinned, CanvasPane::rectangle(0, 100, 10), CanvasPane::rectangle(0, 200, 10)});
        p.selectAll(markups);
        // One pinned markup among three selected is enough for the pinned row.
        GroupControls row(p.canvas(), GroupControls::Row::pinned);
        QCOMPARE(row.caption()->text(), QStringLiteral("Pinned group"));
        QTest::mouseClick(row.button("unpin"), Qt::LeftButton);
        p.undo.closeGroup();
        // Only one of the three was pinned, so the step is named "Unpin markup", in the singular.
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Unpin markup"));
        QVERIFY(!p.collection().markup(pinned.id)->pinned);

        GroupControls multi(p.canvas(), GroupControls::Row::multiSelection);
        QTest::mouseClick(multi.button("pin"), Qt::LeftButton);
        p.undo.closeGroup();
        // Pinning all three is named "Pin markups", and the selection then gets the pinned row.
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Pin markups"));
        QCOMPARE(GroupControls::rowFor(p.canvas()), GroupControls::Row::pinned);
    }

    void theFormatPainterButtonIsTintedWhileOn()
    {
        BarPane p;
        const QList<Markup> markups = p.add({CanvasPane::rectangle(0, 10, 10)});
        p.canvas().select({markups.first().id});
        FormatPainterButton button(p.canvas());
        // Each click toggles the canvas's format painter, and the button's tint follows it.
        QVERIFY(!button.isTinted());
        // Its brush is drawn by the program, never an emoji a desktop may not have a font for.
        QVERIFY(button.text().isEmpty());
        QVERIFY(!button.icon().isNull());
        // The button has an icon and no text, and the symbol images include "paintbrush".
        QVERIFY(SymbolImages::has(QStringLiteral("paintbrush")));
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(p.canvas().formatPainter());
        QVERIFY(button.isTinted());
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!p.canvas().formatPainter());
        QVERIFY(!button.isTinted());
    }
};

QTEST_MAIN(TestGroupControls)
#include "TestGroupControls.moc"
