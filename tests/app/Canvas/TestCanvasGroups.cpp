// Groups, group scales and instance copies on a canvas over a drawing with undo: what
// Group, Ungroup, renaming, framing and scaling write, which scale governs a point, and
// that every user action is one undo step under its own name, the frame and the
// synchronised copies included.
#include "CanvasPane.h"
#include "TestSettingsStore.h"

#include "MarkupModel/TriangleSpec.h"
#include "Persistence/UndoManager.h"

#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Test fixture that pairs an undo manager with a canvas pane, so each test can count undo steps,
// read their names and undo or redo them.
struct GroupPane
{
    UndoManager undo;
    // The manager is declared first, so it is built before the pane that is given its address and
    // destroyed after it.
    CanvasPane pane{CanvasPane::drawing(3, &undo)};

    // Both accessors dereference the pane's pointers without a check; they rely on
    // CanvasPane::drawing having filled them.
    CanvasController& canvas() { return *pane.canvas; }
    MarkupCollection& collection() { return *pane.collection; }

    // Adds markups as a step of their own and returns them as stored.
    QList<Markup> add(const QList<Markup>& markups)
    {
        // Every markup is written under the same name "Add"; closing the group right after makes
        // them one step, so a later steps() count starts after them.
        for (const Markup& markup : markups)
            collection().add(markup, QStringLiteral("Add"));
        undo.closeGroup();
        // The given list is returned unchanged; the ids a test later looks up are the markups' own
        // ids, so nothing needs to be read back.
        return markups;
    }
    // The stack index counts the steps that undo can take back, so it falls by one on undo and
    // rises again on redo.
    int steps() const { return undo.stack()->index(); }
    // Ends the step under way as the end of the event loop's turn does.
    void close() { undo.closeGroup(); }
    // The canvas's answer includes a group's frame markup as well as its members, which is why the
    // counts below are one higher than the number of drawn members.
    QList<Markup> members(const QUuid& group) { return canvas().markupsInGroup(group); }
    // Scans every markup in the collection, on every page, and keeps only the group frames.
    QList<Markup> frames()
    {
        QList<Markup> result;
        for (const Markup& markup : collection().all()) {
            if (markup.kind == MarkupKind::groupFrame)
                result.append(markup);
        }
        return result;
    }
    void selectAll(const QList<Markup>& markups)
    {
        QSet<QUuid> ids;
        for (const Markup& markup : markups)
            ids.insert(markup.id);
        // select replaces the whole selection with these ids rather than adding to it.
        canvas().select(ids);
    }
    // Gives the page one calibration of mmPerPoint, replacing its metadata as a whole, and closes
    // the group so the calibration is a step of its own.
    void calibrate(double mmPerPoint, int page = 0)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        collection().setMetadata(metadata, page, QStringLiteral("Calibrate page"));
        undo.closeGroup();
    }
};

// Each call makes a fresh group id, so two markups named alike here still belong to different
// groups.
Markup named(Markup markup, const QString& group)
{
    markup.groupID = QUuid::createUuid();
    markup.groupName = group;
    return markup;
}

Markup lengthMeasurement(double x, double y, double mmPerPoint, MeasurementType type = MeasurementType::length)
{
    Markup markup = makeMarkup(MarkupKind::line, {{x, y}, {x + 40, y}});
    MeasurementInfo info;
    info.type = type;
    info.mmPerPoint = mmPerPoint;
    markup.measurement = info;
    return markup;
}

// A copy of a family: one rectangle member at (x, y) anchored there.
Markup copyMember(const QUuid& family, const QUuid& copy, const QUuid& member, double x, double y)
{
    // A 20 by 10 rectangle. Copies of one family share instanceID and instanceMemberID, while
    // groupID tells the copies apart; the anchor sits on the rectangle's own corner with no turn.
    Markup markup = CanvasPane::rectangle(0, x, y, 20, 10);
    markup.instanceID = family;
    markup.groupID = copy;
    markup.instanceMemberID = member;
    markup.groupName = QStringLiteral("Door");
    markup.instanceFrame = InstanceFrame{{x, y}, 0, std::nullopt};
    return markup;
}

} // namespace

class TestCanvasGroups : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSettingsStore> m_store;

private slots:
    // One settings store serves every test function and is kept until the test object is
    // destroyed.
    void initTestCase() { m_store = std::make_unique<TestSettingsStore>(); }

    void automaticNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{} << "Group 1";
        // Names 1, 2 and 4 are taken, so the lowest free number, 3, is used.
        QTest::newRow("gap") << QStringList{"Group 1", "Group 2", "Group 4"} << "Group 3";
        // "Group 03" counts as 3, so 1 to 3 are taken and the next is 4.
        QTest::newRow("leading zero occupies") << QStringList{"Group 1", "Group 2", "Group 03"} << "Group 4";
        // "3a" is not a number, so 3 is still free.
        QTest::newRow("suffix occupies nothing") << QStringList{"Group 1", "Group 2", "Group 3a"} << "Group 3";
        // "+1" is read as 1, so the next is 2.
        QTest::newRow("sign allowed") << QStringList{"Group +1"} << "Group 2";
        // None of these match: one has no number, one is lower case and one has two spaces, so
        // numbering starts at 1.
        QTest::newRow("bare and lower case") << QStringList{"Group", "group 1", "Group  1"} << "Group 1";
        // A number too large for 64 bits and a negative number take no slot.
        QTest::newRow("beyond 64 bits") << QStringList{"Group 99999999999999999999999", "Group -5"} << "Group 1";
    }

    void automaticNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, next);
        GroupPane p;
        QList<Markup> markups;
        for (int i = 0; i < present.size(); ++i)
            markups.append(named(CanvasPane::rectangle(i % 2 ? 1 : 0, 10 * i, 10), present[i]));
        p.add(markups);
        QCOMPARE(p.canvas().nextAutoGroupName(), next);
    }

    // Group takes the frame into its one step, named "Group"; one undo takes both back.
    void groupingIsOneStepWithItsFrame()
    {
        GroupPane p;
        const QList<Markup> markups = p.add({named(CanvasPane::rectangle(0, 10, 10), "Group 1"),
                                             CanvasPane::rectangle(0, 100, 100), CanvasPane::rectangle(0, 200, 100)});
        // The first markup already carries "Group 1" and is left out of the selection; it only
        // takes that name away.
        p.selectAll({markups[1], markups[2]});
        QVERIFY(p.canvas().canGroupSelection());
        const int before = p.steps();
        p.canvas().groupSelectedMarkups();
        p.close();
        // The frame is written inside the grouping step, so the index rises by exactly one.
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Group"));
        const std::optional<QUuid> group = p.collection().markup(markups[1].id)->groupID;
        QVERIFY(group);
        const QList<Markup> members = p.members(*group);
        QCOMPARE(members.size(), 3); // two members and the frame
        for (const Markup& member : members) {
            // Both members were unnamed, so they get the automatic name, and "Group 1" is already
            // used.
            QCOMPARE(member.groupName, QStringLiteral("Group 2"));
            QCOMPARE(member.groupFramed, true);
            QVERIFY(!member.groupMMPerPoint);
        }
        const Markup frame = p.frames().first();
        QCOMPARE(frame.groupID, group);
        // The members span (100, 100) to (250, 130). The frame reaches 10 points beyond on each
        // side: (90, 90) to (260, 140).
        QCOMPARE(frame.points.first(), (PagePoint{90, 90}));
        QCOMPARE(frame.points.last(), (PagePoint{260, 140}));
        // After grouping, the group itself is selected; it cannot be grouped again but can be
        // ungrouped.
        QCOMPARE(p.canvas().selectionGroupID(), group);
        QVERIFY(!p.canvas().canGroupSelection());
        QVERIFY(p.canvas().canUngroupSelection());

        // A single undo removes the frame and the members' group id together.
        QVERIFY(p.undo.undo());
        QVERIFY(p.frames().isEmpty());
        QVERIFY(!p.collection().markup(markups[1].id)->groupID);
        // Redo restores both and puts the index back where it was after grouping, with no extra
        // step.
        QVERIFY(p.undo.redo());
        QCOMPARE(p.frames().size(), 1);
        QCOMPARE(p.members(*group).size(), 3);
        QCOMPARE(p.steps(), before + 1);
    }

    void groupAttributesComeFromTheMembers_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("names");
        QTest::addColumn<QList<std::optional<double>>>("scales");
        QTest::addColumn<QList<std::optional<bool>>>("frames");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<double>>("scale");
        QTest::addColumn<bool>("framed");
        using N = std::optional<QString>;
        using S = std::optional<double>;
        using F = std::optional<bool>;
        // Both members carry the same name, so it is kept.
        QTest::newRow("same name kept") << QList<N>{"Stair", "Stair"} << QList<S>{{}, {}} << QList<F>{{}, {}} << "Stair"
                                        << S() << true;
        // The names differ, because one member has none, so the group gets an automatic name.
        QTest::newRow("one unnamed") << QList<N>{"Stair", {}} << QList<S>{{}, {}} << QList<F>{{}, {}} << "Group 1"
                                     << S() << true;
        // Differing scales leave the group with no scale.
        QTest::newRow("scale and none") << QList<N>{{}, {}} << QList<S>{2.0, {}} << QList<F>{{}, {}} << "Group 1" << S()
                                        << true;
        QTest::newRow("same scale") << QList<N>{{}, {}} << QList<S>{2.0, 2.0} << QList<F>{{}, {}} << "Group 1" << S(2.0)
                                    << true;
        // The group goes unframed only when every member says so.
        QTest::newRow("all unframed") << QList<N>{{}, {}} << QList<S>{{}, {}} << QList<F>{false, false} << "Group 1"
                                      << S() << false;
        // An unset flag counts as framed, so one false among unset values still gives a frame.
        QTest::newRow("mixed frames") << QList<N>{{}, {}} << QList<S>{{}, {}} << QList<F>{false, {}} << "Group 1" << S()
                                      << true;
    }

    void groupAttributesComeFromTheMembers()
    {
        QFETCH(QList<std::optional<QString>>, names);
        QFETCH(QList<std::optional<double>>, scales);
        QFETCH(QList<std::optional<bool>>, frames);
        QFETCH(QString, name);
        QFETCH(std::optional<double>, scale);
        QFETCH(bool, framed);
        GroupPane p;
        QList<Markup> markups;
        // Lines start at x = 50 and x = 150, each with its own scale of 0.5.
        for (int i = 0; i < names.size(); ++i) {
            Markup markup = lengthMeasurement(50 + 100 * i, 50, 0.5);
            // Only a markup that carries some group attribute gets a group id; the others enter as
            // loose markups.
            if (names[i] || scales[i] || frames[i])
                markup.groupID = QUuid::createUuid();
            markup.groupName = names[i];
            markup.groupMMPerPoint = scales[i];
            markup.groupFramed = frames[i];
            markups.append(markup);
        }
        p.add(markups);
        p.selectAll(markups);
        // The collection is read without closing the step, so the rewrite is visible inside the
        // open step.
        p.canvas().groupSelectedMarkups();
        for (const Markup& markup : markups) {
            const Markup grouped = *p.collection().markup(markup.id);
            QCOMPARE(grouped.groupName, name);
            QCOMPARE(grouped.groupMMPerPoint, scale);
            QCOMPARE(grouped.groupFramed, framed);
            // Measurements follow a group scale; without one they keep theirs.
            QCOMPARE(grouped.measurement->mmPerPoint, scale.value_or(0.5));
        }
    }

    // Ctrl G on nothing: a framed empty group is entered; the next markup joins it.
    void groupingNothingEntersAnEmptyGroup()
    {
        GroupPane p;
        p.add({named(CanvasPane::rectangle(0, 10, 10), "Group 1")});
        const int before = p.steps();
        // With nothing selected, grouping is still offered; it enters an empty group instead of
        // writing anything.
        p.canvas().select({});
        QVERIFY(p.canvas().canGroupSelection());
        p.canvas().groupSelectedMarkups();
        p.close();
        QCOMPARE(p.steps(), before); // nothing written
        const std::optional<QUuid> group = p.canvas().editingGroupID();
        QVERIFY(group);
        // The empty group's seed holds its future name. "Group 1" is taken by the markup added
        // above.
        QCOMPARE(p.canvas().emptyGroupSeed(*group)->name, QStringLiteral("Group 2"));
        QVERIFY(p.canvas().editingGroupFramed());
        // A scale set on an empty group goes into its seed, since there is no member yet to
        // rewrite.
        QVERIFY(p.canvas().setGroupScale(2.0, *group));
        QCOMPARE(p.canvas().emptyGroupSeed(*group)->scale, 2.0);

        // The new line takes the seed's name and scale, and its frame is written in the same step.
        // The step keeps the caller's name, "Add line", not "Group".
        p.canvas().addMarkup(lengthMeasurement(100, 100, 0.5), QStringLiteral("Add line"));
        p.close();
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Add line"));
        const QList<Markup> members = p.members(*group);
        QCOMPARE(members.size(), 2); // the line and its frame
        const Markup line = members.first().kind == MarkupKind::line ? members.first() : members.last();
        QCOMPARE(line.groupName, QStringLiteral("Group 2"));
        QCOMPARE(line.groupMMPerPoint, 2.0);
        // The line's own scale of 0.5 is rewritten to the group's 2.0.
        QCOMPARE(line.measurement->mmPerPoint, 2.0);
        // Undoing the add removes the line and its frame together, leaving the group with no
        // markups.
        QVERIFY(p.undo.undo());
        QVERIFY(p.members(*group).isEmpty());
    }

    void ungroupRemovesTheFrameAndKeepsTheSelection()
    {
        GroupPane p;
        const QList<Markup> markups = p.add({CanvasPane::rectangle(0, 10, 10), CanvasPane::rectangle(0, 100, 10)});
        p.selectAll(markups);
        p.canvas().groupSelectedMarkups();
        p.close();
        // selectionGroupID is read while the new group is still selected, right after grouping.
        const QUuid group = *p.canvas().selectionGroupID();
        p.canvas().select({});
        // groupSelection of one member returns the whole group: both members and the frame, 3 ids
        // in all.
        p.canvas().select(p.canvas().groupSelection(*p.collection().markup(markups[0].id)));
        QCOMPARE(p.canvas().selectedIDs().size(), 3);
        // Inside the group, the frame is selected along with the members before ungrouping.
        p.canvas().beginEditingGroup(group);
        p.selectAll(p.members(group));
        p.canvas().ungroupSelectedMarkups();
        p.close();
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Ungroup"));
        // Ungrouping ends the edit of the group.
        QVERIFY(!p.canvas().editingGroupID());
        QVERIFY(p.frames().isEmpty());
        // The frame's id leaves the selection with the frame; the two former members stay
        // selected.
        QCOMPARE(p.canvas().selectedIDs(), (QSet<QUuid>{markups[0].id, markups[1].id}));
        for (const Markup& markup : markups) {
            const Markup loose = *p.collection().markup(markup.id);
            // Ungrouping clears the group id, the name and the frame flag.
            QVERIFY(!loose.groupID && !loose.groupName && !loose.groupFramed);
        }
    }

    void pinnedMembersRefuseGroupingEditingAndScaling()
    {
        GroupPane p;
        Markup pinned = CanvasPane::rectangle(0, 10, 10);
        pinned.pinned = true;
        const QList<Markup> markups = p.add({pinned, CanvasPane::rectangle(0, 100, 10)});
        p.selectAll(markups);
        // A pinned markup in the selection blocks grouping, and an attempt anyway changes nothing.
        QVERIFY(!p.canvas().canGroupSelection());
        p.canvas().groupSelectedMarkups();
        QVERIFY(!p.collection().markup(markups[1].id)->groupID);

        // A group that came with a pinned member from a file.
        const QUuid group = QUuid::createUuid();
        // The shared group id is written straight into each markup, so the group exists with its
        // pinned member without going through grouping.
        for (const Markup& markup : markups) {
            Markup grouped = markup;
            grouped.groupID = group;
            p.collection().update(grouped, markup, QStringLiteral("Group"));
        }
        p.close();
        const int before = p.steps();
        p.canvas().beginEditingGroup(group);
        // Editing is refused while a member is pinned, so no group is entered.
        QVERIFY(!p.canvas().editingGroupID());
        QVERIFY(!p.canvas().setGroupScale(2.0, group));
        p.close();
        // Neither refusal leaves a step, and no member gains a scale.
        QCOMPARE(p.steps(), before);
        for (const Markup& member : p.members(group))
            QVERIFY(!member.groupMMPerPoint);
    }

    void renamingTrimsAndBlankClears()
    {
        GroupPane p;
        const QList<Markup> markups = p.add({CanvasPane::rectangle(0, 10, 10), CanvasPane::rectangle(0, 100, 10)});
        p.selectAll(markups);
        p.canvas().groupSelectedMarkups();
        p.close();
        // Leading and trailing spaces and the newline are trimmed before storing.
        p.canvas().setGroupName(QStringLiteral("  Core wall \n"));
        p.close();
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Rename group"));
        QCOMPARE(p.canvas().selectionGroupName(), QStringLiteral("Core wall"));
        // The frame carries the group name as well as the members.
        QCOMPARE(p.frames().first().groupName, QStringLiteral("Core wall"));
        // A name that is blank after trimming clears the name instead of storing an empty one.
        p.canvas().setGroupName(QStringLiteral("   "));
        p.close();
        for (const Markup& markup : markups)
            QVERIFY(!p.collection().markup(markup.id)->groupName);
    }

    void framingAndUnframing()
    {
        GroupPane p;
        Markup unframed = CanvasPane::rectangle(0, 10, 10);
        unframed.groupFramed = false;
        Markup also = CanvasPane::rectangle(0, 100, 10);
        also.groupFramed = false;
        const QList<Markup> markups = p.add({unframed, also});
        p.selectAll(markups);
        p.canvas().groupSelectedMarkups();
        p.close();
        // Grouping two markups that are both marked unframed writes no frame.
        QVERIFY(p.frames().isEmpty());
        const QUuid group = *p.canvas().selectionGroupID();
        QVERIFY(!p.canvas().selectionGroupFramed());
        // Framing writes a frame as its own named step.
        p.canvas().setGroupFramed(true, group);
        p.close();
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Frame group"));
        QCOMPARE(p.frames().size(), 1);
        p.canvas().setGroupFramed(false, group);
        p.close();
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Remove group frame"));
        QVERIFY(p.frames().isEmpty());
        // Removing the frame leaves the members with groupFramed false rather than unset.
        for (const Markup& markup : markups)
            QVERIFY(!p.collection().markup(markup.id)->groupFramed);
    }

    // 1:50 rewrites lengths, paths, areas and page-scale triangles, not counts; again: no step.
    void settingAGroupScale()
    {
        GroupPane p;
        // 72 points to the inch and 25.4 mm to the inch: at 1:100 one point covers 100 × 25.4 / 72
        // ≈ 35.28 mm of the real object.
        p.calibrate(100 * 25.4 / 72);
        Markup triangle = makeMarkup(MarkupKind::triangle, {{300, 300}, {340, 300}, {340, 260}});
        TriangleSpec spec = triangle.triangleSpec();
        // A triangle set to follow the page scale, starting at one unit per point.
        spec.usesPageScale = true;
        spec.unitsPerPoint = 1;
        triangle.triangle = spec;
        const QList<Markup> markups =
            p.add({lengthMeasurement(10, 10, 1), lengthMeasurement(10, 50, 1, MeasurementType::area),
                   lengthMeasurement(10, 90, 1, MeasurementType::count), triangle});
        p.selectAll(markups);
        p.canvas().groupSelectedMarkups();
        p.close();
        const QUuid group = *p.canvas().selectionGroupID();
        // Scale 1:50, about 17.64 mm per point.
        const double fifty = 50 * 25.4 / 72;
        const int before = p.steps();
        QVERIFY(p.canvas().setGroupScale(fifty, group));
        p.close();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Set group scale"));
        QCOMPARE(p.collection().markup(markups[0].id)->measurement->mmPerPoint, fifty);
        QCOMPARE(p.collection().markup(markups[1].id)->measurement->mmPerPoint, fifty);
        // The count measurement keeps its scale of 1.
        QCOMPARE(p.collection().markup(markups[2].id)->measurement->mmPerPoint, 1.0);
        QCOMPARE(p.collection().markup(markups[3].id)->triangle->unitsPerPoint, fifty);
        // Setting the same scale again reports success but adds no step.
        QVERIFY(p.canvas().setGroupScale(fifty, group));
        p.close();
        QCOMPARE(p.steps(), before + 1);

        // Back to the sheet's scale.
        QVERIFY(p.canvas().setGroupScale(std::nullopt, group));
        p.close();
        QCOMPARE(p.collection().markup(markups[0].id)->measurement->mmPerPoint, 100 * 25.4 / 72);
        QVERIFY(!p.collection().markup(markups[0].id)->groupMMPerPoint);
    }

    void aScaleIsAFiniteNumberAboveZero_data()
    {
        QTest::addColumn<double>("scale");
        // Each of these values is refused and leaves no step.
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void aScaleIsAFiniteNumberAboveZero()
    {
        QFETCH(double, scale);
        GroupPane p;
        const QList<Markup> markups = p.add({lengthMeasurement(10, 10, 1), lengthMeasurement(10, 50, 1)});
        p.selectAll(markups);
        p.canvas().groupSelectedMarkups();
        p.close();
        const int before = p.steps();
        QVERIFY(!p.canvas().setGroupScale(scale, *p.canvas().selectionGroupID()));
        p.close();
        QCOMPARE(p.steps(), before);
    }

    // The inner of nested scaled groups wins; 10 points outside a framed group's members
    // still lies inside it; a group being edited governs everywhere.
    void whichScaleGovernsAPoint()
    {
        GroupPane p;
        // The page's own scale is 7.0, which applies outside any scaled group.
        p.calibrate(7.0);
        // Outer rectangle from (100, 100) to (400, 300), framed at 2.0. Inner rectangle from (150,
        // 150) to (200, 200), scaled at 3.0.
        Markup outer = CanvasPane::rectangle(0, 100, 100, 300, 200);
        outer.groupID = QUuid::createUuid();
        outer.groupMMPerPoint = 2.0;
        outer.groupFramed = true;
        Markup inner = CanvasPane::rectangle(0, 150, 150, 50, 50);
        inner.groupID = QUuid::createUuid();
        inner.groupMMPerPoint = 3.0;
        p.add({outer, inner});
        // Processing events lets the frame be written. Exactly one frame exists, for the outer
        // group, whose groupFramed is true.
        QCoreApplication::processEvents();
        QCOMPARE(p.frames().size(), 1);
        // A point with no calibration reads as 0.0.
        const auto scaleAt = [&](double x, double y) {
            const std::optional<PageCalibration> calibration = p.canvas().effectiveCalibration({x, y}, 0);
            return calibration ? calibration->mmPerPoint : 0.0;
        };
        // (175, 175) lies in both groups, and the inner one wins.
        QCOMPARE(scaleAt(175, 175), 3.0);
        QCOMPARE(scaleAt(300, 250), 2.0);
        // The frame runs 10 points beyond the outer member, from x = 90, so (95, 95) counts as
        // inside it.
        QCOMPARE(scaleAt(95, 95), 2.0); // within the frame
        QCOMPARE(scaleAt(85, 95), 7.0); // beyond it
        QCOMPARE(scaleAt(500, 380), 7.0);
        // Page 1 has no calibration and no group.
        QCOMPARE(p.canvas().effectiveCalibration({10, 10}, 1), std::nullopt);
        p.canvas().beginEditingGroup(*inner.groupID);
        // While the inner group is edited its scale applies everywhere, even off the group and on
        // page 1.
        QCOMPARE(scaleAt(500, 380), 3.0);
        QCOMPARE(p.canvas().effectiveCalibration({10, 10}, 1)->mmPerPoint, 3.0);
        QCOMPARE(p.canvas().workingCalibration()->mmPerPoint, 3.0);
        // After the edit ends, the working scale falls back to the page's 7.0.
        p.canvas().endEditingGroup();
        QCOMPARE(p.canvas().workingCalibration()->mmPerPoint, 7.0);
    }

    // A dimension edit has a scale on a calibrated sheet or in a scaled group.
    void dimensionEditHasScale()
    {
        GroupPane p;
        // The sheet here has no calibration, so any scale must come from a group.
        const QList<Markup> markups = p.add({CanvasPane::rectangle(0, 10, 10), CanvasPane::rectangle(0, 100, 10)});
        // The edit opens on the width's chip, which shows only where there is a scale.
        const CanvasController::ShapeDimension width{CanvasController::ShapeDimension::Kind::boxWidth};
        p.canvas().select({markups[0].id});
        p.canvas().beginDimensionEdit(width);
        QVERIFY(!p.canvas().dimensionEditHasScale());
        p.canvas().endDimensionEdit();
        p.selectAll(markups);
        p.canvas().groupSelectedMarkups();
        // No close comes between grouping and setting the scale; the group's id is read from the
        // selection.
        QVERIFY(p.canvas().setGroupScale(2.0, *p.canvas().selectionGroupID()));
        p.canvas().select({markups[0].id});
        // The same member, once in a group scaled at 2.0, gives the edit a scale.
        p.canvas().beginDimensionEdit(width);
        QVERIFY(p.canvas().dimensionEditHasScale());
    }

    // One whole copy with two plain markups: the plain ones join the copy with fresh member
    // ids, and every sibling gains them in the same "Group" step. Part of a copy with a
    // plain markup is grouped plainly and leaves its family.
    void groupingIntoAnInstanceCopy()
    {
        GroupPane p;
        const QUuid family = QUuid::createUuid();
        const QUuid member = QUuid::createUuid();
        // Both copies hold one rectangle with the same member id, anchored at (10, 10) and at
        // (200, 10).
        const QList<Markup> copies = p.add({copyMember(family, QUuid::createUuid(), member, 10, 10),
                                            copyMember(family, QUuid::createUuid(), member, 200, 10)});
        const QList<Markup> plain =
            p.add({CanvasPane::rectangle(0, 40, 10, 10, 10), CanvasPane::rectangle(0, 60, 10, 10, 10)});
        // Processing events runs queued work and ends the open step, as close() does.
        QCoreApplication::processEvents();
        p.selectAll({copies[0], plain[0], plain[1]});
        const int before = p.steps();
        p.canvas().groupSelectedMarkups();
        QCoreApplication::processEvents();
        // The plain markups joining the copy and the siblings gaining them form one step.
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Group"));
        const QList<Markup> first = p.members(*copies[0].groupID);
        const QList<Markup> sibling = p.members(*copies[1].groupID);
        QCOMPARE(first.size(), 3);
        QCOMPARE(sibling.size(), 3);
        QSet<QUuid> memberIDs;
        for (const Markup& markup : first) {
            QCOMPARE(markup.instanceID, family);
            memberIDs.insert(*markup.instanceMemberID);
        }
        // Three distinct member ids: the copy's original one and two fresh ids for the plain
        // markups.
        QCOMPARE(memberIDs.size(), 3);
        // Each sibling member uses an id from the same set, so the siblings match the first copy
        // member for member.
        for (const Markup& markup : sibling)
            QVERIFY(memberIDs.contains(*markup.instanceMemberID));
        QVERIFY(p.undo.undo());
        // A single undo takes the new members out of the sibling too, leaving its one original
        // rectangle.
        QCOMPARE(p.members(*copies[1].groupID).size(), 1);

        // Part of a copy (a copy of two members, one selected) with a plain markup.
        const QUuid other = QUuid::createUuid();
        // This copy has two members with different member ids, and only one of them is selected
        // below.
        const QList<Markup> pair = p.add({copyMember(family, other, QUuid::createUuid(), 300, 200),
                                          copyMember(family, other, QUuid::createUuid(), 340, 200)});
        QCoreApplication::processEvents();
        p.selectAll({pair[0], plain[0]});
        p.canvas().groupSelectedMarkups();
        QCoreApplication::processEvents();
        const Markup left = *p.collection().markup(pair[0].id);
        // The selected member drops its instance id, member id and frame, and shares its new group
        // with the plain markup.
        QVERIFY(!left.instanceID && !left.instanceMemberID && !left.instanceFrame);
        QCOMPARE(left.groupID, p.collection().markup(plain[0].id)->groupID);
    }

    // A markup drawn into a copy being edited appears in every sibling, in its own step.
    void drawingIntoAnEditedCopy()
    {
        GroupPane p;
        const QUuid family = QUuid::createUuid();
        const QUuid member = QUuid::createUuid();
        const QList<Markup> copies = p.add({copyMember(family, QUuid::createUuid(), member, 10, 10),
                                            copyMember(family, QUuid::createUuid(), member, 200, 10)});
        QCoreApplication::processEvents();
        // The edit opens on the first copy, whose anchor is (10, 10).
        p.canvas().beginEditingGroup(*copies[0].groupID);
        const int before = p.steps();
        // The new rectangle sits 30 points below the anchor, at (10, 40).
        p.canvas().addMarkup(CanvasPane::rectangle(0, 10, 40, 20, 10), QStringLiteral("Add rectangle"));
        QCoreApplication::processEvents();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Add rectangle"));
        const QList<Markup> sibling = p.members(*copies[1].groupID);
        QCOMPARE(sibling.size(), 2);
        // Placed relative to the sibling's own anchor.
        const PageRect bounds = SavedTool::combinedBounds(sibling);
        // The sibling's anchor is (200, 10), so the copy lands at (200, 40) to (220, 50). With the
        // original rectangle at (200, 10) the bounds start at x 200 and end at y 50.
        QCOMPARE(bounds.y + bounds.height, 50.0);
        QCOMPARE(bounds.x, 200.0);
        // Undo removes the copy from the sibling in the same step.
        QVERIFY(p.undo.undo());
        QCOMPARE(p.members(*copies[1].groupID).size(), 1);
    }

    // Restyling a member of one copy restyles every sibling within the same step, under
    // its name; one undo takes all back, one redo brings all again, the redo history stays.
    void editingOneCopyIsOneStepWithItsSiblings()
    {
        GroupPane p;
        const QUuid family = QUuid::createUuid();
        const QUuid member = QUuid::createUuid();
        const QList<Markup> copies = p.add({copyMember(family, QUuid::createUuid(), member, 10, 10),
                                            copyMember(family, QUuid::createUuid(), member, 100, 10),
                                            copyMember(family, QUuid::createUuid(), member, 200, 10)});
        QCoreApplication::processEvents();
        // Selecting the group of one copy reports all three copies of the family.
        p.canvas().select(p.canvas().groupSelection(copies[0]));
        QCOMPARE(p.canvas().selectionInstanceCount(), 3);
        const int before = p.steps();
        // Only the selected copy is amended; the siblings are brought along by the canvas.
        p.canvas().amendSelection(QStringLiteral("Change colour"), [](Markup& m) {
            m.style.color = MarkupColor{1, 0, 0, 1};
        });
        QCoreApplication::processEvents();
        QCOMPARE(p.steps(), before + 1);
        QCOMPARE(p.undo.undoActionName(), QStringLiteral("Change colour"));
        for (const Markup& copy : copies)
            QCOMPARE(p.collection().markup(copy.id)->style.color, (MarkupColor{1, 0, 0, 1}));

        QVERIFY(p.undo.undo());
        QCoreApplication::processEvents();
        // After undo, the redo history is present and the stack is back to its earlier index.
        QVERIFY(p.undo.canRedo());
        QCOMPARE(p.steps(), before);
        for (const Markup& copy : copies)
            QCOMPARE(p.collection().markup(copy.id)->style, copy.style);
        QVERIFY(p.undo.redo());
        QCoreApplication::processEvents();
        QCOMPARE(p.steps(), before + 1);
        // Redo moves to the top of the stack, leaving nothing more to redo.
        QVERIFY(!p.undo.canRedo());
        for (const Markup& copy : copies)
            QCOMPARE(p.collection().markup(copy.id)->style.color, (MarkupColor{1, 0, 0, 1}));

        // Moving one whole copy moves only it: its frame rides along.
        const Markup moved = *p.collection().markup(copies[1].id);
        Markup shifted = moved.translated(0, 50);
        // The anchor is moved by the same 50 points as the points, which moves the copy as a whole
        // instead of changing its shape.
        shifted.instanceFrame = moved.instanceFrame->translated(0, 50);
        p.collection().update(shifted, moved, QStringLiteral("Move"));
        QCoreApplication::processEvents();
        // The other two copies stay where they were.
        QCOMPARE(p.collection().markup(copies[0].id)->points, copies[0].points);
        QCOMPARE(p.collection().markup(copies[2].id)->points, copies[2].points);
    }
};

QTEST_MAIN(TestCanvasGroups)
#include "TestCanvasGroups.moc"
