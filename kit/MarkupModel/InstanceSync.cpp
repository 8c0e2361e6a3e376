/*
 * Builds a sibling copy's new member list from an edited copy, matching members by
 * instanceMemberID. It first indexes the sibling's members by that id. It then maps each edited
 * member into definition space and places it through the sibling's frame, and takes the sibling's
 * own fields back in from the matched member. Last, it compares the whole result with the sibling
 * as it stands.
 */
#include "InstanceSync.h"

#include "Markup.h"

#include <QHash>
#include <QUuid>

std::optional<QList<Markup>> InstanceSync::projected(const QList<Markup>& edited, const InstanceFrame& editedFrame,
                                                     const QList<Markup>& ontoSibling, const InstanceFrame& frame,
                                                     int pageRotation)
{
    // New members take their group and page from ontoSibling.first(), which needs a non-empty
    // list.
    if (ontoSibling.isEmpty())
        return std::nullopt;

    QHash<QUuid, qsizetype> siblingByMember;
    for (qsizetype i = 0; i < ontoSibling.size(); ++i) {
        const auto& member = ontoSibling.at(i).instanceMemberID;
        // Only the first sibling member with a given member id is indexed; a later duplicate is
        // never matched, so it does not appear in the result.
        if (member && !siblingByMember.contains(*member))
            siblingByMember.insert(*member, i);
    }

    QList<Markup> result;
    for (const Markup& source : edited) {
        // An edited member without a member id has no counterpart in any sibling and is left out
        // of the result.
        if (!source.instanceMemberID)
            continue;
        Markup v = source.inDefinitionSpace(editedFrame).placed(frame);
        const auto found = siblingByMember.constFind(*source.instanceMemberID);
        if (found != siblingByMember.constEnd()) {
            const Markup& u = ontoSibling.at(*found);
            v.id = u.id;
            v.groupID = u.groupID;
            v.pageIndex = u.pageIndex;
            v.text = u.text;
            v.label = u.label;
            v.number = u.number;
            v.pinned = u.pinned;
            if (v.measurement && u.measurement)
                v.measurement->mmPerPoint = u.measurement->mmPerPoint;
        } else {
            // A member the sibling lacks takes the group and page of the sibling's first member
            // and starts unpinned.
            const Markup& first = ontoSibling.first();
            v.id = QUuid::createUuid();
            v.groupID = first.groupID;
            v.pageIndex = first.pageIndex;
            v.pinned.reset();
        }
        v.instanceID = source.instanceID;
        v.instanceMemberID = source.instanceMemberID;
        v.instanceFrame = frame;
        v.groupName = source.groupName;
        // A matched member keeps the sibling's text, so its box is refitted when that text differs
        // from the edited text. A new member keeps the edited text and is not refitted.
        if (v.carriesTextBox() && v.text != source.text)
            v = v.fittingBoxHeightToText(pageRotation);
        result.append(v);
    }

    // List equality also compares order, so a change in member order alone still counts as a
    // change.
    if (result == ontoSibling)
        return std::nullopt;
    return result;
}
