/*
 * Writes a bar field's edit to the markup it was built for. If that markup is the selection, the
 * edit goes through the canvas selection; otherwise it is written straight to the collection.
 */
#include "MarkupAmendment.h"

#include "Canvas/CanvasController.h"

void MarkupAmendment::amend(CanvasController& canvas, const QUuid& markupID, const QString& actionName,
                            const std::function<void(Markup&)>& edit)
{
    const std::optional<Markup> selected = canvas.selectedMarkup();
    if (selected && selected->id == markupID) {
        canvas.amendSelection(actionName, edit);
        return;
    }
    const std::optional<Markup> old = canvas.collection().markup(markupID);
    if (!old || old->isPinned())
        return;
    Markup changed = *old;
    edit(changed);
    // An edit that leaves the copy unchanged records no undo step.
    if (changed == *old)
        return;
    canvas.collection().update(changed, *old, actionName);
    canvas.refreshChrome();
}
