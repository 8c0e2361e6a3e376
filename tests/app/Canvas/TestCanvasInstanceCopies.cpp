/*
 * Exercises instance copies on the canvas through Qt Test: each slot builds a CanvasPane drawing,
 * adds markups through its collection, calls one canvas or session method, then checks the
 * returned copies or the stored markups. Members of a copy share an instance family ID, a copy
 * group ID and one InstanceFrame, and each member also gets its own member ID. The helpers above
 * the class build such members and plain named groups. The cases cover reading numbers from
 * automatic group names, picking the next free name, finding copies a selection covers wholly,
 * frames following moves and turns, and copying markups as instances with their undo step.
 */
#include "CanvasPane.h"
#include "Near.h"
#include "TestSettingsStore.h"

#include "Persistence/UndoManager.h"
#include "Tools/MoveCopySession.h"

#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

// A member of an instance copy: one family, one copy group, one frame.
Markup member(const Markup& markup, const QUuid& family, const QUuid& group, const InstanceFrame& frame)
{
    // Starts from a copy of the given markup, so its id and geometry are kept; only the instance
    // fields and groupID are overwritten.
    Markup result = markup;
    result.instanceID = family;
    // A fresh member ID on every call, so two calls with the same family, group and frame give two
    // distinct members of one copy.
    result.instanceMemberID = QUuid::createUuid();
    result.groupID = group;
    result.instanceFrame = frame;
    return result;
}

// One instance copy of two rectangles, 200 points apart, added to the pane's drawing.
std::pair<Markup, Markup> addWholeCopy(CanvasPane& pane, const InstanceFrame& frame)
{
    // Both members share this family, this copy group and the given frame, so together they make
    // up the whole copy.
    const QUuid family = QUuid::createUuid();
    const QUuid copy = QUuid::createUuid();
    const Markup first = member(CanvasPane::rectangle(0, 100, 100, 40, 20), family, copy, frame);
    const Markup second = member(CanvasPane::rectangle(0, 300, 100, 40, 20), family, copy, frame);
    // Each member is added on its own; the returned pair holds the values as built, which callers
    // use as IDs and as the untouched state.
    for (const Markup& m : {first, second})
        pane.collection->add(m, "Add");
    return {first, second};
}

// Puts the markup alone in a fresh group with the given name and leaves its instance fields as
// they were, so a plain rectangle becomes a plain named group.
Markup namedInstance(Markup markup, const QString& groupName)
{
    markup.groupID = QUuid::createUuid();
    markup.groupName = groupName;
    return markup;
}

} // namespace

// Each private slot is one Qt Test case; automaticGroupNumbers runs once per row supplied by its
// _data slot.
class TestCanvasInstanceCopies : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // m_store is created once before the first test and lives until the test object is destroyed.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    // The rows fix the accepted form: exactly "Group", one space, an optional sign, then ASCII
    // digits to the end that fit in qint64. For example, "Group 03" gives 3, while "Group  3",
    // "group 3", "Group 3 " and "Group 3.0" give no number.
    void automaticGroupNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("plain") << QStringLiteral("Group 3") << std::optional<qint64>(3);
        QTest::newRow("leading zero") << QStringLiteral("Group 03") << std::optional<qint64>(3);
        QTest::newRow("plus sign") << QStringLiteral("Group +3") << std::optional<qint64>(3);
        QTest::newRow("minus sign") << QStringLiteral("Group -3") << std::optional<qint64>(-3);
        QTest::newRow("letter after") << QStringLiteral("Group 3a") << std::optional<qint64>();
        QTest::newRow("bare") << QStringLiteral("Group") << std::optional<qint64>();
        QTest::newRow("bare with space") << QStringLiteral("Group ") << std::optional<qint64>();
        QTest::newRow("sign alone") << QStringLiteral("Group +") << std::optional<qint64>();
        QTest::newRow("two spaces") << QStringLiteral("Group  3") << std::optional<qint64>();
        QTest::newRow("lower case") << QStringLiteral("group 3") << std::optional<qint64>();
        QTest::newRow("trailing space") << QStringLiteral("Group 3 ") << std::optional<qint64>();
        QTest::newRow("decimal") << QStringLiteral("Group 3.0") << std::optional<qint64>();
        // A digit outside ASCII gives no number, so only the ASCII digits 0 to 9 count.
        QTest::newRow("arabic-indic digit") << QStringLiteral("Group \u0663") << std::optional<qint64>();
        // The largest qint64 is still accepted; one more, in the overflow row, gives no number
        // rather than a wrapped value.
        QTest::newRow("largest") << QStringLiteral("Group 9223372036854775807")
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("overflow") << QStringLiteral("Group 9223372036854775808") << std::optional<qint64>();
        QTest::newRow("far overflow") << QStringLiteral("Group 99999999999999999999999999") << std::optional<qint64>();
    }

    void automaticGroupNumbers()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<qint64>, number);
        // autoGroupNumber is called on the class itself, so it needs no pane.
        QCOMPARE(CanvasController::autoGroupNumber(name), number);
    }

    void nextAutomaticGroupName()
    {
        CanvasPane pane(CanvasPane::drawing(2));
        // With no group names on either sheet, the first free name is Group 1.
        QCOMPARE(pane.canvas->nextAutoGroupName(), QStringLiteral("Group 1"));
        // Names on every sheet count; the gap is filled first; odd names occupy nothing.
        pane.collection->add(namedInstance(CanvasPane::rectangle(0, 10, 10), QStringLiteral("Group 1")), "Add");
        pane.collection->add(namedInstance(CanvasPane::rectangle(1, 10, 10), QStringLiteral("Group +2")), "Add");
        pane.collection->add(namedInstance(CanvasPane::rectangle(0, 30, 10), QStringLiteral("Group 4")), "Add");
        pane.collection->add(namedInstance(CanvasPane::rectangle(0, 50, 10), QStringLiteral("Group 3a")), "Add");
        pane.collection->add(namedInstance(CanvasPane::rectangle(0, 70, 10), QStringLiteral("Group 99999999999999999999")),
                             "Add");
        // Group 1 takes 1, "Group +2" on sheet 1 takes 2 and Group 4 takes 4; "Group 3a" and the
        // overflowing name yield no number, so the smallest free number is 3.
        QCOMPARE(pane.canvas->nextAutoGroupName(), QStringLiteral("Group 3"));
        // "Group 03" parses to 3, so 1 to 4 are all taken and the next free name is Group 5.
        pane.collection->add(namedInstance(CanvasPane::rectangle(1, 90, 10), QStringLiteral("Group 03")), "Add");
        QCOMPARE(pane.canvas->nextAutoGroupName(), QStringLiteral("Group 5"));
    }

    void fullyCoveredCopies()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        const QUuid family = QUuid::createUuid();
        const QUuid copyA = QUuid::createUuid(), copyB = QUuid::createUuid();
        const InstanceFrame frame{{0, 0}, 0, std::nullopt};
        const Markup a1 = member(CanvasPane::rectangle(0, 10, 10), family, copyA, frame);
        const Markup a2 = member(CanvasPane::rectangle(0, 70, 10), family, copyA, frame);
        const Markup b1 = member(CanvasPane::rectangle(0, 10, 110), family, copyB, frame);
        const Markup b2 = member(CanvasPane::rectangle(0, 70, 110), family, copyB, frame);
        // A plain group is no instance copy, however wholly it is given.
        const Markup plain = namedInstance(CanvasPane::rectangle(0, 200, 200), QStringLiteral("Group 1"));
        for (const Markup& m : {a1, a2, b1, b2, plain})
            pane.collection->add(m, "Add");
        // copyA has both members given but copyB only b1, so only copyA is reported; plain has a
        // group but no instance ID.
        QCOMPARE(pane.canvas->fullyCoveredInstanceGroups({a1, a2, b1, plain}), QSet<QUuid>{copyA});
        // Order does not matter: all four members are given, so both copies are covered.
        QCOMPARE(pane.canvas->fullyCoveredInstanceGroups({b2, a1, b1, a2}), (QSet<QUuid>{copyA, copyB}));
        // An empty selection covers nothing.
        QVERIFY(pane.canvas->fullyCoveredInstanceGroups({}).isEmpty());
    }

    void framesRideOnlyWithWholeCopies()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        const QUuid family = QUuid::createUuid();
        const QUuid whole = QUuid::createUuid(), partial = QUuid::createUuid();
        const InstanceFrame frame{{5, 5}, 10, std::nullopt};
        const Markup w = member(CanvasPane::rectangle(0, 10, 10), family, whole, frame);
        const Markup p1 = member(CanvasPane::rectangle(0, 10, 110), family, partial, frame);
        const Markup p2 = member(CanvasPane::rectangle(0, 70, 110), family, partial, frame);
        Markup loose = CanvasPane::rectangle(0, 300, 10);
        for (const Markup& m : {w, p1, p2, loose})
            pane.collection->add(m, "Add");

        // The originals hold all of copy "whole" (its only member w), one of the two members of
        // "partial", and a markup in no copy.
        const QList<Markup> originals{w, p1, loose};
        QList<Markup> finals;
        for (const Markup& m : originals)
            finals.append(m.translated(20, 0));
        // Originals and finals pair by index; the callback turns the frame of each member whose
        // copy is wholly among the originals.
        const QList<Markup> result = pane.canvas->ridingInstanceFrames(
            originals, finals, [](const InstanceFrame& f) { return f.translated(20, 0); });
        QCOMPARE(result.size(), 3);
        // w's anchor (5, 5) moved 20 in x gives (25, 5); its 10 degrees stay.
        QCOMPARE(result[0].instanceFrame, std::optional<InstanceFrame>(InstanceFrame{{25, 5}, 10, std::nullopt}));
        // A partly moved copy keeps its frame: the move is an edit of its definition.
        QCOMPARE(result[1].instanceFrame, std::optional<InstanceFrame>(frame));
        // A markup in no copy comes back exactly as its final.
        QCOMPARE(result[2], finals[2]);
        // Lists of different lengths pair as far as the shorter goes.
        QCOMPARE(
            pane.canvas->ridingInstanceFrames(originals, {finals[0]}, [](const InstanceFrame& f) { return f; }).size(),
            1);
    }

    void copyAsInstanceOfPlainMarkups()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(1, &undo));
        // This markup takes Group 1, so the sources' new group must take Group 2.
        pane.collection->add(namedInstance(CanvasPane::rectangle(0, 500, 300), QStringLiteral("Group 1")), "Add");
        Markup a = CanvasPane::rectangle(0, 100, 100, 40, 20);
        a.pinned = true;
        const Markup b = CanvasPane::rectangle(0, 160, 100, 40, 20);
        const Markup c = CanvasPane::rectangle(0, 100, 140, 100, 20);
        for (const Markup& m : {a, b, c})
            pane.collection->add(m, "Add");
        // Closes the undo group of the additions, so the action name checked below belongs to the
        // copy step.
        undo.closeGroup();

        // Passed values are stale once instanceCopies has rewritten the sources, so the stored
        // versions are read back below.
        const QList<Markup> copies = pane.canvas->instanceCopies({a, b, c}, 100, 0);
        QCOMPARE(copies.size(), 3);
        const Markup sa = *pane.collection->markup(a.id);
        const Markup sb = *pane.collection->markup(b.id);
        const Markup sc = *pane.collection->markup(c.id);
        // The sources form one new group with the next free name and one new family,
        // anchored at the centre of their combined bounds (100..200 × 100..160).
        QVERIFY(sa.groupID && sa.instanceID && sa.instanceMemberID);
        for (const Markup& s : {sa, sb, sc}) {
            QCOMPARE(s.groupID, sa.groupID);
            QCOMPARE(s.instanceID, sa.instanceID);
            QCOMPARE(s.groupName, std::optional<QString>(QStringLiteral("Group 2")));
            // The anchor (150, 130) is the centre of x 100..200 and y 100..160; the copies, offset
            // by (100, 0), expect (250, 130).
            QCOMPARE(s.instanceFrame, std::optional<InstanceFrame>(InstanceFrame{{150, 130}, 0, std::nullopt}));
        }
        QVERIFY(sa.instanceMemberID != sb.instanceMemberID && sb.instanceMemberID != sc.instanceMemberID);
        // The pin set on a survives on its source; the copies below are never pinned.
        QVERIFY(sa.isPinned());
        // Rewriting the sources is recorded as one undo step under this name.
        QCOMPARE(undo.undoActionName(), QStringLiteral("Copy as instance"));

        const QList<Markup> sources{sa, sb, sc};
        // Each copy pairs with the source at the same index: new id, one new group shared by all
        // copies, the same family and the same member ID as its source.
        for (qsizetype i = 0; i < 3; ++i) {
            const Markup& copy = copies[i];
            QVERIFY(copy.id != sources[i].id);
            QVERIFY(copy.groupID && copy.groupID != sa.groupID);
            QCOMPARE(copy.groupID, copies[0].groupID);
            QCOMPARE(copy.instanceID, sa.instanceID);
            QCOMPARE(copy.instanceMemberID, sources[i].instanceMemberID);
            QCOMPARE(copy.groupName, sa.groupName);
            QVERIFY(!copy.isPinned());
            // Only the first point is checked, shifted 100 in x from its source.
            QVERIFY(near(copy.points[0], {sources[i].points[0].x + 100, sources[i].points[0].y}));
            QCOMPARE(copy.instanceFrame, std::optional<InstanceFrame>(InstanceFrame{{250, 130}, 0, std::nullopt}));
        }
    }

    void copyAsInstanceOfAWholeGroupKeepsIt()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        Markup a = namedInstance(CanvasPane::rectangle(0, 100, 100), QStringLiteral("Stair"));
        Markup b = CanvasPane::rectangle(0, 200, 100);
        b.groupID = a.groupID;
        b.groupName = a.groupName;
        b.groupMMPerPoint = 2.0;
        a.groupMMPerPoint = 2.0;
        // The groupFrame markup carries the group's ID but is not a member that gets copied.
        Markup frame = makeMarkup(MarkupKind::groupFrame, {{90, 90}, {260, 140}});
        frame.groupID = a.groupID;
        for (const Markup& m : {a, b, frame})
            pane.collection->add(m, "Add");
        // The group is given wholly, its frame included, so the sources keep their group and the
        // copies take its name and scale under a new group ID.
        const QList<Markup> copies = pane.canvas->instanceCopies({frame, a, b}, 0, -50);
        // The frame is never copied; the group keeps its identity, name and scale.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(pane.collection->markup(a.id)->groupID, a.groupID);
        QCOMPARE(copies[0].groupName, std::optional<QString>(QStringLiteral("Stair")));
        QCOMPARE(copies[1].groupMMPerPoint, std::optional<double>(2.0));
        QVERIFY(copies[0].groupID != a.groupID);

        // Part of a group: the sources move to a group of their own.
        CanvasPane other(CanvasPane::drawing(1));
        // A second pane with a and b but no group frame, so giving a alone is only part of the
        // group.
        for (const Markup& m : {a, b})
            other.collection->add(m, "Add");
        // Copying a alone moves a into a new group while b stays in the old one.
        other.canvas->instanceCopies({a}, 10, 0);
        QVERIFY(other.collection->markup(a.id)->groupID != a.groupID);
        QCOMPARE(other.collection->markup(b.id)->groupID, a.groupID);
    }

    void copyAsInstanceOfExistingCopies()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(1, &undo));
        const QUuid family = QUuid::createUuid();
        const QUuid copyA = QUuid::createUuid(), copyB = QUuid::createUuid();
        // Anchor (40, 20), 30 degrees and true for the third field; all three ride with whole
        // copies below.
        const InstanceFrame frame{{40, 20}, 30, true};
        Markup a1 = member(CanvasPane::rectangle(0, 10, 10), family, copyA, frame);
        a1.pinned = true;
        const Markup a2 = member(CanvasPane::rectangle(0, 70, 10), family, copyA, frame);
        const Markup b1 = member(CanvasPane::rectangle(0, 10, 110), family, copyB, frame);
        const Markup b2 = member(CanvasPane::rectangle(0, 70, 110), family, copyB, frame);
        for (const Markup& m : {a1, a2, b1, b2})
            pane.collection->add(m, "Add");
        undo.closeGroup();
        // steps records the undo stack size after the additions, to compare after the copy.
        const int steps = undo.stack()->count();

        // The whole copy A joins its family again; only b1 of copy B becomes a plain markup.
        const QList<Markup> copies = pane.canvas->instanceCopies({a1, a2, b1}, 5, 7);
        QCOMPARE(copies.size(), 3);
        for (int i : {0, 1}) {
            QCOMPARE(copies[i].instanceID, std::optional<QUuid>(family));
            QVERIFY(copies[i].groupID && *copies[i].groupID != copyA);
            QCOMPARE(copies[i].groupID, copies[0].groupID);
            // Anchor (40, 20) moved by (5, 7) gives (45, 27); the degrees and the third field are
            // kept.
            QCOMPARE(copies[i].instanceFrame, std::optional<InstanceFrame>(InstanceFrame{{45, 27}, 30, true}));
            QVERIFY(!copies[i].isPinned());
        }
        // A re-copied member keeps its member ID, so it matches a1 in its family.
        QCOMPARE(copies[0].instanceMemberID, a1.instanceMemberID);
        // b1, taken without the rest of copy B, loses family, member ID, frame and group; its
        // first point (10, 110) moved by (5, 7) lands at (15, 117).
        QCOMPARE(copies[2].instanceID, std::nullopt);
        QCOMPARE(copies[2].instanceMemberID, std::nullopt);
        QCOMPARE(copies[2].instanceFrame, std::nullopt);
        QCOMPARE(copies[2].groupID, std::nullopt);
        QVERIFY(near(copies[2].points[0], {15, 117}));
        // The existing copies are not rewritten.
        QCOMPARE(*pane.collection->markup(a1.id), a1);
        QCOMPARE(*pane.collection->markup(b1.id), b1);
        undo.closeGroup();
        // No source needed rewriting, so the copy added no undo step.
        QCOMPARE(undo.stack()->count(), steps);
        // An empty selection gives no copies.
        QVERIFY(pane.canvas->instanceCopies({}, 1, 1).isEmpty());
    }

    void rotationTurnsWholeCopiesFrames()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        const InstanceFrame frame{{100, 100}, 0, std::nullopt};
        const auto [a1, a2] = addWholeCopy(pane, frame);
        // Only one of two members turns: the frame stays.
        pane.canvas->applyRotation(90, {a1});
        QCOMPARE(pane.collection->markup(a1.id)->instanceFrame, std::optional<InstanceFrame>(frame));
        // Both turn: the anchor turns about the centre of their combined bounds.
        const QList<Markup> both{*pane.collection->markup(a1.id), a2};
        const PageRect bounds = SavedTool::combinedBounds(both);
        // The pivot is worked out the same way as the canvas does, from the combined bounds before
        // the turn.
        const PagePoint pivot{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        pane.canvas->applyRotation(90, both);
        for (const QUuid& id : {a1.id, a2.id}) {
            const Markup turned = *pane.collection->markup(id);
            // The frame had 0 degrees, so one turn of 90 gives 90.
            QCOMPARE(turned.instanceFrame->degrees, 90.0);
            // The anchor is compared within 1e-6, as turning about the pivot uses floating-point
            // trigonometry.
            QVERIFY(near(turned.instanceFrame->anchor, frame.rotated(90, pivot).anchor, 1e-6));
        }
    }

    // The instrument's move and rotate, and the rotation typed for the selection, carry a
    // whole copy's frame; a copy only partly acted on keeps its frame.
    void theInstrumentCarriesWholeCopiesFrames()
    {
        CanvasPane pane(CanvasPane::drawing(1));
        const InstanceFrame frame{{100, 100}, 0, std::nullopt};
        const auto [a1, a2] = addWholeCopy(pane, frame);
        // Reads the frame as stored now; every member checked here has one.
        const auto frameOf = [&](const QUuid& id) { return *pane.collection->markup(id)->instanceFrame; };

        // Move by two clicks: the anchor moves as the members do.
        pane.canvas->select({a1.id, a2.id});
        // The first click sets the base point and the second the target, so the offset (30, -10)
        // takes the anchor (100, 100) to (130, 90).
        MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::move);
        pane.canvas->session<MoveCopySession>()->click({0, 0});
        pane.canvas->session<MoveCopySession>()->click({30, -10});
        QCOMPARE(frameOf(a1.id).anchor, (PagePoint{130, 90}));
        QCOMPARE(frameOf(a2.id).anchor, (PagePoint{130, 90}));

        // Rotate about a base point by a typed angle.
        pane.canvas->select({a1.id, a2.id});
        MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::rotate);
        // The base point equals the anchor (130, 90), so turning by 45 degrees leaves the anchor
        // in place and sets the degrees to 45.
        pane.canvas->session<MoveCopySession>()->click({130, 90});
        pane.canvas->session<MoveCopySession>()->commitRotation(45);
        QCOMPARE(frameOf(a1.id).degrees, 45.0);
        QVERIFY(near(frameOf(a2.id).anchor, PagePoint{130, 90}, 1e-9));

        // The rotation field's angle: the difference turns the frame too.
        pane.canvas->select({a1.id, a2.id});
        // The frame goes from 45 to 105 degrees, a turn of 60, on both members.
        pane.canvas->setSelectionRotation(60);
        QCOMPARE(frameOf(a1.id).degrees, 105.0);
        QCOMPARE(frameOf(a2.id).degrees, 105.0);

        // Only one member moved: the copy's frame stays where it was.
        const InstanceFrame before = frameOf(a1.id);
        // Only a1 is selected, so copy a is only partly moved.
        pane.canvas->select({a1.id});
        MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::move);
        pane.canvas->session<MoveCopySession>()->click({0, 0});
        pane.canvas->session<MoveCopySession>()->click({50, 0});
        QCOMPARE(frameOf(a1.id), before);
    }

    // A copy moved whole, again and again by odd distances, leaves its sibling exactly as it
    // was: the projection's round-off is no edit of the sibling.
    void aCopyMovedWholeLeavesItsSiblingAlone()
    {
        UndoManager undo;
        CanvasPane pane(CanvasPane::drawing(1, &undo));
        const QUuid family = QUuid::createUuid();
        // The anchors differ by exactly (300, 400), the offset b is built with below.
        const InstanceFrame frameA{{507.3570671378091, 704.1844522968197}, 0, std::nullopt};
        const InstanceFrame frameB{{207.3570671378091, 304.1844522968197}, 0, std::nullopt};
        Markup a = member(makeMarkup(MarkupKind::rectangle,
                                     {{537.7791519434629, 748.2183745583038}, {659.4674911660775, 660.1505300353356}}),
                          family, QUuid::createUuid(), frameA);
        // b keeps a's family and member ID but gets its own id, group and frame, so it is a
        // sibling copy of a.
        Markup b = a.translated(-300, -400);
        b.id = QUuid::createUuid();
        b.groupID = QUuid::createUuid();
        b.instanceFrame = frameB;
        for (const Markup& m : {a, b})
            pane.collection->add(m, "Add");
        undo.closeGroup();
        // Forty moves of a by offsets such as (i/3 + 0.1, -i/7), which binary fractions cannot
        // hold exactly; after each, b must still compare equal to its original, field for field.
        for (int i = 1; i <= 40; ++i) {
            pane.canvas->select({a.id});
            MoveCopySession::begin(*pane.canvas, CanvasController::MoveCopyMode::move);
            pane.canvas->session<MoveCopySession>()->click({0, 0});
            pane.canvas->session<MoveCopySession>()->click({i / 3.0 + 0.1, -i / 7.0});
            // Each move is closed as its own undo step before b is checked.
            undo.closeGroup();
            QCOMPARE(*pane.collection->markup(b.id), b);
        }
    }
};

// QTEST_MAIN builds the application object and runs every private slot of the class in order.
QTEST_MAIN(TestCanvasInstanceCopies)
#include "TestCanvasInstanceCopies.moc"
