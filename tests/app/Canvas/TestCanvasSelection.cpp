/*
 * Exercises the canvas controller's selection through a CanvasPane fixture that holds a drawing
 * collection, a view and a canvas. The behaviours covered are hit testing at a zoom-dependent
 * tolerance, reading selected markups in sheet order, whole-group selection and toggling, joining
 * an edited group, deletion, pinning, amendment and revealing. Each slot builds its own pane, adds
 * rectangles through the collection, then drives the canvas. It checks selected IDs and the
 * collection's markups, and, where an UndoManager is passed in, the undo stack's count and text.
 * Undo checks follow a call to CanvasPane::settle.
 */
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "Canvas/PaneSelection.h"
#include "Persistence/UndoManager.h"
#include "Tools/HandleAimSession.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

// Returns a copy of the markup made a member of the given group with its frame turned on; the
// tests then expect the canvas to keep a groupFrame markup for that group on the sheet.
Markup grouped(const Markup& markup, const QUuid& group, const QString& name = QStringLiteral("Group 1"))
{
    Markup member = markup;
    member.groupID = group;
    member.groupName = name;
    member.groupFramed = true;
    return member;
}

// Takes the markup by value so the caller's copy stays unpinned; only the returned copy carries
// the pin.
Markup pinned(Markup markup)
{
    markup.pinned = true;
    return markup;
}

} // namespace

// The settings store is made once, in initTestCase, and lives as long as the test object, so every
// slot runs against it.
class TestCanvasSelection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // Each row pairs a view scale with the expected tolerance in page points; the first two fit
    // six divided by the scale (6 / 2 = 3, 6 / 0.25 = 24), and a zero scale must still give a
    // finite value.
    void hitTolerance_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("points");
        QTest::newRow("200 %") << 2.0 << 3.0;
        QTest::newRow("25 %") << 0.25 << 24.0;
        QTest::newRow("zoom reported as 0") << 0.0 << 60000.0;
    }

    // Compares the static CanvasController::hitTolerance exactly with the row's expected points.
    void hitTolerance()
    {
        QFETCH(double, scale);
        QFETCH(double, points);
        QCOMPARE(CanvasController::hitTolerance(scale), points);
    }

    // At scale 2 the tolerance is 3 points, so a probe 2 points outside an edge hits and one 4
    // points outside misses; a group's frame stops being hit once that group is being edited,
    // while another group's frame still is.
    void hitsTopmostFirstPassingTheEditedGroupsFrame()
    {
        CanvasPane pane(CanvasPane::drawing());
        pane.view->zoomIn();
        pane.view->setScaleFactor(2); // 3 page points of tolerance
        const QUuid g = QUuid::createUuid(), h = QUuid::createUuid();
        // Both boxes start at (100, 100) on sheet 0, so they share the left edge x = 100; above is
        // added later and so lies on top.
        const Markup below = CanvasPane::rectangle(0, 100, 100, 100, 100);
        const Markup above = CanvasPane::rectangle(0, 100, 100, 60, 60);
        // Framed groups: the canvas keeps a frame 10 points around each.
        const Markup inG = grouped(CanvasPane::rectangle(0, 100, 250, 50, 50), g);
        // The groups sit 200 points apart, so the probe at x = 90 lies only on g's frame, 10
        // points left of x = 100, and x = 290 only on h's.
        const Markup inH = grouped(CanvasPane::rectangle(0, 300, 250, 50, 50), h);
        for (const Markup& m : {below, above, inG, inH})
            pane.collection->add(m, QStringLiteral("Add"));
        // Finds the frame markup the canvas keeps for a group on sheet 0; a null QUuid means none
        // was made.
        const auto frameOf = [&](const QUuid& group) {
            for (const Markup& m : pane.collection->markups(0))
                if (m.kind == MarkupKind::groupFrame && m.groupID == group)
                    return m.id;
            return QUuid();
        };
        QVERIFY(!frameOf(g).isNull() && !frameOf(h).isNull());
        // Maps hits to IDs so that the order, topmost first, is part of each comparison.
        auto ids = [](const QList<Markup>& markups) {
            QList<QUuid> result;
            for (const Markup& m : markups)
                result.append(m.id);
            return result;
        };
        // On the shared left edge, 2 points off: both boxes, the upper first.
        QCOMPARE(ids(pane.canvas->hits({98, 150})), (QList<QUuid>{above.id, below.id}));
        QVERIFY(pane.canvas->hits({96, 150}).isEmpty()); // 4 points off
        // Frame borders: hit until their group is being edited.
        QCOMPARE(ids(pane.canvas->hits({90, 275})), QList<QUuid>{frameOf(g)});
        // Editing g takes its frame out of hit testing, so the same point now misses entirely.
        pane.canvas->beginEditingGroup(g);
        QVERIFY(pane.canvas->hits({90, 275}).isEmpty());
        QCOMPARE(ids(pane.canvas->hits({290, 275})), QList<QUuid>{frameOf(h)});
    }

    // select accepts IDs of markups that do not exist. selectedMarkup yields nothing while two IDs
    // are selected, even if only one resolves. selectedMarkups lists the resolved markups in sheet
    // order, so b on sheet 0 comes before a on sheet 2.
    void readingTheSelection()
    {
        CanvasPane pane(CanvasPane::drawing());
        const Markup a = CanvasPane::rectangle(2, 10, 10), b = CanvasPane::rectangle(0, 10, 10);
        pane.collection->add(a, QStringLiteral("Add"));
        pane.collection->add(b, QStringLiteral("Add"));
        pane.canvas->select({a.id, QUuid::createUuid()});
        QVERIFY(!pane.canvas->selectedMarkup()); // two identities, though one is gone
        pane.canvas->select({a.id, b.id});
        QCOMPARE(pane.canvas->selectedMarkups().size(), 2);
        QCOMPARE(pane.canvas->selectedMarkups().first().id, b.id); // sheet order
    }

    // The selected markups of a sheet are read again whenever what they depend on changed:
    // the drawing, its sheets, the sheet asked for or the selection itself.
    void theSelectionOfASheetIsReadAfresh()
    {
        const auto collection = CanvasPane::drawing();
        const Markup a = CanvasPane::rectangle(0, 10, 10), b = CanvasPane::rectangle(0, 100, 10);
        const Markup c = CanvasPane::rectangle(1, 10, 10);
        for (const Markup& m : {a, b, c})
            collection->add(m, QStringLiteral("Add"));
        const auto ids = [](const QList<Markup>& markups) {
            QList<QUuid> result;
            for (const Markup& m : markups)
                result.append(m.id);
            return result;
        };
        PaneSelection selection;
        // set returns whether the selection changed; the same three IDs in another order count as
        // no change.
        QVERIFY(selection.set({b.id, a.id, c.id}));
        QVERIFY(!selection.set({a.id, b.id, c.id}));
        // The state passed differs after each edit, {2, 0} after the move and {2, 1} after the
        // delete, and nullopt also yields the current markups.
        const PaneSelection::DrawingState first{1, 0};
        // onSheet keeps only the sheet's markups, ordered as in the drawing rather than as given
        // to set.
        QCOMPARE(ids(selection.onSheet(*collection, 0, first)), (QList<QUuid>{a.id, b.id})); // drawing order
        QCOMPARE(ids(selection.onSheet(*collection, 1, first)), QList<QUuid>{c.id});

        Markup moved = a;
        moved.points = {{300, 300}, {350, 330}};
        collection->update(moved, a, QStringLiteral("Move"));
        QCOMPARE(selection.onSheet(*collection, 0, PaneSelection::DrawingState{2, 0}).first().points, moved.points);
        QCOMPARE(selection.onSheet(*collection, 0, std::nullopt).first().points, moved.points);

        collection->remove(b.id, QStringLiteral("Delete"));
        QCOMPARE(ids(selection.onSheet(*collection, 0, PaneSelection::DrawingState{2, 1})), QList<QUuid>{a.id});
        // existingIn drops the removed b but keeps c from sheet 1, since it looks across all
        // sheets.
        QCOMPARE(selection.existingIn(*collection), (QSet<QUuid>{a.id, c.id}));
        QVERIFY(selection.set({c.id}));
        // The state passed is the same {2, 1} as before, so only the selection change makes sheet
        // 0's result be read again.
        QVERIFY(selection.onSheet(*collection, 0, PaneSelection::DrawingState{2, 1}).isEmpty());
        QVERIFY(!selection.containsPinned(*collection));
        // containsPinned reads the pin from the collection, so pinning c through an update flips
        // it without touching the selection.
        collection->update(pinned(c), c, QStringLiteral("Pin"));
        QVERIFY(selection.containsPinned(*collection));

        // Through a pane that follows its drawing: an edit shows in the handles' markups.
        CanvasPane pane(CanvasPane::drawing());
        const Markup d = CanvasPane::rectangle(0, 10, 10);
        pane.collection->add(d, QStringLiteral("Add"));
        pane.canvas->select({d.id});
        QCOMPARE(pane.canvas->selectedMarkupsOnCurrentSheet().size(), 1);
        Markup dMoved = d;
        dMoved.points = {{200, 200}, {260, 240}};
        // The pane supplies its drawing's state itself, so the move and the delete show up with no
        // state passed by the test.
        pane.collection->update(dMoved, d, QStringLiteral("Move"));
        QCOMPARE(pane.canvas->selectedMarkupsOnCurrentSheet().first().points, dMoved.points);
        pane.collection->remove(d.id, QStringLiteral("Delete"));
        QVERIFY(pane.canvas->selectedMarkupsOnCurrentSheet().isEmpty());
    }

    // groupSelection expands a member to its group's members on the same sheet plus the frame,
    // leaving out elsewhere on sheet 1; a loose markup yields itself, and so does a member while
    // its group is being edited.
    void groupsAreSelectedAndToggledWhole()
    {
        CanvasPane pane(CanvasPane::drawing());
        const QUuid g = QUuid::createUuid();
        const Markup one = grouped(CanvasPane::rectangle(0, 10, 10), g);
        const Markup two = grouped(CanvasPane::rectangle(0, 100, 10), g);
        const Markup elsewhere = grouped(CanvasPane::rectangle(1, 10, 10), g);
        const Markup loose = CanvasPane::rectangle(0, 300, 300);
        for (const Markup& m : {one, two, elsewhere, loose})
            pane.collection->add(m, QStringLiteral("Add"));
        // The group's frame on the sheet (kept by the canvas) is part of a click's selection.
        QUuid frameID;
        // Takes the last groupFrame on sheet 0; only group g is framed here.
        for (const Markup& m : pane.collection->markups(0))
            if (m.kind == MarkupKind::groupFrame)
                frameID = m.id;
        QVERIFY(!frameID.isNull());

        const QSet<QUuid> whole{one.id, two.id, frameID};
        QCOMPARE(pane.canvas->groupSelection(one), whole);
        QCOMPARE(pane.canvas->groupSelection(loose), QSet<QUuid>{loose.id});

        // Partly selected: toggling adds the rest; again removes all of it.
        pane.canvas->select({one.id, loose.id});
        // Part of the set is selected, so toggling adds the rest and leaves loose untouched.
        pane.canvas->toggleSelection(whole);
        QCOMPARE(pane.canvas->selectedIDs(), whole + QSet<QUuid>{loose.id});
        // Now all of the set is selected, so toggling removes every ID in it.
        pane.canvas->toggleSelection(whole);
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{loose.id});

        pane.canvas->beginEditingGroup(g);
        QCOMPARE(pane.canvas->groupSelection(one), QSet<QUuid>{one.id});
    }

    // addMarkup records one undo step under the given name, selects the new markup and switches
    // the tool from rectangle back to select.
    void addingAMarkupSelectsItAndReturnsToSelect()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        pane.canvas->setActiveToolKind(ToolKind::rectangle);
        const Markup markup = CanvasPane::rectangle(0, 10, 10);
        pane.canvas->addMarkup(markup, QStringLiteral("Add rectangle"));
        CanvasPane::settle();
        QCOMPARE(pane.canvas->selectedIDs(), QSet<QUuid>{markup.id});
        QCOMPARE(pane.canvas->activeToolKind(), ToolKind::select);
        QCOMPARE(undo.stack()->count(), 1);
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Add rectangle"));
    }

    // A markup added on the edited group's sheet takes the group fields and instance data of an
    // existing member, but gets its own new instanceMemberID.
    void aMarkupDrawnWhileAGroupIsEditedJoinsIt()
    {
        CanvasPane pane(CanvasPane::drawing());
        const QUuid g = QUuid::createUuid();
        Markup member = grouped(CanvasPane::rectangle(1, 10, 10), g, QStringLiteral("Stairs"));
        member.groupMMPerPoint = 2.5;
        member.instanceID = QUuid::createUuid();
        member.instanceMemberID = QUuid::createUuid();
        member.instanceFrame = InstanceFrame{{10, 10}, 0, std::nullopt};
        pane.collection->add(member, QStringLiteral("Add"));
        pane.canvas->beginEditingGroup(g);

        const Markup joined = pane.canvas->joinedToEditedGroup(CanvasPane::rectangle(1, 50, 50));
        QCOMPARE(joined.groupID, std::optional(g));
        QCOMPARE(joined.groupName, std::optional(QStringLiteral("Stairs")));
        QCOMPARE(joined.groupFramed, std::optional(true));
        QCOMPARE(joined.groupMMPerPoint, std::optional(2.5));
        QCOMPARE(joined.instanceID, member.instanceID);
        QCOMPARE(joined.instanceFrame, member.instanceFrame);
        QVERIFY(joined.instanceMemberID && joined.instanceMemberID != member.instanceMemberID);

        // On another sheet, or a legend: left as it is.
        const Markup other = CanvasPane::rectangle(0, 50, 50);
        // Sheet 0 is not the group's sheet 1, so the markup comes back equal.
        QCOMPARE(pane.canvas->joinedToEditedGroup(other), other);
        Markup legend = CanvasPane::rectangle(1, 50, 50);
        legend.kind = MarkupKind::measurement;
        legend.measurement = MeasurementInfo::make(MeasurementType::legend, 0, MeasurementUnit::millimetres);
        // A legend measurement on the group's own sheet also comes back unchanged.
        QCOMPARE(pane.canvas->joinedToEditedGroup(legend), legend);
    }

    void deleteAndPin()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const Markup first = CanvasPane::rectangle(0, 10, 10), third = CanvasPane::rectangle(2, 10, 10);
        const Markup fixed = pinned(CanvasPane::rectangle(0, 100, 100));
        for (const Markup& m : {first, third, fixed})
            pane.collection->add(m, QStringLiteral("Add"));
        CanvasPane::settle();
        // Counting after settle lets the later checks count only the steps this slot makes.
        const int steps = undo.stack()->count();

        // A pinned markup in the selection: nothing goes, the selection and an open handle
        // aim stay.
        pane.canvas->select({first.id, fixed.id});
        // An open handle aim session on first lets the test see that a refused delete leaves it
        // running.
        pane.canvas->startSession(std::make_unique<HandleAimSession>(*pane.canvas, first.id, 0, 0, first.points[0]));
        // With fixed pinned, deleteSelection refuses: first remains, both IDs stay selected and
        // the session is still there.
        pane.canvas->deleteSelection();
        QVERIFY(pane.collection->markup(first.id));
        QCOMPARE(pane.canvas->selectedIDs(), (QSet<QUuid>{first.id, fixed.id}));
        QVERIFY(pane.canvas->session<HandleAimSession>());
        pane.canvas->endSession<HandleAimSession>();

        // Unpinning writes only the pinned one, and stores no pin at all.
        pane.canvas->setSelectionPinned(false);
        CanvasPane::settle();
        QCOMPARE(undo.stack()->count(), steps + 1);
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Unpin markup"));
        QCOMPARE(pane.collection->markup(fixed.id)->pinned, std::nullopt);
        pane.canvas->setSelectionPinned(false); // nothing to change: no step
        CanvasPane::settle();
        QCOMPARE(undo.stack()->count(), steps + 1);

        // Markups on two sheets go together, under one plural name.
        pane.canvas->select({first.id, third.id});
        // first is on sheet 0 and third on sheet 2; both go in one step named Delete markups and
        // the selection empties.
        pane.canvas->deleteSelection();
        CanvasPane::settle();
        QVERIFY(!pane.collection->markup(first.id));
        QVERIFY(!pane.collection->markup(third.id));
        QVERIFY(pane.canvas->selectedIDs().isEmpty());
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Delete markups"));
    }

    void amendingTheSelection()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(3, &undo));
        const Markup plain = CanvasPane::rectangle(0, 10, 10);
        const Markup fixed = pinned(CanvasPane::rectangle(0, 100, 100));
        Markup text = CanvasPane::rectangle(0, 200, 200, 300, 100);
        text.kind = MarkupKind::text;
        text.text = QStringLiteral("Beam");
        for (const Markup& m : {plain, fixed, text})
            pane.collection->add(m, QStringLiteral("Add"));
        CanvasPane::settle();
        const int steps = undo.stack()->count();
        // widen sets the line width to 4; each of the next three amendments is expected to write
        // nothing.
        const auto widen = [](Markup& m) { m.style.lineWidth = 4; };

        pane.canvas->select({fixed.id});
        pane.canvas->amendSelection(QStringLiteral("Change line weight"), widen);
        pane.canvas->select({plain.id, text.id});
        pane.canvas->amendSelection(QStringLiteral("Change line weight"), widen);
        pane.canvas->select({plain.id});
        pane.canvas->amendSelection(QStringLiteral("Change line weight"), [](Markup&) {});
        CanvasPane::settle();
        QCOMPARE(undo.stack()->count(), steps); // pinned, two selected, unchanged: nothing

        // With one unpinned markup selected, widen applies as a step under the given name and the
        // width reads 4.
        pane.canvas->amendSelection(QStringLiteral("Change line weight"), widen);
        CanvasPane::settle();
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Change line weight"));
        QCOMPARE(pane.collection->markup(plain.id)->style.lineWidth, 4.0);

        // Fit to text makes the box the text's size.
        pane.canvas->select({text.id});
        // The box starts 300 wide; fitting it to the short text must narrow it.
        pane.canvas->autosizeSelectedTextBox();
        CanvasPane::settle();
        QCOMPARE(undo.stack()->undoText(), QStringLiteral("Fit box to text"));
        QVERIFY(pane.collection->markup(text.id)->textBox().width < 300);
    }

    // reveal switches to the markup's sheet, selects its whole group, leaves a back-history entry
    // and brings the markup inside the viewport at scale 4.
    void revealShowsTheSheetAndSelectsTheGroup()
    {
        CanvasPane pane(CanvasPane::drawing());
        const QUuid g = QUuid::createUuid();
        const Markup one = grouped(CanvasPane::rectangle(2, 500, 30), g);
        const Markup two = grouped(CanvasPane::rectangle(2, 10, 300), g);
        pane.collection->add(one, QStringLiteral("Add"));
        pane.collection->add(two, QStringLiteral("Add"));
        pane.view->zoomIn();
        pane.view->setScaleFactor(4);
        pane.canvas->reveal(one);
        CanvasPane::settle();
        QCOMPARE(pane.canvas->currentPageIndex(), std::optional(2));
        QVERIFY(pane.canvas->selectedIDs().contains(one.id) && pane.canvas->selectedIDs().contains(two.id));
        QVERIFY(!pane.view->backHistory().isEmpty());
        // The markup is in view.
        const QRectF inView = pane.view->pageToView(2).mapRect(one.renderBounds().qRectF());
        QVERIFY(QRectF(pane.view->viewport()->rect()).contains(inView));
    }

    // Passing the same suppressed set again emits no willChange, and an empty set clears the
    // suppression.
    void suppressingTheSameSetChangesNothing()
    {
        CanvasPane pane(CanvasPane::drawing());
        const QUuid id = QUuid::createUuid();
        pane.canvas->suppressMarkups({id});
        // The spy is attached after the first call, so only the repeated call is counted.
        QSignalSpy changes(pane.canvas.get(), &CanvasController::willChange);
        pane.canvas->suppressMarkups({id});
        QCOMPARE(changes.count(), 0);
        pane.canvas->suppressMarkups({});
        QVERIFY(pane.canvas->suppressedMarkupIDs().isEmpty());
    }
};

// QTEST_MAIN supplies main; the moc include below compiles this class's meta-object code in the
// same file.
QTEST_MAIN(TestCanvasSelection)
#include "TestCanvasSelection.moc"
