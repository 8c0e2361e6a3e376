// Instance synchronisation: after changes, the one instance copy that differs from the
// shadow is projected onto its siblings.
#include "CanvasController.h"

#include "MarkupModel/InstanceSync.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A copy's members in member order: by the text of instanceMemberID (absent as empty).
void sortMembers(QList<Markup>& members)
{
    // The keys are the member ids as uppercase text without braces, and a member without one gets
    // an empty key. The sort is stable, so members with equal keys, such as several without a
    // member id, keep the order in which they were gathered.
    std::stable_sort(members.begin(), members.end(), [](const Markup& a, const Markup& b) {
        const QString ka =
            a.instanceMemberID ? a.instanceMemberID->toString(QUuid::WithoutBraces).toUpper() : QString();
        const QString kb =
            b.instanceMemberID ? b.instanceMemberID->toString(QUuid::WithoutBraces).toUpper() : QString();
        return ka < kb;
    });
}

// The projected sibling with each point that differs from the stored one only by the
// rounding of the projection (a millionth of a point) taken as stored: a copy moved or
// turned whole, its frame riding with it, then rewrites none of its siblings.
Markup withoutRoundOff(const Markup& projected, const Markup& stored)
{
    // When the point counts differ, the points cannot be paired by index, so the projection is
    // returned as it is.
    if (projected.points.size() != stored.points.size())
        return projected;
    constexpr double tolerance = 1e-6;
    Markup result = projected;
    for (qsizetype i = 0; i < result.points.size(); ++i) {
        const PagePoint& p = result.points[i];
        const PagePoint& q = stored.points[i];
        // Each axis is checked on its own. For example, a projected x of 10.0000004 against a
        // stored 10 is within the tolerance, so the stored point is kept and the caller sees no
        // change in that point.
        if (std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance)
            result.points[i] = q;
    }
    return result;
}

} // namespace

void CanvasController::syncInstances(InstanceSyncMode mode)
{
    // A call made while siblings are being written returns at once. The writes made below are
    // therefore neither projected again nor recorded here; the outer call records them in the
    // shadow at its end.
    if (m_isSyncingInstances)
        return;
    // recordOnly clears the pending flag and only refreshes the shadow, because the family loop
    // below breaks at once. Every other mode counts one more sync.
    if (mode == InstanceSyncMode::recordOnly)
        m_instanceSyncPending = false;
    else
        ++m_instanceSyncCount;

    // Families by instance id, copies by group id, in the order met.
    QHash<QUuid, QHash<QUuid, QList<Markup>>> current;
    QList<QUuid> familyOrder;
    QHash<QUuid, QList<QUuid>> copyOrder;
    // A markup without both an instance id and a group id belongs to no copy, so it is left out of
    // the gathered state and out of the shadow.
    m_collection->forEachMarkup([&](const Markup& markup) {
        if (!markup.instanceID || !markup.groupID)
            return;
        const QUuid family = *markup.instanceID;
        const QUuid copy = *markup.groupID;
        if (!current.contains(family))
            familyOrder.append(family);
        QHash<QUuid, QList<Markup>>& copies = current[family];
        if (!copies.contains(copy))
            copyOrder[family].append(copy);
        copies[copy].append(markup);
    });
    // Both the shadow and the gathered state hold each copy's members in member order. Comparing
    // them therefore does not depend on the order the collection yields.
    for (auto family = current.begin(); family != current.end(); ++family) {
        for (auto copy = family->begin(); copy != family->end(); ++copy)
            sortMembers(*copy);
    }

    // The siblings follow inside the step of the edit that changed one copy, under its name.
    const QString action = followUpActionName(QStringLiteral("Edit instance"));
    for (const QUuid& family : std::as_const(familyOrder)) {
        if (mode == InstanceSyncMode::recordOnly)
            break;
        QHash<QUuid, QList<Markup>>& copies = current[family];
        // value() gives an empty hash for a family that has never been recorded. In that case
        // every one of its copies counts as changed.
        const QHash<QUuid, QList<Markup>> shadow = m_instanceShadow.value(family);
        QList<QUuid> changed;
        for (const QUuid& copy : copyOrder[family]) {
            const auto before = shadow.constFind(copy);
            // A copy counts as changed when the shadow does not have it yet, or when its sorted
            // members differ from the recorded ones.
            if (before == shadow.constEnd() || *before != copies[copy])
                changed.append(copy);
        }
        // Projection needs exactly one changed copy and at least one sibling. For example, when
        // two copies were both edited, or a new family's two copies are both absent from the
        // shadow, nothing is projected and the shadow simply takes the new state.
        if (changed.size() != 1 || copies.size() < 2)
            continue;
        const QUuid edited = changed.first();
        const QList<Markup> editedMembers = copies[edited];
        // A copy the shadow has never seen cannot be the source. The source's frame is read from
        // its first member, so a copy that is empty or whose first member has no frame is skipped.
        if (!shadow.contains(edited) || editedMembers.isEmpty() || !editedMembers.first().instanceFrame)
            continue;
        const InstanceFrame editedFrame = *editedMembers.first().instanceFrame;

        // The flag stays set for the whole sibling loop and is cleared after it.
        m_isSyncingInstances = true;
        for (const QUuid& sibling : copyOrder[family]) {
            if (sibling == edited)
                continue;
            const QList<Markup> members = copies[sibling];
            if (members.isEmpty() || !members.first().instanceFrame)
                continue;
            // A sibling with any pinned member is left untouched. Its current state still goes
            // into the shadow, so it does not count as changed on the next sync.
            if (std::any_of(members.cbegin(), members.cend(), [](const Markup& m) { return m.isPinned(); }))
                continue;
            // The rotation of the page the sibling lies on is passed to the projection.
            const int rotation = pageRotation(int(members.first().pageIndex));
            const std::optional<QList<Markup>> projected =
                InstanceSync::projected(editedMembers, editedFrame, members, *members.first().instanceFrame, rotation);
            // When the projection yields nothing, this sibling is left as it is.
            if (!projected)
                continue;
            // Stored members are indexed by markup id, so each projected markup can be paired with
            // the member it replaces.
            QHash<QUuid, Markup> byID;
            for (const Markup& member : members)
                byID.insert(member.id, member);
            QSet<QUuid> projectedIDs;
            QList<Markup> written;
            for (const Markup& markup : *projected) {
                projectedIDs.insert(markup.id);
                const auto existing = byID.constFind(markup.id);
                // A projected markup with no stored counterpart is added to the collection as a
                // new member.
                if (existing == byID.constEnd()) {
                    m_collection->add(markup, action);
                    written.append(markup);
                    continue;
                }
                // The collection is updated only when the result differs after round-off is
                // removed. A member that did not really move therefore adds no undo entry.
                const Markup kept = withoutRoundOff(markup, *existing);
                if (*existing != kept)
                    m_collection->update(kept, *existing, action);
                written.append(kept);
            }
            // Stored members that the projection no longer yields are removed from the collection.
            for (const Markup& member : members) {
                if (!projectedIDs.contains(member.id))
                    m_collection->remove(member.id, action);
            }
            // The written list is sorted like the gathered copies, so the shadow holds it in the
            // same order the next gather produces.
            sortMembers(written);
            copies[sibling] = written;
        }
        m_isSyncingInstances = false;
    }
    // The shadow is always replaced, whether or not anything was projected. It holds the gathered
    // state together with the siblings written above.
    m_instanceShadow = current;
}

// --- Copies and whole-copy transforms ----------------------------------------------------

QSet<QUuid> CanvasController::fullyCoveredInstanceGroups(const QList<Markup>& markups) const
{
    // The candidates are the group ids of the given markups that have both an instance id and a
    // group id.
    QSet<QUuid> given;
    QSet<QUuid> candidates;
    for (const Markup& markup : markups) {
        given.insert(markup.id);
        if (markup.instanceID && markup.groupID)
            candidates.insert(*markup.groupID);
    }
    if (candidates.isEmpty())
        return {};
    // One pass over the drawing: a candidate drops out at its first member left outside.
    QSet<QUuid> covered = candidates;
    // Markups of every kind count here, group frames included. For example, a group of three
    // markups with only two of them given drops out.
    for (const Markup& markup : m_collection->all()) {
        if (markup.groupID && covered.contains(*markup.groupID) && !given.contains(markup.id))
            covered.remove(*markup.groupID);
    }
    return covered;
}

QList<Markup>
CanvasController::ridingInstanceFrames(const QList<Markup>& originals, const QList<Markup>& finals,
                                       const std::function<InstanceFrame(const InstanceFrame&)>& ride) const
{
    // Originals and finals are paired by index, and only as many pairs as the shorter list holds
    // are checked.
    const QSet<QUuid> covered = fullyCoveredInstanceGroups(originals);
    if (covered.isEmpty())
        return finals;
    QList<Markup> result = finals;
    const qsizetype pairs = std::min(originals.size(), finals.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        const Markup& before = originals[i];
        // For a markup whose whole copy is given, the frame is derived from the original frame
        // through ride. Every other markup keeps whatever frame its final carries.
        if (before.groupID && covered.contains(*before.groupID) && before.instanceFrame)
            result[i].instanceFrame = ride(*before.instanceFrame);
    }
    return result;
}

QList<Markup> CanvasController::instanceCopies(const QList<Markup>& markups, double x, double y)
{
    QList<Markup> sources;
    for (const Markup& markup : markups) {
        // Group frames are never copied, and they are left out of the coverage test as well.
        if (markup.kind != MarkupKind::groupFrame)
            sources.append(markup);
    }
    if (sources.isEmpty())
        return {};
    const QString action = QStringLiteral("Copy as instance");
    const QSet<QUuid> covered = fullyCoveredInstanceGroups(sources);
    QList<Markup> copies;

    // Whole existing copies: each becomes one more copy of its family, in a new group.
    QHash<QUuid, QUuid> newGroups;
    // Each wholly given copy gets one new group id, shared by all its copied members. Because the
    // copies keep their instance and member ids, they join the same family as one more copy.
    for (const Markup& markup : std::as_const(sources)) {
        if (!markup.groupID || !covered.contains(*markup.groupID))
            continue;
        auto group = newGroups.find(*markup.groupID);
        if (group == newGroups.end())
            group = newGroups.insert(*markup.groupID, QUuid::createUuid());
        Markup copy = markup.translated(x, y);
        copy.id = QUuid::createUuid();
        copy.groupID = *group;
        copy.pinned.reset();
        // The frame is translated on its own here, by the same offset as the points.
        if (markup.instanceFrame)
            copy.instanceFrame = markup.instanceFrame->translated(x, y);
        copies.append(copy);
    }

    // Members of copies only partly given: plain, unlinked markups.
    for (const Markup& markup : std::as_const(sources)) {
        // An instanced markup whose copy is only partly given is copied as a plain markup.
        if (!markup.isInstanced() || (markup.groupID && covered.contains(*markup.groupID)))
            continue;
        // The links are cleared before translating, so the copy carries no frame, family or member
        // id.
        Markup copy = markup;
        copy.instanceID.reset();
        copy.instanceMemberID.reset();
        copy.instanceFrame.reset();
        copy = copy.translated(x, y);
        copy.id = QUuid::createUuid();
        copy.groupID.reset();
        copy.pinned.reset();
        copies.append(copy);
    }

    // Plain markups found a new family: the sources become its first copy, linked here.
    QList<Markup> plain;
    for (const Markup& markup : std::as_const(sources)) {
        if (!markup.isInstanced())
            plain.append(markup);
    }
    if (plain.isEmpty())
        return copies;

    // distinct collects a field's distinct values in the order first met, compared with ==. For
    // example, group ids A, A and none give [A, none].
    const auto distinct = [&plain](auto field) {
        QList<decltype(field(plain.first()))> values;
        for (const Markup& markup : std::as_const(plain)) {
            const auto value = field(markup);
            if (!values.contains(value))
                values.append(value);
        }
        return values;
    };
    const QUuid family = QUuid::createUuid();

    QUuid sourceGroup = QUuid::createUuid();
    const auto groups = distinct([](const Markup& m) { return m.groupID; });
    // The sources keep their group only when they have exactly one distinct group and that group
    // is set.
    if (groups.size() == 1 && groups.first()) {
        // The sources keep their group only when all of it (frame aside) is being copied.
        QSet<QUuid> given;
        for (const Markup& markup : std::as_const(sources))
            given.insert(markup.id);
        bool whole = true;
        // Only markups that are not group frames are checked, since group frames were never among
        // the sources.
        for (const Markup& member : m_collection->all()) {
            if (member.groupID == groups.first() && member.kind != MarkupKind::groupFrame &&
                !given.contains(member.id)) {
                whole = false;
                break;
            }
        }
        if (whole)
            sourceGroup = *groups.first();
    }
    const auto names = distinct([](const Markup& m) { return m.groupName; });
    // The name is kept only when every plain source has the same set name; otherwise the next
    // automatic name is used. The scale and the framing below are kept only when there is a single
    // distinct value, and that value may itself be empty.
    const QString name = names.size() == 1 && names.first() ? *names.first() : nextAutoGroupName();
    const auto scales = distinct([](const Markup& m) { return m.groupMMPerPoint; });
    const std::optional<double> scale = scales.size() == 1 ? scales.first() : std::nullopt;
    const auto framings = distinct([](const Markup& m) { return m.groupFramed; });
    const std::optional<bool> framed = framings.size() == 1 ? framings.first() : std::nullopt;

    const PageRect bounds = SavedTool::combinedBounds(plain);
    // The reference point is the centre of the combined bounds. For example, bounds at x 10, y 20,
    // width 30 and height 40 give the point (25, 40).
    const PagePoint reference{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    const QUuid copyGroup = QUuid::createUuid();
    for (const Markup& markup : std::as_const(plain)) {
        Markup linked = markup;
        linked.groupID = sourceGroup;
        linked.groupName = name;
        linked.groupMMPerPoint = scale;
        linked.groupFramed = framed;
        linked.instanceID = family;
        linked.instanceMemberID = QUuid::createUuid();
        linked.instanceFrame = InstanceFrame{reference, 0, std::nullopt};
        // The sources are linked in place and become the family's first copy. This update, like
        // the other writes here, is recorded under the same action name.
        m_collection->update(linked, markup, action);

        // The copy shares the family and the member id with its linked source, which is how the
        // two are paired in later syncs. Its frame sits at the reference point moved by (x, y).
        Markup copy = linked.translated(x, y);
        copy.id = QUuid::createUuid();
        copy.groupID = copyGroup;
        copy.pinned.reset();
        copy.instanceFrame = InstanceFrame{PagePoint{reference.x + x, reference.y + y}, 0, std::nullopt};
        copies.append(copy);
    }
    return copies;
}

// --- Automatic group names ------------------------------------------------------------------

std::optional<qint64> CanvasController::autoGroupNumber(const QString& name)
{
    // A match is "Group " followed by an optional sign and nothing but ASCII digits. For example,
    // "Group 12" gives 12, "Group -3" gives -3, while "Group " and "Group 1a" give nothing.
    static const QString prefix = QStringLiteral("Group ");
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QStringView rest = QStringView(name).mid(prefix.size());
    qsizetype i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == u'+' || rest[i] == u'-')) {
        negative = rest[i] == u'-';
        ++i;
    }
    if (i == rest.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // A number too large to hold is not a number the name holds.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString CanvasController::nextAutoGroupName() const
{
    QSet<qint64> taken;
    for (const Markup& markup : m_collection->all()) {
        if (!markup.groupName)
            continue;
        // Only positive numbers are taken, so names such as "Group 0" or "Group -2" block nothing.
        if (const std::optional<qint64> number = autoGroupNumber(*markup.groupName); number && *number > 0)
            taken.insert(*number);
    }
    // At most one free number per markup can be taken, so this ends within their count.
    qint64 n = 1;
    // The result is the smallest positive number not taken. For example, if 1, 2 and 4 are taken,
    // the name is "Group 3".
    while (taken.contains(n))
        ++n;
    return QStringLiteral("Group ") + QString::number(n);
}
