// Markup-specific edits the properties bar and the select and cloud tools ask for:
// rotating the selection, the next callout number, cloud notes and callout leaders.
#include "CanvasController.h"

#include "PaneSelectTool.h"
#include "PaneTextEdit.h"
#include "ToolDefaults.h"

#include "ToolLibrary/SavedTool.h"

#include <cmath>
#include <limits>

// Gives the group that every selected markup shares. The result is empty if the selection is
// empty, if an id has no markup in the collection, if any markup has no group, or if two groups
// differ. For example, three markups all in group G give G, but one ungrouped markup among them
// gives nothing.
std::optional<QUuid> CanvasController::selectionGroupID() const
{
    std::optional<QUuid> group;
    for (const QUuid& id : m_selection.ids()) {
        const std::optional<Markup> markup = m_collection->markup(id);
        if (!markup || !markup->groupID)
            return std::nullopt;
        if (group && *group != *markup->groupID)
            return std::nullopt;
        group = markup->groupID;
    }
    return group;
}

// Searches the whole collection rather than one sheet, and keeps the members in the order all()
// returns them.
QList<Markup> CanvasController::markupsInGroup(const QUuid& groupID) const
{
    QList<Markup> members;
    for (const Markup& markup : m_collection->all()) {
        if (markup.groupID == groupID)
            members.append(markup);
    }
    return members;
}

// Turns the selection on the current sheet by a relative angle. A pinned markup or a single text
// highlight in the selection refuses the whole command; it is not just left out.
void CanvasController::rotateSelection(double byDegrees)
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || selectionContainsPinned())
        return;
    for (const Markup& markup : markups) {
        if (markup.kind == MarkupKind::textHighlight)
            return;
    }
    applyRotation(byDegrees, markups);
    refreshChrome();
}

// Sets an absolute angle. With one markup the turn is the target minus its current angle: a markup
// at 30° set to 90° turns by 60°. With several markups the current angle counts as 0, so each
// turns by the full value around their shared centre.
void CanvasController::setSelectionRotation(double degrees)
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || selectionContainsPinned())
        return;
    for (const Markup& markup : markups) {
        if (markup.kind == MarkupKind::textHighlight)
            return;
    }
    const double current = markups.size() == 1 ? markups.first().rotationDegrees() : 0;
    applyRotation(degrees - current, markups);
    refreshChrome();
}

void CanvasController::applyRotation(double byDegrees, const QList<Markup>& markups)
{
    // Infinite or NaN angles and whole turns make no change and no undo step. For example,
    // fmod(720, 360) and fmod(-360, 360) both compare equal to 0.
    if (!std::isfinite(byDegrees) || std::fmod(byDegrees, 360) == 0 || markups.isEmpty())
        return;
    const PageRect bounds = SavedTool::combinedBounds(markups);
    // The pivot is the centre of the combined bounds, so several markups turn as one body. Bounds
    // of x=10, y=20, width 100 and height 40 give a pivot of (60, 40).
    const PagePoint pivot{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};

    QList<Markup> turned;
    turned.reserve(markups.size());
    for (const Markup& original : markups)
        turned.append(original.rotated(byDegrees, pivot));
    // Instance copies wholly inside the list turn their placement with them.
    turned = ridingInstanceFrames(markups, turned,
                                  [&](const InstanceFrame& frame) { return frame.rotated(byDegrees, pivot); });

    const QString action = markups.size() == 1 ? QStringLiteral("Rotate markup") : QStringLiteral("Rotate markups");
    // Pairs turned[i] with markups[i] by position, so the list returned above must keep the same
    // length and order as markups. Every markup gets its own update under the same action name.
    for (qsizetype i = 0; i < markups.size(); ++i)
        m_collection->update(turned[i], markups[i], action);
}

// Numbers the next callout as the largest number on that page plus one. Markups without a number
// are skipped, and gaps are not filled: 3, 7 and 5 give 8. A page with no numbered markup gives 1.
qint64 CanvasController::nextCalloutNumber(int pageIndex) const
{
    std::optional<qint64> largest;
    for (const Markup& markup : m_collection->markups(pageIndex)) {
        if (markup.number && (!largest || *markup.number > *largest))
            largest = markup.number;
    }
    if (!largest)
        return 1;
    // The largest integer has no successor: it stays rather than wrapping round.
    if (*largest == std::numeric_limits<qint64>::max())
        return *largest;
    return *largest + 1;
}

// Acts only on a selected cloud that has no note and is not pinned. If the select tool is not a
// PaneSelectTool, nothing is armed.
void CanvasController::beginAddCloudNote()
{
    const std::optional<Markup> cloud = selectedMarkup();
    if (!cloud || cloud->kind != MarkupKind::cloud || cloud->cloudHasNote() || cloud->isPinned())
        return;
    // The next click places the note box; it comes back through beginCloudNote().
    if (auto* select = dynamic_cast<PaneSelectTool*>(tool(ToolKind::select)))
        select->armNotePlacement(cloud->id);
}

void CanvasController::beginCloudNote(const Markup& cloud, const PagePoint& boxAt)
{
    // Repeats the checks of beginAddCloudNote on the cloud it is given when the click comes back.
    if (cloud.kind != MarkupKind::cloud || cloud.cloudHasNote() || cloud.isPinned())
        return;
    // The font size comes from the cloud's own size first. Next comes a transient style set for
    // the cloud tool that has a size. Last comes the tool's default.
    double fontSize = ToolDefaults::fontSize(ToolKind::cloud);
    if (cloud.fontSize)
        fontSize = *cloud.fontSize;
    else if (m_transientStyle && m_transientStyle->tool == ToolKind::cloud && m_transientStyle->fontSize)
        fontSize = *m_transientStyle->fontSize;
    else
        fontSize = ToolDefaults::fontSize(ToolKind::cloud);
    // The draft note starts with empty text. The cloud is selected even when no variant editor
    // maker is registered and so no session starts.
    const Markup draft = cloud.addingCloudNote(boxAt, fontSize, QString());
    select({cloud.id});
    if (const auto& make = PaneTextEdit::makers().variant)
        beginTextSession(make(this, cloud, draft));
}

// Only text, callouts and clouds that already carry a note can be edited. Unknown ids and pinned
// markups are ignored.
void CanvasController::beginEditingText(const QUuid& markupID)
{
    const std::optional<Markup> markup = m_collection->markup(markupID);
    if (!markup || markup->isPinned())
        return;
    const bool editable = markup->kind == MarkupKind::text || markup->kind == MarkupKind::callout ||
                          (markup->kind == MarkupKind::cloud && markup->cloudHasNote());
    if (!editable)
        return;
    select({markup->id});
    if (const auto& make = PaneTextEdit::makers().text)
        beginTextSession(make(this, *markup));
}

// Returns a changed copy and leaves the collection alone. It appends two points: first the head,
// then an elbow worked out from the text box, the head and the callout's font size, or the default
// elbow size when the callout has none.
Markup CanvasController::appendingLeader(const PagePoint& head, const Markup& callout)
{
    Markup result = callout;
    result.points.append(head);
    result.points.append(
        Markup::defaultCalloutElbow(result.textBox(), head, callout.fontSize.value_or(Markup::defaultElbowFontSize)));
    return result;
}
