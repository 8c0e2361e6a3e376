/*
 * Tests InstanceFrame arithmetic and InstanceSync::projected, which carries edits from one placed
 * copy of a family of markups onto a sibling copy. The helpers below build copies: each definition
 * member is placed through a frame (anchor, degrees, optional flip) and gets a fresh id, its
 * copy's group and page, and the frame it was placed with. The frame slots check that rotating,
 * mirroring or moving a frame matches doing the same to the placed markup, and that placing undoes
 * inDefinitionSpace. The sync slots check which fields follow the edit, which stay the sibling's
 * own, and how added, deleted and text members are treated.
 */
#include "MarkupModel/InstanceSync.h"
#include "MarkupModel/Markup.h"
#include "Near.h"
#include "TextLayout/MarkupText.h"
#include "TestMetaTypes.h"

#include <QTest>

#include <cmath>

namespace {

// One member of a copy: a callout placed with its frame, in its group on its page.
Markup member(MarkupKind kind, const QList<PagePoint>& points, const QUuid& family, const QUuid& memberID)
{
    // Builds a member in definition coordinates. placedCopy keeps the family id and member id, so
    // every copy made from one definition shares them.
    Markup m;
    m.kind = kind;
    m.points = points;
    m.instanceID = family;
    m.instanceMemberID = memberID;
    return m;
}

// A copy's members as placed through frame, in group and on page.
QList<Markup> placedCopy(const QList<Markup>& definition, const InstanceFrame& frame, const QUuid& group, qint64 page)
{
    // Each member gets its own new id, while the group, page and placing frame are shared by the
    // whole copy.
    QList<Markup> copy;
    for (const Markup& d : definition) {
        Markup m = d.placed(frame);
        m.id = QUuid::createUuid();
        m.groupID = group;
        m.pageIndex = page;
        m.instanceFrame = frame;
        copy.append(m);
    }
    return copy;
}

} // namespace

class TestInstances : public QObject
{
    Q_OBJECT

private slots:
    // --- Frames ---

    void frameFlipToggles()
    {
        // A frame with no flip and one with flip false compare unequal, yet mirroring either with
        // true gives flipped true. Mirroring back leaves flipped empty, because ! on a
        // std::optional tests whether it holds a value, not whether that value is false.
        const InstanceFrame absent{{1, 2}, 30, std::nullopt};
        const InstanceFrame unset{{1, 2}, 30, false};
        QVERIFY(!(absent == unset));
        QCOMPARE(absent.mirrored(true, {0, 0}).flipped, std::optional<bool>(true));
        QCOMPARE(unset.mirrored(true, {0, 0}).flipped, std::optional<bool>(true));
        QVERIFY(!absent.mirrored(true, {0, 0}).mirrored(false, {0, 0}).flipped);
    }

    void frameTransforms()
    {
        // Rotation adds to degrees without wrapping, 180 + 270 = 450, and turns the anchor about
        // the pivot, taking (10, 0) to (0, -10).
        const InstanceFrame frame{{10, 0}, 180, std::nullopt};
        const InstanceFrame turned = frame.rotated(270, {0, 0});
        QCOMPARE(turned.degrees, 450.0);
        QVERIFY(near(turned.anchor, {0, -10}));
        QCOMPARE(frame.translated(1, 2).anchor, (PagePoint{11, 2}));

        const InstanceFrame thirty{{10, 5}, 30, std::nullopt};
        // mirrored(false) negates y about the pivot and takes degrees to 180 − 30 = 150.
        // mirrored(true) reflects x about the pivot, giving 2·2 − 10 = −6, and negates degrees to
        // −30.
        QCOMPARE(thirty.mirrored(false, {0, 0}).degrees, 150.0);
        QCOMPARE(thirty.mirrored(false, {0, 0}).anchor, (PagePoint{10, -5}));
        QCOMPARE(thirty.mirrored(true, {0, 0}).degrees, -30.0);
        QCOMPARE(thirty.mirrored(true, {2, 0}).anchor, (PagePoint{-6, 5}));
    }

    // A frame moved with the copy keeps describing it: placing the definition through the
    // moved frame gives the moved markup.
    void frameMovesWithItsCopy()
    {
        Markup definition;
        definition.kind = MarkupKind::symbol;
        definition.points = {{0, 0}, {20, 10}};
        const InstanceFrame frame{{100, 50}, 30, std::nullopt};
        const Markup placed = definition.placed(frame);
        const PagePoint pivot{7, -3};
        const Markup moved = placed.rotated(40, pivot);
        const Markup again = definition.placed(frame.rotated(40, pivot));
        // The two routes are compared by box centre and rotation within 1e-9, and for the mirror
        // also by symbol flip and turn count.
        QVERIFY(near(moved.geometryBounds().center(), again.geometryBounds().center(), 1e-9));
        QVERIFY(std::abs(*moved.rotation - *again.rotation) < 1e-9);

        const Markup flipped = placed.mirrored(true, pivot);
        const Markup flippedAgain = definition.placed(frame.mirrored(true, pivot));
        QVERIFY(near(flipped.geometryBounds().center(), flippedAgain.geometryBounds().center(), 1e-9));
        QVERIFY(std::abs(*flipped.rotation - *flippedAgain.rotation) < 1e-9);
        QCOMPARE(flipped.symbolFlipped, flippedAgain.symbolFlipped);
        QCOMPARE(flipped.symbolTurns, flippedAgain.symbolTurns);
    }

    void definitionSpaceRoundTrip_data()
    {
        QTest::addColumn<InstanceFrame>("frame");
        QTest::newRow("unflipped") << InstanceFrame{{120, -40}, 75, std::nullopt};
        QTest::newRow("flipped") << InstanceFrame{{-3, 900}, 200, true};
        QTest::newRow("whole turn") << InstanceFrame{{5, 5}, 360, true};
    }

    // inDefinitionSpace followed by placed through the same frame must give back both points
    // within 1e-9, the 15-degree rotation, and the same turn and flip values. This includes a
    // flipped frame and a full 360-degree turn.
    void definitionSpaceRoundTrip()
    {
        QFETCH(InstanceFrame, frame);
        Markup m;
        m.kind = MarkupKind::symbol;
        m.points = {{10, 20}, {40, 35}};
        m.rotation = 15;
        m.symbolTurns = 1;
        const Markup back = m.inDefinitionSpace(frame).placed(frame);
        QCOMPARE(back.points.size(), 2);
        QVERIFY(near(back.points.at(0), m.points.at(0), 1e-9));
        QVERIFY(near(back.points.at(1), m.points.at(1), 1e-9));
        QVERIFY(std::abs(*back.rotation - 15) < 1e-9);
        QCOMPARE(back.symbolTurns, m.symbolTurns);
        QCOMPARE(back.symbolFlipped, m.symbolFlipped);
    }

    void clearingTheLinkKeepsGeometry()
    {
        // Clearing the link drops the member id and the frame and makes isInstanced false, but the
        // points stay where they were placed on the page.
        Markup m = member(MarkupKind::rectangle, {{0, 0}, {5, 5}}, QUuid::createUuid(), QUuid::createUuid());
        m.instanceFrame = InstanceFrame{};
        QVERIFY(m.isInstanced());
        const Markup free = m.clearingInstanceLink();
        QVERIFY(!free.isInstanced());
        QVERIFY(!free.instanceMemberID && !free.instanceFrame);
        QCOMPARE(free.points, m.points);
    }

    // --- Synchronisation ---

    void projectingOntoItselfChangesNothing()
    {
        const QUuid family = QUuid::createUuid();
        const InstanceFrame origin{};
        QList<Markup> copy = placedCopy({member(MarkupKind::rectangle, {{0, 0}, {5, 5}}, family, QUuid::createUuid())},
                                        origin, QUuid::createUuid(), 0);
        // An empty optional means there is nothing to change, as when a copy is projected onto
        // itself or onto an empty sibling. An empty edited copy instead yields an empty list,
        // which leaves no sibling members.
        QVERIFY(!InstanceSync::projected(copy, origin, copy, origin, 0));
        QVERIFY(!InstanceSync::projected(copy, origin, {}, origin, 0));
        QCOMPARE(InstanceSync::projected({}, origin, copy, origin, 0), std::optional<QList<Markup>>(QList<Markup>{}));
    }

    void editsCarryOverButTheSiblingKeepsItsOwnFields()
    {
        const QUuid family = QUuid::createUuid();
        const QUuid rectID = QUuid::createUuid();
        const QUuid lengthID = QUuid::createUuid();
        Markup rect = member(MarkupKind::rectangle, {{0, 0}, {10, 10}}, family, rectID);
        Markup length = member(MarkupKind::measurement, {{0, 0}, {100, 0}}, family, lengthID);
        length.measurement = MeasurementInfo::make(MeasurementType::length, 2, MeasurementUnit::millimetres);

        const InstanceFrame editedFrame{{100, 100}, 0, std::nullopt};
        const InstanceFrame siblingFrame{{500, 200}, 90, std::nullopt};
        const QUuid siblingGroup = QUuid::createUuid();
        QList<Markup> edited = placedCopy({rect, length}, editedFrame, QUuid::createUuid(), 0);
        QList<Markup> sibling = placedCopy({rect, length}, siblingFrame, siblingGroup, 3);
        // The sibling is given its own label, pin and measurement scale, so the result shows that
        // these survive the projection.
        sibling[0].label = QStringLiteral("Sibling's own");
        sibling[0].pinned = true;
        sibling[1].measurement->mmPerPoint = 5; // another sheet scale

        // Four kinds of edit are made to the first member: style, geometry, label and group name.
        edited[0].style.lineWidth = 4;
        edited[0].points[1] = {120, 130};
        edited[0].label = QStringLiteral("Edited");
        edited[0].groupName = QStringLiteral("Bay");

        const auto result = InstanceSync::projected(edited, editedFrame, sibling, siblingFrame, 0);
        QVERIFY(result);
        QCOMPARE(result->size(), 2);
        // The result keeps the sibling's id, group, page, label, pin and frame. It takes the
        // edited line width and groupName, so groupName follows the edit while label does not.
        const Markup& r = result->at(0);
        QCOMPARE(r.id, sibling.at(0).id);
        QCOMPARE(r.groupID, std::optional<QUuid>(siblingGroup));
        QCOMPARE(r.pageIndex, qint64(3));
        QCOMPARE(r.label, sibling.at(0).label);
        QCOMPARE(r.pinned, std::optional<bool>(true));
        QCOMPARE(r.style.lineWidth, 4.0);
        QCOMPARE(r.groupName, std::optional<QString>(QStringLiteral("Bay")));
        QCOMPARE(r.instanceFrame, std::optional<InstanceFrame>(siblingFrame));
        // The edit, taken through the sibling's quarter turn. In the definition the edited
        // corners are (0, 0) and (20, 30), centre (10, 15); a quarter turn about the origin
        // takes the centre to (-15, 10), so the box moves by (-25, -5) and is marked turned by
        // 90: corners (-25, -5) and (-5, 25), then (475, 195) and (495, 225) at the anchor.
        QCOMPARE(r.points.size(), 2);
        QVERIFY(near(r.points[0], {475, 195}));
        QVERIFY(near(r.points[1], {495, 225}));
        QCOMPARE(r.rotationDegrees(), 90.0);
        // The sibling's scale of 5 survives, although the edited measurement carries its own
        // scale.
        QCOMPARE(result->at(1).measurement->mmPerPoint, 5.0);
    }

    void addedAndDeletedMembers()
    {
        const QUuid family = QUuid::createUuid();
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        const InstanceFrame f1{{0, 0}, 0, std::nullopt};
        const InstanceFrame f2{{300, 0}, 0, std::nullopt};
        const QUuid siblingGroup = QUuid::createUuid();
        const QList<Markup> definition{member(MarkupKind::line, {{0, 0}, {10, 0}}, family, a),
                                       member(MarkupKind::line, {{0, 5}, {10, 5}}, family, b)};
        QList<Markup> edited = placedCopy(definition, f1, QUuid::createUuid(), 0);
        const QList<Markup> sibling = placedCopy(definition, f2, siblingGroup, 2);

        Markup added = member(MarkupKind::text, {{0, 20}, {30, 40}}, family, QUuid::createUuid());
        added.text = QStringLiteral("New");
        added.pinned = true;
        added.pageIndex = 0;
        edited.append(added);
        const auto grown = InstanceSync::projected(edited, f1, sibling, f2, 0);
        QVERIFY(grown);
        QCOMPARE(grown->size(), 3);
        // The added member gets a new id, the sibling's group and page, and no pin, but keeps the
        // edited text. Its points move by f2's anchor, so (0, 20) becomes (300, 20).
        const Markup& n = grown->at(2);
        QVERIFY(n.id != added.id);
        QCOMPARE(n.groupID, std::optional<QUuid>(siblingGroup));
        QCOMPARE(n.pageIndex, qint64(2));
        QVERIFY(!n.pinned);
        QCOMPARE(n.text, added.text);
        QCOMPARE(n.points.at(0), (PagePoint{300, 20}));

        // Once the edited copy's first member is removed, the remaining result is the sibling's
        // second member. Members are therefore paired by something other than list position.
        edited.removeFirst();
        const auto shrunk = InstanceSync::projected(edited, f1, sibling, f2, 0);
        QVERIFY(shrunk);
        QCOMPARE(shrunk->size(), 2);
        QCOMPARE(shrunk->at(0).id, sibling.at(1).id);
    }

    void siblingTextBoxIsRefittedOnlyWhenItsTextDiffers()
    {
        const QUuid family = QUuid::createUuid();
        const QUuid calloutID = QUuid::createUuid();
        Markup callout = member(MarkupKind::callout, {{0, 0}, {120, 100}, {200, 0}, {130, 50}}, family, calloutID);
        callout.text = QStringLiteral("Same words");
        const InstanceFrame f1{{0, 0}, 0, std::nullopt};
        const InstanceFrame f2{{0, 400}, 0, std::nullopt};
        QList<Markup> edited = placedCopy({callout}, f1, QUuid::createUuid(), 0);
        QList<Markup> sibling = placedCopy({callout}, f2, QUuid::createUuid(), 0);

        // Same text: the edited box (tall, 100) is carried over as it is.
        edited[0].style.lineWidth = 2;
        // With the text unchanged, the edited callout's box height of 100 is carried over as it
        // is.
        auto result = InstanceSync::projected(edited, f1, sibling, f2, 0);
        QVERIFY(result);
        QCOMPARE(result->at(0).textBox().height, 100.0);

        // The sibling's own text: its box gets the height its text needs.
        sibling[0].text = QStringLiteral("Different words");
        result = InstanceSync::projected(edited, f1, sibling, f2, 0);
        QVERIFY(result);
        QCOMPARE(result->at(0).text, sibling.at(0).text);
        // The expected height is the sibling's text measured at size 12 within 114 points, rounded
        // up after adding 2, then plus 6.
        const double h = MarkupText::attributedText(*sibling.at(0).text, 12).suggestedSize(114).height();
        QCOMPARE(result->at(0).textBox().height, std::ceil(h + 2) + 6);
        QCOMPARE(result->at(0).textBox().y + result->at(0).textBox().height, 500.0); // top edge kept
    }
};

QTEST_MAIN(TestInstances)
#include "TestInstances.moc"
