// Instance synchronisation: after changes, the one instance copy that differs from the
// shadow is projected onto its siblings.
#include "CanvasController.h"

#include "MarkupModel/InstanceSync.h"

#include <algorithm>

namespace {

// A copy's members in member order: by the text of instanceMemberID (absent as empty).
void sortMembers(QList<Markup>& members)
{
    std::stable_sort(members.begin(), members.end(), [](const Markup& a, const Markup& b) {
        const QString ka =
            a.instanceMemberID ? a.instanceMemberID->toString(QUuid::WithoutBraces).toUpper() : QString();
        const QString kb =
            b.instanceMemberID ? b.instanceMemberID->toString(QUuid::WithoutBraces).toUpper() : QString();
        return ka < kb;
    });
}

} // namespace

void CanvasController::syncInstances(InstanceSyncMode mode)
{
    if (m_isSyncingInstances)
        return;
    if (mode == InstanceSyncMode::recordOnly)
        m_instanceSyncPending = false;
    else
        ++m_instanceSyncCount;

    // Families by instance id, copies by group id, in the order met.
    QHash<QUuid, QHash<QUuid, QList<Markup>>> current;
    QList<QUuid> familyOrder;
    QHash<QUuid, QList<QUuid>> copyOrder;
    for (const Markup& markup : m_collection->all()) {
        if (!markup.instanceID || !markup.groupID)
            continue;
        const QUuid family = *markup.instanceID;
        const QUuid copy = *markup.groupID;
        if (!current.contains(family))
            familyOrder.append(family);
        QHash<QUuid, QList<Markup>>& copies = current[family];
        if (!copies.contains(copy))
            copyOrder[family].append(copy);
        copies[copy].append(markup);
    }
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
        const QHash<QUuid, QList<Markup>> shadow = m_instanceShadow.value(family);
        QList<QUuid> changed;
        for (const QUuid& copy : copyOrder[family]) {
            const auto before = shadow.constFind(copy);
            if (before == shadow.constEnd() || *before != copies[copy])
                changed.append(copy);
        }
        if (changed.size() != 1 || copies.size() < 2)
            continue;
        const QUuid edited = changed.first();
        const QList<Markup> editedMembers = copies[edited];
        if (!shadow.contains(edited) || editedMembers.isEmpty() || !editedMembers.first().instanceFrame)
            continue;
        const InstanceFrame editedFrame = *editedMembers.first().instanceFrame;

        m_isSyncingInstances = true;
        for (const QUuid& sibling : copyOrder[family]) {
            if (sibling == edited)
                continue;
            const QList<Markup> members = copies[sibling];
            if (members.isEmpty() || !members.first().instanceFrame)
                continue;
            if (std::any_of(members.cbegin(), members.cend(), [](const Markup& m) { return m.isPinned(); }))
                continue;
            const int rotation = pageRotation(int(members.first().pageIndex));
            const std::optional<QList<Markup>> projected =
                InstanceSync::projected(editedMembers, editedFrame, members, *members.first().instanceFrame, rotation);
            if (!projected)
                continue;
            QHash<QUuid, Markup> byID;
            for (const Markup& member : members)
                byID.insert(member.id, member);
            QSet<QUuid> projectedIDs;
            for (const Markup& markup : *projected) {
                projectedIDs.insert(markup.id);
                const auto existing = byID.constFind(markup.id);
                if (existing == byID.constEnd())
                    m_collection->add(markup, action);
                else if (*existing != markup)
                    m_collection->update(markup, *existing, action);
            }
            for (const Markup& member : members) {
                if (!projectedIDs.contains(member.id))
                    m_collection->remove(member.id, action);
            }
            QList<Markup> written = *projected;
            sortMembers(written);
            copies[sibling] = written;
        }
        m_isSyncingInstances = false;
    }
    m_instanceShadow = current;
}
