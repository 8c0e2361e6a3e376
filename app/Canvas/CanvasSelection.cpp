// The selection and the one door through which a new markup enters the drawing: reading
// and changing the selection, the hit test, committing, and the whole-selection commands
// that need no geometry (delete, pin, fit to text, amend).
#include "CanvasController.h"

#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include <QTimer>

#include <algorithm>

// Returns the markups in collection order, not in the order they were selected. Selected ids that
// no longer exist in the collection are dropped.
QList<Markup> CanvasController::selectedMarkups() const
{
    if (m_selection.isEmpty())
        return {};
    QList<Markup> result;
    for (const Markup& markup : m_collection->all()) {
        if (m_selection.contains(markup.id))
            result.append(markup);
    }
    return result;
}

// An ungrouped markup, or one in the group being edited, is selected alone. Any other markup
// brings every member of its group on the same sheet. The markup itself is always included.
QSet<QUuid> CanvasController::groupSelection(const Markup& markup) const
{
    if (!markup.groupID || markup.groupID == m_editingGroupID)
        return {markup.id};
    QSet<QUuid> ids;
    for (const Markup& member : m_collection->markups(sheetIndex(markup))) {
        if (member.groupID == markup.groupID)
            ids.insert(member.id);
    }
    ids.insert(markup.id);
    return ids;
}

// Removes ids only when all of them are already selected; otherwise it adds all of them. With
// {a,b} selected, toggling {b,c} gives {a,b,c}, and toggling {a,b} gives {}.
void CanvasController::toggleSelection(const QSet<QUuid>& ids)
{
    QSet<QUuid> next = m_selection.ids();
    if (m_selection.ids().contains(ids))
        next.subtract(ids);
    else
        next.unite(ids);
    select(next);
}

void CanvasController::reveal(const Markup& markup)
{
    const int page = sheetIndex(markup);
    // A page outside the view's range, a missing view or an empty document leaves everything
    // unchanged, including the selection and any text session.
    if (!m_pdfView || m_pdfView->document().isNull() || page < 0 || page >= m_pdfView->pageCount())
        return;
    if (m_textSession)
        m_textSession->commit();
    m_pdfView->recordViewForHistory();
    if (currentPageIndex() != page)
        m_pdfView->goToSheet(page);
    select(groupSelection(markup));
    // Bring the markup with a margin of 36 points into view, moving as little as needed;
    // again on the next turn, after the sheet view has settled on the sheet it went to.
    const PageRect wanted = markup.renderBounds().insetBy(-36);
    // The view is held through a QPointer, so a delayed call after the view is destroyed, or after
    // the user has moved to another sheet, does nothing.
    const auto bringIntoView = [view = QPointer<DrawingView>(m_pdfView), page, wanted] {
        if (!view || view->currentPageIndex() != page)
            return;
        const QRectF rect = view->pageToView(page).mapRect(wanted.qRectF());
        const QRectF shown(view->viewport()->rect());
        // Works one axis at a time. A rect larger than the viewport is centred. Otherwise the view
        // moves just far enough to bring the far edge in: with the view showing 0–800, a rect at
        // 850–950 shifts by 150. A rect spanning 100–1100 shifts by 600 − 400 = 200.
        const auto shift = [](double low, double high, double shownLow, double shownHigh) {
            if (high - low > shownHigh - shownLow)
                return (low + high) / 2 - (shownLow + shownHigh) / 2;
            if (low < shownLow)
                return low - shownLow;
            if (high > shownHigh)
                return high - shownHigh;
            return 0.0;
        };
        const QPointF delta(shift(rect.left(), rect.right(), shown.left(), shown.right()),
                            shift(rect.top(), rect.bottom(), shown.top(), shown.bottom()));
        if (!delta.isNull())
            view->scrollContent(delta);
    };
    bringIntoView();
    QTimer::singleShot(0, m_pdfView, bringIntoView);
    refreshChrome();
}

// Converts a 6-pixel reach on screen into page units. At a scale of 2 that is 3 units. The floor
// of 0.0001 keeps a zero scale from dividing by zero.
double CanvasController::hitTolerance(double scaleFactor)
{
    return 6 / std::max(scaleFactor, 0.0001);
}

QList<Markup> CanvasController::hits(const PagePoint& point) const
{
    const std::optional<int> page = currentPageIndex();
    if (!page || !m_pdfView || m_pdfView->document().isNull())
        return {};
    const double tolerance = hitTolerance(m_pdfView->scaleFactor());
    QList<Markup> result;
    const QList<Markup> ordered = m_collection->markupsInDrawOrder(*page);
    // Walks the draw order backwards, so the topmost markup comes first in the result.
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it) {
        if (it->kind == MarkupKind::groupFrame && m_editingGroupID && it->groupID == m_editingGroupID)
            continue; // the frame of the group being edited cannot be hit
        if (it->hitTest(point, tolerance))
            result.append(*it);
    }
    return result;
}

// The new markup may join the group being edited. After it is added it is selected and the select
// tool is made active.
void CanvasController::addMarkup(const Markup& markup, const QString& actionName)
{
    const Markup joined = joinedToEditedGroup(markup);
    m_collection->add(joined, actionName);
    select({joined.id});
    setActiveToolKind(ToolKind::select);
}

// Legend measurements never join a group. A markup on a different page from the group's first
// member stays outside the group. Group fields come from the first existing member; for an
// instanced group the new markup gets a fresh member id. An empty group takes its fields from its
// seed, and a group with no seed leaves the markup as it is.
Markup CanvasController::joinedToEditedGroup(const Markup& markup) const
{
    if (!m_editingGroupID)
        return markup;
    if (markup.measurement && markup.measurement->type == MeasurementType::legend)
        return markup;
    Markup joined = markup;
    const QList<Markup> members = markupsInGroup(*m_editingGroupID);
    if (!members.isEmpty()) {
        const Markup& first = members.first();
        if (first.pageIndex != markup.pageIndex)
            return markup;
        joined.groupID = m_editingGroupID;
        joined.groupName = first.groupName;
        joined.groupFramed = first.groupFramed;
        joined.groupMMPerPoint = first.groupMMPerPoint;
        if (first.isInstanced()) {
            joined.instanceID = first.instanceID;
            joined.instanceMemberID = QUuid::createUuid();
            joined.instanceFrame = first.instanceFrame;
        }
        // When the group has a millimetres-per-point scale, the joined markup is rescaled to it.
        return joined.groupMMPerPoint ? joined.rescaled(*joined.groupMMPerPoint) : joined;
    }
    const auto seed = m_emptyGroupSeeds.constFind(*m_editingGroupID);
    if (seed == m_emptyGroupSeeds.constEnd())
        return markup;
    joined.groupID = m_editingGroupID;
    joined.groupName = seed->name;
    joined.groupFramed = seed->framed;
    joined.groupMMPerPoint = seed->scale;
    return joined.groupMMPerPoint ? joined.rescaled(*joined.groupMMPerPoint) : joined;
}

void CanvasController::deleteSelection()
{
    // A selection holding a pinned markup is refused before anything else changes.
    if (m_selection.isEmpty() || selectionContainsPinned())
        return;
    // Sessions that end when the selection is removed are closed first. The selection is then
    // cleared before any markup is removed.
    endSessionsOn(PaneSession::PaneEvent::selectionRemoved);
    const QSet<QUuid> ids = m_selection.ids();
    select({});
    const QString name = ids.size() == 1 ? QStringLiteral("Delete markup") : QStringLiteral("Delete markups");
    for (const QUuid& id : ids)
        m_collection->remove(id, name);
}

// Only markups whose pinned state differs are updated, and if none differ there is no undo step.
// Unpinning stores an empty value rather than false.
void CanvasController::setSelectionPinned(bool pinned)
{
    QList<Markup> changing;
    for (const Markup& markup : selectedMarkups()) {
        if (markup.isPinned() != pinned)
            changing.append(markup);
    }
    if (changing.isEmpty())
        return;
    const QString name = QString::fromLatin1(pinned ? "Pin" : "Unpin") +
                         QString::fromLatin1(changing.size() == 1 ? " markup" : " markups");
    for (const Markup& markup : std::as_const(changing)) {
        Markup changed = markup;
        changed.pinned = pinned ? std::optional<bool>(true) : std::nullopt;
        m_collection->update(changed, markup, name);
    }
    refreshChrome();
}

void CanvasController::suppressMarkups(const QSet<QUuid>& ids)
{
    if (ids == m_suppressedMarkupIDs)
        return;
    // Text highlights lie in the sheet view, under the overlay: the sheet redraws where one
    // is hidden or shown again. The annotation's own display flag is never touched.
    QList<Markup> highlights;
    // Goes over the symmetric difference: markups newly hidden plus markups shown again. Going
    // from {a,b} to {b,c} looks at a and c. Only text highlights among them cause a redraw.
    for (const QUuid& id : (m_suppressedMarkupIDs - ids) + (ids - m_suppressedMarkupIDs)) {
        if (const std::optional<Markup> markup = m_collection->markup(id);
            markup && markup->kind == MarkupKind::textHighlight)
            highlights.append(*markup);
    }
    m_suppressedMarkupIDs = ids;
    if (m_pdfView) {
        for (const Markup& highlight : std::as_const(highlights)) {
            const int page = sheetIndex(highlight);
            // Each region redrawn is the highlight's view rect grown by 6 pixels on every side.
            // Highlights on pages outside the view's range are skipped.
            if (page >= 0 && page < m_pdfView->pageCount())
                m_pdfView->viewport()->update(m_pdfView->pageToView(page)
                                                  .mapRect(highlight.renderBounds().qRectF())
                                                  .toAlignedRect()
                                                  .adjusted(-6, -6, 6, 6));
        }
    }
    refreshChrome();
}

void CanvasController::autosizeSelectedTextBox()
{
    const std::optional<Markup> markup = selectedMarkup();
    // Markups without a text box, or that carry a measurement, are left unchanged.
    if (!markup || !markup->carriesTextBox() || markup->measurement)
        return;
    const int rotation = pageRotation(sheetIndex(*markup));
    amendSelection(QStringLiteral("Fit box to text"),
                   [rotation](Markup& edited) { edited = edited.fittingBoxToText(rotation); });
}

// Applies the edit to a copy of the single selected markup. An edit that changes nothing adds no
// undo step. Text boxes get their height refitted after the edit. The elbows of callouts and of
// clouds with notes are then adjusted against the old markup before a single update.
void CanvasController::amendSelection(const QString& actionName, const std::function<void(Markup&)>& edit)
{
    const std::optional<Markup> old = selectedMarkup();
    if (!old || old->isPinned())
        return;
    Markup changed = *old;
    edit(changed);
    if (changed == *old)
        return;
    if (changed.carriesTextBox())
        changed = changed.fittingBoxHeightToText(pageRotation(sheetIndex(changed)));
    if (changed.kind == MarkupKind::callout || changed.cloudHasNote())
        changed = changed.autoAdjustingElbows(*old);
    m_collection->update(changed, *old, actionName);
    refreshChrome();
}

void CanvasController::setLabel(const std::optional<QString>& label, const QUuid& markupID)
{
    const std::optional<Markup> old = m_collection->markup(markupID);
    if (!old || old->isPinned())
        return;
    std::optional<QString> trimmed;
    // A label that is empty once trimmed clears the label. An unchanged label adds no undo step.
    if (label && !label->trimmed().isEmpty())
        trimmed = label->trimmed();
    if (old->label == trimmed)
        return;
    Markup changed = *old;
    changed.label = trimmed;
    m_collection->update(changed, *old, QStringLiteral("Label markup"));
}
