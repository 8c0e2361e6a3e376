// Whole-selection transforms of the current sheet: quarter turns, mirror images and the
// place in the sheet's drawing order.
#include "CanvasController.h"

#include "ToolLibrary/SavedTool.h"

namespace {

// The pivot that every whole-selection transform turns or mirrors about is the middle of the box
// around all the markups together, so a group keeps its layout instead of each piece turning in
// place; bounds at x 10, y 20, 100 wide and 40 high give (60, 40).
PagePoint centreOf(const QList<Markup>& markups)
{
    const PageRect bounds = SavedTool::combinedBounds(markups);
    return PagePoint{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

} // namespace

// Builds the undo action's name. A count of 2 or more adds the number, so toFront with 3 markups
// reads "Bring to front (3 markups)", while a single markup gets the bare name.
QString CanvasController::restackActionName(MarkupCollection::StackingChange change, qsizetype count)
{
    QString name;
    switch (change) {
    case MarkupCollection::StackingChange::toFront:
        name = QStringLiteral("Bring to front");
        break;
    case MarkupCollection::StackingChange::forward:
        name = QStringLiteral("Bring forward");
        break;
    case MarkupCollection::StackingChange::backward:
        name = QStringLiteral("Send backward");
        break;
    case MarkupCollection::StackingChange::toBack:
        name = QStringLiteral("Send to back");
        break;
    }
    if (count >= 2)
        name += QStringLiteral(" (") + QString::number(count) + QStringLiteral(" markups)");
    return name;
}

// A single pinned markup refuses the whole change, and so does an empty selection on the current
// sheet; otherwise the collection judges whether these ids can move.
bool CanvasController::canRestackSelection(MarkupCollection::StackingChange change) const
{
    QSet<QUuid> ids;
    for (const Markup& markup : selectedMarkupsOnCurrentSheet()) {
        if (markup.isPinned())
            return false;
        ids.insert(markup.id);
    }
    return !ids.isEmpty() && m_collection->canRestack(ids, change);
}

void CanvasController::restackSelection(MarkupCollection::StackingChange change)
{
    // Only the part of the selection on the current sheet is moved, under the same guards
    // canRestackSelection applies.
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || selectionContainsPinned())
        return;
    QSet<QUuid> ids;
    for (const Markup& markup : markups)
        ids.insert(markup.id);
    // The collection leaves an order that would not change alone, writing nothing.
    m_collection->restack(ids, change, restackActionName(change, markups.size()));
    refreshChrome();
}

void CanvasController::rotateSelectionQuarterTurn(bool clockwise)
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || selectionContainsPinned())
        return;
    // One shared pivot for all the markups, taken before any of them changes.
    const PagePoint pivot = centreOf(markups);
    const QString action = markups.size() == 1 ? QStringLiteral("Rotate markup") : QStringLiteral("Rotate markups");
    QList<Markup> turned;
    turned.reserve(markups.size());
    for (const Markup& markup : markups) {
        Markup next = markup.rotated90(clockwise, pivot);
        // The fitting steps are handed the rotation that the markup's own sheet is shown at.
        const int rotation = pageRotation(sheetIndex(markup));
        if (markup.kind == MarkupKind::text || markup.kind == MarkupKind::callout || markup.cloudHasNote()) {
            // The turned box keeps its text readable: its height follows the text again.
            next = next.fittingBoxHeightToText(rotation);
            // Callouts and clouds with a note also have their elbows re-laid against the markup as
            // it was before the turn.
            if (markup.kind == MarkupKind::callout || markup.cloudHasNote())
                next = next.autoAdjustingElbows(markup);
        } else if (markup.kind == MarkupKind::table) {
            next = next.fittingTableRowsToText(rotation, false);
        }
        turned.append(next);
    }
    // The frame anchor turns by the same sums as the points. Around (0,0), clockwise, (10,0) goes
    // to (0,-10), then (-10,0), then (0,10), and back to (10,0).
    turned = ridingInstanceFrames(markups, turned, [&](const InstanceFrame& frame) {
        // Exactly as the points turn, so that four turns restore the anchor to the bit.
        InstanceFrame result = frame;
        const double dx = frame.anchor.x - pivot.x, dy = frame.anchor.y - pivot.y;
        result.anchor = clockwise ? PagePoint{pivot.x + dy, pivot.y - dx} : PagePoint{pivot.x - dy, pivot.y + dx};
        result.degrees = frame.degrees + (clockwise ? -90 : 90);
        return result;
    });
    // The turned list is in the same order as markups, so each result is written against its own
    // original under the one action name.
    for (qsizetype i = 0; i < markups.size(); ++i)
        m_collection->update(turned[i], markups[i], action);
    refreshChrome();
}

void CanvasController::flipSelection(bool horizontally)
{
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty() || selectionContainsPinned())
        return;
    const PagePoint pivot = centreOf(markups);
    // The user means left and right as the sheet shows: on a sheet shown turned a quarter,
    // that is the page's up and down.
    bool axis = horizontally;
    // A rotation of 90 or 270 (and -90, whose remainder is also nonzero) swaps the axis, so a
    // horizontal flip there mirrors the page's vertical.
    if (pageRotation(sheetIndex(markups.first())) % 180 != 0)
        axis = !axis;
    const QString action = markups.size() == 1 ? QStringLiteral("Flip markup") : QStringLiteral("Flip markups");
    QList<Markup> flipped;
    flipped.reserve(markups.size());
    for (const Markup& markup : markups)
        flipped.append(markup.mirrored(axis, pivot));
    flipped =
        ridingInstanceFrames(markups, flipped, [&](const InstanceFrame& frame) { return frame.mirrored(axis, pivot); });
    for (qsizetype i = 0; i < markups.size(); ++i)
        m_collection->update(flipped[i], markups[i], action);
    refreshChrome();
}
