// Groups and group scales: binding markups into a group, naming, framing and entering it,
// a group's own scale, and which scale governs a point of a sheet.
#include "CanvasController.h"

#include "Editing/ScaledGroupAreas.h"

#include "MarkupModel/TriangleSpec.h"
#include "PaneTextEdit.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// The values a field takes over markups, absent counted as a value: the one value when all
// agree, nothing when they differ.
template <typename Field> std::optional<std::optional<Field>> sharedValue(const QList<std::optional<Field>>& values)
{
    // An empty list yields no shared value, the same answer as a disagreement. The two layers keep
    // "all agree on absent" apart from "they differ": {none, none} gives a present outer value
    // holding none, while {1, 2} gives no outer value at all.
    if (values.isEmpty())
        return std::nullopt;
    // Each value is compared with the first, so a single-element list always agrees with itself.
    for (const std::optional<Field>& value : values) {
        if (value != values.first())
            return std::nullopt;
    }
    return values.first();
}

} // namespace

// --- Readers ---------------------------------------------------------------------------------

std::optional<QUuid> CanvasController::selectionInstanceID() const
{
    // Only a selection that forms one group can name an instance family.
    if (!selectionGroupID())
        return std::nullopt;
    const QList<Markup> selected = selectedMarkups();
    QList<std::optional<QUuid>> values;
    for (const Markup& markup : selected)
        values.append(markup.instanceID);
    const std::optional<std::optional<QUuid>> shared = sharedValue(values);
    // Both a disagreement among the selected markups and an agreed absence collapse to none here.
    // For example, a copy plus one plain markup gives none.
    return shared ? *shared : std::nullopt;
}

// Counts the copies of the selection's family as distinct group IDs. For example, two placed
// copies of three members each give 2, not 6. Markups carrying the family ID but no group are not
// counted.
int CanvasController::selectionInstanceCount() const
{
    const std::optional<QUuid> family = selectionInstanceID();
    if (!family)
        return 0;
    QSet<QUuid> copies;
    for (const Markup& markup : m_collection->all()) {
        // Both sides are optional, so only markups whose instance ID is present and equal to the
        // family match.
        if (markup.instanceID == family && markup.groupID)
            copies.insert(*markup.groupID);
    }
    return int(copies.size());
}

bool CanvasController::canGroupSelection() const
{
    // A selection that already forms one group, or that holds a pinned markup, cannot be grouped
    // again.
    return !selectionGroupID() && !selectionContainsPinned();
}

bool CanvasController::canUngroupSelection() const
{
    if (m_selection.isEmpty() || selectionContainsPinned())
        return false;
    // One grouped markup is enough; selected IDs no longer in the collection are skipped.
    for (const QUuid& id : m_selection.ids()) {
        if (const std::optional<Markup> markup = m_collection->markup(id); markup && markup->groupID)
            return true;
    }
    return false;
}

std::optional<QString> CanvasController::selectionGroupName() const
{
    if (!selectionGroupID())
        return std::nullopt;
    const QList<Markup> selected = selectedMarkups();
    // The name is read from the first selected markup. Renaming writes the same name to every
    // member, so any member would normally give the same answer.
    return selected.isEmpty() ? std::nullopt : selected.first().groupName;
}

bool CanvasController::selectionGroupFramed() const
{
    if (!selectionGroupID())
        return false;
    const QList<Markup> selected = selectedMarkups();
    // One framed member is enough for the whole group to read as framed.
    return std::any_of(selected.cbegin(), selected.cend(),
                       [](const Markup& markup) { return markup.groupFramed.value_or(false); });
}

bool CanvasController::editingGroupFramed() const
{
    if (!m_editingGroupID)
        return false;
    // Frame markups are skipped, and the first real member's flag stands for the group. Only when
    // no real member exists is the empty group's seed consulted.
    for (const Markup& member : markupsInGroup(*m_editingGroupID)) {
        if (member.kind != MarkupKind::groupFrame)
            return member.groupFramed.value_or(false);
    }
    const auto seed = m_emptyGroupSeeds.constFind(*m_editingGroupID);
    return seed != m_emptyGroupSeeds.constEnd() && seed->framed;
}

std::optional<CanvasController::EmptyGroupSeed> CanvasController::emptyGroupSeed(const QUuid& groupID) const
{
    const auto seed = m_emptyGroupSeeds.constFind(groupID);
    if (seed == m_emptyGroupSeeds.constEnd())
        return std::nullopt;
    // Returns a copy of the seed; changing it does not change the stored seed.
    return *seed;
}

// --- Group and Ungroup -------------------------------------------------------------------------

void CanvasController::groupSelectedMarkups()
{
    // The selection is first cut down to the current sheet and reselected. The pinned check below
    // therefore sees only what will actually be grouped.
    const QList<Markup> selection = narrowSelectionToCurrentSheet();
    if (selectionContainsPinned())
        return;
    // An open text edit is committed first, so its typing is in the markup before the markup is
    // rewritten.
    if (m_textSession)
        m_textSession->commit();
    const QString action = QStringLiteral("Group");

    if (selection.isEmpty()) {
        // An empty group lives in its seed until what is drawn next joins it.
        const QUuid id = QUuid::createUuid();
        // The seed has the next automatic name, no scale of its own, and is framed. Entering the
        // group clears the selection, and nothing is written to the collection.
        m_emptyGroupSeeds.insert(id, EmptyGroupSeed{nextAutoGroupName(), std::nullopt, true});
        beginEditingGroup(id);
        return;
    }

    QSet<QUuid> selectedIDs;
    for (const Markup& markup : selection)
        selectedIDs.insert(markup.id);

    // One whole instance copy with plain markups: the plain ones join the copy.
    QSet<QUuid> instanceGroups;
    std::optional<Markup> firstInstanced;
    // Collects the groups of every instanced markup and remembers the first one, whose fields the
    // plain markups may copy.
    for (const Markup& markup : selection) {
        if (!markup.isInstanced())
            continue;
        if (!firstInstanced)
            firstInstanced = markup;
        if (markup.groupID)
            instanceGroups.insert(*markup.groupID);
    }
    // This path is taken only when the instanced markups all sit in one group that has an ID.
    // Other mixes fall through to forming a brand-new group.
    if (instanceGroups.size() == 1 && firstInstanced && firstInstanced->groupID) {
        const QUuid copy = *instanceGroups.cbegin();
        const QList<Markup> members = markupsInGroup(copy);
        // The copy must be selected in full; selecting part of a copy plus plain markups makes a
        // new plain group instead.
        const bool whole = std::all_of(members.cbegin(), members.cend(),
                                       [&](const Markup& member) { return selectedIDs.contains(member.id); });
        if (whole) {
            const Markup& t = *firstInstanced;
            for (const Markup& markup : selection) {
                // Members already in the copy are left untouched; only the plain markups are
                // rewritten.
                if (markup.isInstanced())
                    continue;
                Markup joined = markup;
                joined.groupID = t.groupID;
                joined.groupName = t.groupName;
                joined.instanceID = t.instanceID;
                // Each joining markup gets a fresh member ID, so it stands as a new member within
                // the family rather than repeating an existing one.
                joined.instanceMemberID = QUuid::createUuid();
                joined.instanceFrame = t.instanceFrame;
                joined.groupMMPerPoint = t.groupMMPerPoint;
                // A joining markup is redrawn at the copy's scale only when the copy has one;
                // otherwise it keeps its geometry.
                if (t.groupMMPerPoint)
                    joined = joined.rescaled(*t.groupMMPerPoint);
                m_collection->update(joined, markup, action);
            }
            // The selection stays as it was: the old copy members plus the newly joined ones.
            select(selectedIDs);
            refreshChrome();
            return;
        }
    }

    const QUuid group = QUuid::createUuid();
    QList<std::optional<QString>> names;
    QList<std::optional<double>> scales;
    QList<std::optional<bool>> frames;
    for (const Markup& markup : selection) {
        names.append(markup.groupName);
        scales.append(markup.groupMMPerPoint);
        frames.append(markup.groupFramed);
    }
    // A name shared by every markup is kept; a mix, or a shared absence, takes the next automatic
    // name. For example, two markups both named "Bay 3" keep that name, while one named and one
    // unnamed get a new name.
    const std::optional<std::optional<QString>> sharedName = sharedValue(names);
    const QString name = sharedName && *sharedName ? **sharedName : nextAutoGroupName();
    const std::optional<std::optional<double>> sharedScale = sharedValue(scales);
    // Mixed scales give the new group no scale of its own.
    const std::optional<double> scale = sharedScale ? *sharedScale : std::nullopt;
    const std::optional<std::optional<bool>> sharedFrame = sharedValue(frames);
    // An absent frame flag counts as framed, and a disagreement also frames. For example, {false,
    // false} stays unframed, {false, true} is framed, and {none, none} is framed.
    const bool framed = sharedFrame ? sharedFrame->value_or(true) : true;
    for (const Markup& markup : selection) {
        Markup grouped = markup;
        // The new group is plain: any instance membership from earlier copies is dropped.
        grouped.instanceID.reset();
        grouped.instanceMemberID.reset();
        grouped.instanceFrame.reset();
        grouped.groupID = group;
        grouped.groupName = name;
        grouped.groupFramed = framed;
        grouped.groupMMPerPoint = scale;
        // Geometry is redrawn at the shared scale only when there is one.
        if (scale)
            grouped = grouped.rescaled(*scale);
        m_collection->update(grouped, markup, action);
    }
    select(selectedIDs);
    refreshChrome();
}

void CanvasController::ungroupSelectedMarkups()
{
    const QList<Markup> selection = narrowSelectionToCurrentSheet();
    if (selection.isEmpty() || selectionContainsPinned())
        return;
    if (m_textSession)
        m_textSession->commit();
    // Group editing ends before the group it edits loses its members.
    if (m_editingGroupID)
        endEditingGroup();
    const QString action = QStringLiteral("Ungroup");
    QSet<QUuid> ids;
    for (const Markup& markup : selection) {
        ids.insert(markup.id);
        if (!markup.groupID)
            continue;
        // Frame markups exist only for their group, so they are removed rather than loosened.
        if (markup.kind == MarkupKind::groupFrame) {
            m_collection->remove(markup.id, action);
            continue;
        }
        // Every group and instance field is cleared; the markup keeps its geometry.
        Markup loose = markup;
        loose.groupID.reset();
        loose.groupName.reset();
        loose.groupMMPerPoint.reset();
        loose.groupFramed.reset();
        loose.instanceID.reset();
        loose.instanceMemberID.reset();
        loose.instanceFrame.reset();
        m_collection->update(loose, markup, action);
    }
    // The frame is gone; the former members stay selected.
    QSet<QUuid> kept;
    // Removed frames are no longer in the collection, so they drop out of the new selection.
    for (const QUuid& id : std::as_const(ids)) {
        if (m_collection->markup(id))
            kept.insert(id);
    }
    select(kept);
    refreshChrome();
}

// --- Name, frame and entering ----------------------------------------------------------------

void CanvasController::setGroupName(const std::optional<QString>& name)
{
    const std::optional<QUuid> group = selectionGroupID();
    if (!group)
        return;
    setGroupName(name, *group);
}

void CanvasController::setGroupName(const std::optional<QString>& name, const QUuid& groupID)
{
    // Surrounding blanks are trimmed; a name that is empty or only blanks clears the name. Members
    // that already carry the result are not rewritten.
    std::optional<QString> trimmed;
    if (name) {
        const QString text = name->trimmed();
        if (!text.isEmpty())
            trimmed = text;
    }
    // A group with no members here has nothing renamed; an empty group's seed name is not touched.
    for (const Markup& member : markupsInGroup(groupID)) {
        if (member.groupName == trimmed)
            continue;
        Markup renamed = member;
        renamed.groupName = trimmed;
        m_collection->update(renamed, member, QStringLiteral("Rename group"));
    }
    refreshChrome();
}

void CanvasController::setGroupFramed(bool framed, const QUuid& groupID)
{
    const QList<Markup> members = markupsInGroup(groupID);
    // An empty group exists only as its seed, so the flag is stored there. An unknown ID changes
    // nothing.
    if (members.isEmpty()) {
        const auto seed = m_emptyGroupSeeds.find(groupID);
        if (seed == m_emptyGroupSeeds.end())
            return;
        emit willChange();
        seed->framed = framed;
        refreshChrome();
        return;
    }
    const QString action = framed ? QStringLiteral("Frame group") : QStringLiteral("Remove group frame");
    for (const Markup& member : members) {
        Markup changed = member;
        if (framed) {
            // Framing skips members that are already framed. Unframing resets the flag to absent
            // rather than false, and skips members whose flag is already absent.
            if (member.groupFramed == true)
                continue;
            changed.groupFramed = true;
        } else {
            if (!member.groupFramed)
                continue;
            changed.groupFramed.reset();
        }
        // The frame markup itself goes with the members (the canvas keeps frames).
        if (member.kind == MarkupKind::groupFrame)
            continue;
        m_collection->update(changed, member, action);
    }
    refreshChrome();
}

void CanvasController::beginEditingGroup(const QUuid& groupID)
{
    const QList<Markup> members = markupsInGroup(groupID);
    // A group holding a pinned markup cannot be entered. The selection is cleared on entry, so
    // editing starts with nothing selected.
    if (std::any_of(members.cbegin(), members.cend(), [](const Markup& m) { return m.isPinned(); }))
        return;
    emit willChange();
    m_editingGroupID = groupID;
    select({});
    refreshChrome();
    // The bars lay themselves out once more when the event loop comes round.
    QTimer::singleShot(0, this, [canvas = QPointer<CanvasController>(this)] {
        if (canvas)
            canvas->refreshChrome();
    });
}

// --- Group scales --------------------------------------------------------------------------------

bool CanvasController::setGroupScale(std::optional<double> mmPerPoint, const QUuid& groupID)
{
    // A scale is a finite number above 0, or none (the sheet's scale).
    if (mmPerPoint && !(std::isfinite(*mmPerPoint) && *mmPerPoint > 0))
        return false;
    // For an empty group the scale is stored in its seed and true is returned; an unknown ID
    // returns false.
    const QList<Markup> members = markupsInGroup(groupID);
    if (members.isEmpty()) {
        const auto seed = m_emptyGroupSeeds.find(groupID);
        if (seed == m_emptyGroupSeeds.end())
            return false;
        emit willChange();
        seed->scale = mmPerPoint;
        refreshChrome();
        return true;
    }
    // Rewriting only the unpinned members would split the group's scale: a group with a
    // pinned member keeps its scale, as it keeps its members.
    if (std::any_of(members.cbegin(), members.cend(), [](const Markup& m) { return m.isPinned(); }))
        return false;
    for (const Markup& member : members) {
        Markup changed = member;
        changed.groupMMPerPoint = mmPerPoint;
        // Clearing the scale falls back to each member's sheet calibration for the redraw. With
        // neither a scale nor a calibration, the geometry is left as it is.
        std::optional<double> effective = mmPerPoint;
        if (!effective) {
            if (const std::optional<PageCalibration> page = m_collection->calibration(sheetIndex(member)))
                effective = page->mmPerPoint;
        }
        if (effective)
            changed = changed.rescaled(*effective);
        // Only members whose content actually changes are written, so applying the same scale
        // again records no edits.
        if (changed != member)
            m_collection->update(changed, member, QStringLiteral("Set group scale"));
    }
    refreshChrome();
    return true;
}

// The order of precedence is the scale of the group being edited, then the scale of a scaled group
// at the point, then the page's calibration.
std::optional<PageCalibration> CanvasController::effectiveCalibration(const PagePoint& point, int pageIndex) const
{
    if (m_editingGroupID) {
        if (const std::optional<double> scale = groupScale(*m_editingGroupID))
            return PageCalibration{*scale};
    }
    if (const std::optional<double> scale = groupScaleFactor(point, pageIndex))
        return PageCalibration{*scale};
    return m_collection->calibration(pageIndex);
}

std::optional<double> CanvasController::groupScaleFactor(const PagePoint& point, int pageIndex) const
{
    // The one rule of scaled groups (also what pasted copies land at): the page's grouped
    // markups, frames included, are looked at without being copied.
    ScaledGroupAreas areas;
    // Only grouped markups on the given page are included; ungrouped markups never affect the
    // scale.
    m_collection->forEachMarkup([&](const Markup& markup) {
        if (markup.pageIndex == pageIndex && markup.groupID)
            areas.include(markup);
    });
    // A point outside every scaled group's area gets none, and the page's calibration governs it.
    return areas.scaleAt(point);
}
