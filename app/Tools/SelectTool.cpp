// The selection tool's presses, drags and releases: what a press means, panning, the
// marquee, the chooser for overlapping markups, and what a release writes.
#include "SelectTool.h"

#include "HandleAimSession.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Canvas/ToolRegistry.h"
#include "SheetView/DrawingView.h"

#include "MarkupModel/TextCut.h"
#include "ToolLibrary/SavedTool.h"

#include <QMenu>

#include <cmath>

namespace {

// Shift or Control makes a press on a markup toggle it in the selection instead of replacing the
// selection.
bool togglesSelection(const PointerEvent& event)
{
    return event.modifiers.testFlag(Qt::ShiftModifier) || event.modifiers.testFlag(Qt::ControlModifier);
}

} // namespace

SelectTool::SelectTool(CanvasController* canvas) : PaneSelectTool(canvas)
{
}

SelectTool::~SelectTool()
{
    // The chooser deletes itself on close (WA_DeleteOnClose). The QPointer then yields null, and
    // deleting null does nothing.
    delete m_picker.data();
    // The menus belong to the sheet view, which may outlive the canvas; their items act on it.
    delete m_contextMenu.data();
}

double SelectTool::viewDistance(double viewPoints) const
{
    const DrawingView* view = canvas()->pdfView();
    if (!view)
        return viewPoints;
    // View points become page points by dividing by the view's scale: at scale 2, 8 view points
    // are 4 page points. The 0.0001 floor keeps a zero scale from dividing by zero, and with no
    // view the value passes through unchanged.
    return viewPoints / std::max(view->scaleFactor(), 0.0001);
}

void SelectTool::setCursor(Qt::CursorShape shape)
{
    // The cursor is set only when its shape differs, so repeated calls during a drag do not reset
    // it each time.
    if (MarkupOverlayView* overlay = canvas()->overlay(); overlay && overlay->cursor().shape() != shape)
        overlay->setCursor(shape);
}

// --- Press ---------------------------------------------------------------------------------

void SelectTool::mouseDown(const PagePoint& point, const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    // An open handle aim consumes the press as its commit point, before any pending state is
    // touched.
    if (canvas->session<HandleAimSession>()) {
        commitAim(point);
        return;
    }
    // Decisions left pending by the last gesture are cleared here. An armed leader placement is
    // not cleared, because it waits for this press.
    m_pendingPickerHits.clear();
    m_pendingShiftToggle.reset();
    m_pendingNarrowIDs.reset();
    m_pendingCellPick.reset();
    m_pendingLink.reset();
    m_pendingForeign.reset();

    if (m_pendingLeaderCalloutID) {
        placeArmed(point);
        return;
    }

    // The rotation grab of a selection with nothing pinned.
    const QList<Markup> onSheet = canvas->selectedMarkupsOnCurrentSheet();
    if (!onSheet.isEmpty()) {
        // A single pinned markup turns off the rotation grab for the whole selection.
        bool pinned = false;
        for (const Markup& markup : onSheet)
            pinned = pinned || markup.isPinned();
        const std::optional<PagePoint> grab = pinned ? std::nullopt : canvas->rotationHandlePoint(onSheet);
        // The grab counts within 8 view points of the rotation handle.
        if (grab && distance(*grab, point) <= viewDistance(8)) {
            const PageRect bounds = SavedTool::combinedBounds(onSheet);
            Drag drag;
            drag.kind = DragKind::rotate;
            // The pivot is the centre of the selection's combined bounds. For one markup, base
            // holds its current rotation so that angle snapping lands on absolute angles; for
            // several markups, base is 0.
            drag.pivot = PagePoint{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
            drag.base = onSheet.size() == 1 ? onSheet.first().rotationDegrees() : 0;
            drag.originals = drag.currents = onSheet;
            drag.start = point;
            m_drag = drag;
            return;
        }
    }

    // A handle of the single selected markup, even under another markup.
    if (const std::optional<Markup> selected = canvas->selectedMarkup()) {
        // A handle is tested before the hit list, so a handle lying over another markup still
        // wins.
        if (const std::optional<int> id = handle(*selected, point)) {
            Drag drag;
            drag.kind = DragKind::handle;
            drag.handleID = *id;
            drag.originals = drag.currents = {*selected};
            drag.start = point;
            m_drag = drag;
            return;
        }
    }

    const QList<Markup> hits = canvas->hits(point);
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    // While a group is being edited, a press whose hits include no member of that group clears the
    // selection and ends the gesture.
    if (const std::optional<QUuid> group = canvas->editingGroupID(); group && !hits.isEmpty()) {
        bool memberHit = false;
        for (const Markup& hit : hits)
            memberHit = memberHit || hit.groupID == *group;
        if (!memberHit) {
            canvas->select({});
            return;
        }
    }

    if (!hits.isEmpty()) {
        // A cell of the selected table: picked on release.
        if (const std::optional<Markup> table = canvas->selectedMarkup();
            table && table->isTable() && !table->isPinned() && hits.first().id == table->id) {
            const std::optional<TableCellRef> cell = table->tableCell(table->modelPoint(point), pageRotationOf(*table));
            if (cell) {
                m_pendingCellPick = CellPick{*cell, shift};
                if (!shift)
                    m_drag = bodyDragOfSelection(point);
                return;
            }
        }
        if (togglesSelection(event)) {
            // The toggle waits for release and sets no drag, so dragging after a Shift press moves
            // nothing.
            m_pendingShiftToggle = canvas->groupSelection(hits.first());
            return;
        }
        const QList<Markup> candidates = pickerCandidates(hits);
        if (candidates.size() == 1) {
            const Markup& picked = candidates.first();
            const QSet<QUuid>& selected = canvas->selectedIDs();
            // When the press lands on a markup that is already part of a larger selection, the
            // selection is kept so the whole of it can be dragged. Narrowing to this markup's
            // group happens only on a release without movement.
            if (selected.contains(picked.id) && selected.size() > 1)
                m_pendingNarrowIDs = canvas->groupSelection(picked);
            else
                canvas->select(canvas->groupSelection(picked));
            m_drag = bodyDragOfSelection(point);
            return;
        }
        // With several candidates, the selection is draggable if any hit is already selected.
        // Otherwise the chooser opens on a release without movement.
        bool underSelection = false;
        for (const Markup& hit : hits)
            underSelection = underSelection || canvas->selectedIDs().contains(hit.id);
        if (underSelection)
            m_drag = bodyDragOfSelection(point);
        m_pendingPickerHits = candidates;
        return;
    }

    // A Shift press on empty sheet starts a marquee that adds to the current selection, which is
    // kept in m_marqueeBase.
    if (shift) {
        m_marqueeStart = point;
        m_marqueeCurrent = point;
        m_marqueeBase = canvas->selectedIDs();
        return;
    }
    // A plain press on empty sheet clears the selection and starts a pan. A foreign annotation
    // under the press, or failing that a link, is remembered in case the press turns out to be a
    // click.
    canvas->select({});
    m_panLastLocation = event.windowPoint;
    m_panStartLocation = event.windowPoint;
    m_pendingForeign = canvas->foreignAnnotation(point);
    if (!m_pendingForeign)
        m_pendingLink = canvas->linkAnnotation(point);
}

void SelectTool::placeArmed(const PagePoint& point)
{
    CanvasController* canvas = this->canvas();
    // The id and kind are copied before the armed state is reset. The state is reset first, so
    // even a vanished markup disarms the placement.
    const QUuid id = *m_pendingLeaderCalloutID;
    const LeaderKind kind = m_pendingLeaderKind;
    m_pendingLeaderCalloutID.reset();
    m_pendingLeaderHover.reset();
    setCursor(Qt::ArrowCursor);
    const std::optional<Markup> markup = canvas->collection().markup(id);
    if (!markup) {
        canvas->refreshChrome();
        return;
    }
    if (kind == LeaderKind::cloudNote) {
        // A note placement applies only to a cloud; any other markup just disarms.
        if (markup->kind == MarkupKind::cloud)
            canvas->beginCloudNote(*markup, point);
        canvas->refreshChrome();
        return;
    }
    if (markup->kind == MarkupKind::callout || markup->cloudHasNote()) {
        // Leaders are added only to callouts and to clouds that already carry a note, as one undo
        // step.
        canvas->collection().update(CanvasController::appendingLeader(point, *markup), *markup,
                                    QStringLiteral("Add leader"));
    }
    canvas->refreshChrome();
}

std::optional<SelectTool::Drag> SelectTool::bodyDragOfSelection(const PagePoint& point)
{
    // The selection is narrowed to the current sheet. A pinned markup among the rest means no drag
    // starts at all.
    const QList<Markup> markups = canvas()->narrowSelectionToCurrentSheet();
    if (markups.isEmpty())
        return std::nullopt;
    for (const Markup& markup : markups) {
        if (markup.isPinned())
            return std::nullopt;
    }
    Drag drag;
    drag.kind = DragKind::body;
    drag.originals = drag.currents = markups;
    drag.start = point;
    return drag;
}

// --- The chooser ------------------------------------------------------------------------------

QList<Markup> SelectTool::pickerCandidates(const QList<Markup>& hits) const
{
    const std::optional<QUuid> editing = canvas()->editingGroupID();
    QList<Markup> kept;
    QSet<QUuid> groups;
    // Keeps the first hit of each group in hit order. Ungrouped hits and members of the group
    // being edited are each kept. For hits A (group g), B (group g), C (ungrouped), the result is
    // A then C.
    for (const Markup& hit : hits) {
        if (!hit.groupID || hit.groupID == editing || !groups.contains(*hit.groupID)) {
            kept.append(hit);
            if (hit.groupID)
                groups.insert(*hit.groupID);
        }
    }
    return kept;
}

QString SelectTool::pickerTitle(const Markup& candidate) const
{
    static const QString separator = QStringLiteral(" \u2014 ");
    // Names and texts are cut by TextCut to 30 characters.
    const auto cut = [](const QString& text) { return TextCut::cut(text, 30); };
    const QString kind = kindName(candidate);
    // A group outside the one being edited is listed as a whole. Its name, or "Group", is followed
    // by a member count over the entire collection, for example "Walls — 3 parts".
    if (candidate.groupID && candidate.groupID != canvas()->editingGroupID()) {
        int count = 0;
        for (const Markup& markup : canvas()->collection().all())
            count += markup.groupID == candidate.groupID ? 1 : 0;
        const QString name =
            candidate.groupName && !candidate.groupName->isEmpty() ? *candidate.groupName : QStringLiteral("Group");
        return cut(name) + separator + QString::number(count) + QStringLiteral(" parts");
    }
    if (candidate.label && !candidate.label->isEmpty())
        return cut(*candidate.label) + separator + kind;
    // A legend's text is the list it keeps of the sheet's measurements, not a name.
    if (candidate.measurement && candidate.measurement->type == MeasurementType::legend)
        return kind;
    if (const std::optional<QString> value = candidate.measurementValueText()) {
        // For a measurement, its own text is preferred and the measured value is shown only
        // without it.
        const QString text = candidate.text && !candidate.text->isEmpty() ? cut(*candidate.text) : *value;
        return kind + separator + text;
    }
    if (candidate.text && !candidate.text->isEmpty())
        return kind + separator + cut(*candidate.text);
    return kind;
}

void SelectTool::showPicker(const QList<Markup>& candidates, const PointerEvent& event)
{
    MarkupOverlayView* overlay = canvas()->overlay();
    if (!overlay)
        return;
    // The candidates are stored again because pickerChose indexes into this list, and any chooser
    // still open is deleted first.
    m_pendingPickerHits = candidates;
    delete m_picker.data();
    // The menu is shown without waiting for it; its choice arrives as an action.
    auto* menu = new QMenu(overlay);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        QAction* action = menu->addAction(pickerTitle(candidates[i]));
        // Each action captures its index; the choice arrives later through pickerChose.
        QObject::connect(action, &QAction::triggered, menu, [this, index = int(i)] { pickerChose(index); });
    }
    m_picker = menu;
    // The event's window point is mapped into the overlay, then to global coordinates, for the
    // popup.
    const QPoint at = overlay->mapFrom(overlay->window(), event.windowPoint.toPoint());
    menu->popup(overlay->mapToGlobal(at));
}

void SelectTool::pickerChose(int index)
{
    // The list may have been cleared by a later press since the chooser opened, so an index out of
    // range does nothing.
    if (index < 0 || index >= m_pendingPickerHits.size())
        return;
    const Markup chosen = m_pendingPickerHits[index];
    m_pendingPickerHits.clear();
    canvas()->select(canvas()->groupSelection(chosen));
}

// --- Drag -------------------------------------------------------------------------------------

void SelectTool::mouseDragged(const PagePoint& point, const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    // The marquee is checked first, then the pan, then a markup drag, matching how mouseDown
    // started them.
    if (m_marqueeStart) {
        m_marqueeCurrent = point;
        canvas->refreshChrome();
        return;
    }
    if (m_panLastLocation) {
        panBy(event);
        return;
    }
    if (!m_drag)
        return;
    Drag& drag = *m_drag;
    // A drag counts as moved only past 3 view points, so a jittery click is still a click. On the
    // first real move the originals are suppressed, leaving only the moving copies visible.
    if (!drag.moved) {
        if (distance(point, drag.start) <= viewDistance(3))
            return;
        QSet<QUuid> ids;
        for (const Markup& markup : std::as_const(drag.originals))
            ids.insert(markup.id);
        canvas->suppressMarkups(ids);
    }
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    // The result is recomputed from the originals and the start point every time, not step by
    // step. Shift inverts the angle lock: with the lock on, Shift drags freely.
    drag.currents = transformed(drag, point, shift, shift != CanvasController::angleLockIsOn());
    drag.moved = true;
    noteRotationInstrument(drag, point, event);
    canvas->refreshChrome();
}

void SelectTool::panBy(const PointerEvent& event)
{
    setCursor(Qt::ClosedHandCursor);
    if (DrawingView* view = canvas()->pdfView()) {
        // The view stops fitting before it scrolls, so a fit mode does not undo the pan.
        view->takeViewFromFitting();
        // The sheet follows the pointer: the content moves by what the pointer moved.
        view->scrollContent(*m_panLastLocation - event.windowPoint);
    }
    // The delta is last minus current, so the last location is updated after each step to keep the
    // steps incremental.
    m_panLastLocation = event.windowPoint;
}

// --- Release ----------------------------------------------------------------------------------

void SelectTool::mouseUp(const PagePoint& point, const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    // Releases end the same gestures in the same order as mouseDragged.
    if (m_marqueeStart) {
        endMarquee(point);
        return;
    }
    if (m_panLastLocation) {
        endPan(event);
        return;
    }
    // A release reaching here did not pan, so the remembered foreign annotation and link are
    // dropped.
    m_pendingForeign.reset();
    m_pendingLink.reset();

    const bool moved = m_drag && m_drag->moved;
    // A cell pick applies only to a release without movement, and only if the selection is still a
    // table.
    if (!moved && m_pendingCellPick) {
        const CellPick pick = *m_pendingCellPick;
        m_pendingCellPick.reset();
        m_drag.reset();
        if (const std::optional<Markup> table = canvas->selectedMarkup(); table && table->isTable())
            canvas->selectTableCell(pick.cell, *table, pick.extending);
        return;
    }
    m_pendingCellPick.reset();
    // A toggle or the chooser applies only to a release without movement; a moved drag discards
    // both.
    if (!moved) {
        if (m_pendingShiftToggle) {
            const QSet<QUuid> ids = *m_pendingShiftToggle;
            m_pendingShiftToggle.reset();
            m_drag.reset();
            canvas->toggleSelection(ids);
            return;
        }
        if (!m_pendingPickerHits.isEmpty()) {
            const QList<Markup> candidates = m_pendingPickerHits;
            m_pendingPickerHits.clear();
            m_drag.reset();
            showPicker(candidates, event);
            return;
        }
    }
    m_pendingPickerHits.clear();
    if (!m_drag)
        return;
    const Drag drag = *m_drag;
    m_drag.reset();
    if (drag.moved) {
        // A moved drag drops the pending narrowing, so dragging one markup of a larger selection
        // keeps the selection whole.
        m_pendingNarrowIDs.reset();
        commitDrag(drag, point, event);
        return;
    }
    if (drag.kind == DragKind::handle)
        openAimOnHandle(drag);
    if (m_pendingNarrowIDs) {
        const QSet<QUuid> ids = *m_pendingNarrowIDs;
        m_pendingNarrowIDs.reset();
        canvas->select(ids);
    }
}

void SelectTool::endMarquee(const PagePoint& point)
{
    const PagePoint start = *m_marqueeStart;
    // The rectangle is normalised from either drag direction: a start of (10,20) and a release at
    // (4,30) give x 4, y 20, width 6, height 10.
    const PageRect rect{std::min(start.x, point.x), std::min(start.y, point.y), std::abs(point.x - start.x),
                        std::abs(point.y - start.y)};
    const QSet<QUuid> ids = markupIDs(rect);
    m_marqueeStart.reset();
    m_marqueeCurrent.reset();
    // The marquee's hits are added to the selection held at the press, so a marquee never
    // deselects.
    const QSet<QUuid> next = m_marqueeBase + ids;
    m_marqueeBase.clear();
    canvas()->select(next);
    canvas()->refreshChrome();
}

QSet<QUuid> SelectTool::markupIDs(const PageRect& rect) const
{
    const CanvasController* canvas = this->canvas();
    const std::optional<int> page = canvas->currentPageIndex();
    // Returns no identities without a current page or an open document.
    if (!page || !canvas->pdfView() || canvas->pdfView()->document().isNull())
        return {};
    const QRectF area(rect.x, rect.y, rect.width, rect.height);
    QSet<QUuid> ids;
    for (const Markup& markup : canvas->collection().markups(*page)) {
        const PageRect bounds = markup.pageBounds(markup.geometryBounds());
        // The bounds grow by half a point on each side, so a flat line of height 0 becomes 1 point
        // tall and can still be touched. Each hit brings its whole group.
        const double left = bounds.x - 0.5, bottom = bounds.y - 0.5;
        const double right = left + std::max(bounds.width + 1, 0.0), top = bottom + std::max(bounds.height + 1, 0.0);
        // Touching is enough.
        if (left <= area.right() && right >= area.left() && bottom <= area.bottom() && top >= area.top())
            ids.unite(canvas->groupSelection(markup));
    }
    return ids;
}

void SelectTool::endPan(const PointerEvent& event)
{
    const std::optional<QPointF> start = m_panStartLocation;
    m_panLastLocation.reset();
    m_panStartLocation.reset();
    setCursor(Qt::ArrowCursor);
    const std::optional<PdfObject> foreign = m_pendingForeign;
    const std::optional<PdfObject> link = m_pendingLink;
    m_pendingForeign.reset();
    m_pendingLink.reset();
    // Only a press that moved less than 3 window units counts as a click. It converts a foreign
    // annotation, which is preferred, or else follows a link. The state is cleared before the
    // check, so a real pan drops both.
    if (!start || QLineF(*start, event.windowPoint).length() >= 3)
        return;
    if (foreign)
        canvas()->convertForeignAnnotation(*foreign);
    else if (link)
        canvas()->followLink(*link);
}

void SelectTool::commitDrag(const Drag& drag, const PagePoint& point, const PointerEvent& event)
{
    CanvasController* canvas = this->canvas();
    // Suppression and the rotation readout end before the write, so the stored markups show again.
    canvas->suppressMarkups({});
    canvas->setRotationDrag(std::nullopt);
    const bool shift = event.modifiers.testFlag(Qt::ShiftModifier);
    // The finals are recomputed from the release point and its modifiers, not taken from the last
    // drag step.
    QList<Markup> finals = transformed(drag, point, shift, shift != CanvasController::angleLockIsOn());
    QString action;
    switch (drag.kind) {
    case DragKind::rotate:
        action = drag.originals.size() < 2 ? QStringLiteral("Rotate markup") : QStringLiteral("Rotate markups");
        finals = withRidingFrames(drag.originals, finals, true);
        break;
    case DragKind::body:
        action = drag.originals.size() < 2 ? QStringLiteral("Move markup") : QStringLiteral("Move markups");
        finals = withRidingFrames(drag.originals, finals, false);
        break;
    case DragKind::handle:
        action = handleActionName(drag.originals.first(), drag.handleID);
        break;
    }
    // Each changed markup is written as its own update under the shared action name, pairing
    // finals with originals by index.
    for (qsizetype i = 0; i < std::min(finals.size(), drag.originals.size()); ++i) {
        // A markup the drag left as it was is not written: no empty step.
        if (sameShape(finals[i], drag.originals[i]))
            continue;
        canvas->collection().update(finals[i], drag.originals[i], action);
        canvas->refreshChrome();
    }
    canvas->refreshChrome();
}

void SelectTool::openAimOnHandle(const Drag& drag)
{
    const Markup& markup = drag.originals.first();
    // The anchor falls back to the press point if the handle id is no longer among the markup's
    // handles.
    PagePoint anchor = drag.start;
    for (const CanvasController::Handle& handle : canvas()->handles(markup)) {
        if (handle.id == drag.handleID) {
            anchor = handle.point;
            break;
        }
    }
    // Clearing the aim cursor keeps a stale pointer position from setting the aim's direction.
    aimCursor.reset();
    HandleAimSession::begin(*canvas(), markup, drag.handleID, anchor);
}

// --- Work in progress, finish and cancel --------------------------------------------------------

bool SelectTool::hasWorkInProgress() const
{
    // A drag counts only once it has moved; a pending click is not work in progress.
    return (m_drag && m_drag->moved) || m_pendingLeaderCalloutID || m_marqueeStart ||
           (canvas()->session<HandleAimSession>() != nullptr);
}

bool SelectTool::wantsLineworkSnapping() const
{
    return (canvas()->session<HandleAimSession>() != nullptr) || (m_drag && m_drag->kind == DragKind::handle);
}

void SelectTool::finish()
{
    // finish only acts on an open aim. It commits at the aim cursor when there is one, else ends
    // the aim unchanged.
    if (!canvas()->session<HandleAimSession>())
        return;
    if (aimCursor)
        commitAim(*aimCursor);
    else
        canvas()->endSession<HandleAimSession>();
}

void SelectTool::cancel()
{
    CanvasController* canvas = this->canvas();
    canvas->endSession<HandleAimSession>();
    // Markups are suppressed only after a drag moves, so only a moved drag needs them shown again.
    if (m_drag && m_drag->moved)
        canvas->suppressMarkups({});
    m_drag.reset();
    canvas->setRotationDrag(std::nullopt);
    if (m_pendingLeaderCalloutID)
        setCursor(Qt::ArrowCursor);
    m_pendingLeaderCalloutID.reset();
    m_pendingLeaderHover.reset();
    m_pendingShiftToggle.reset();
    m_pendingNarrowIDs.reset();
    m_pendingCellPick.reset();
    m_marqueeStart.reset();
    m_marqueeCurrent.reset();
    m_marqueeBase.clear();
    if (m_panLastLocation) {
        m_panLastLocation.reset();
        setCursor(Qt::ArrowCursor);
    }
    canvas->refreshChrome();
}

void SelectTool::armLeaderPlacement(const QUuid& markupID)
{
    // The next press goes to placeArmed, which places a leader head at it.
    m_pendingLeaderCalloutID = markupID;
    m_pendingLeaderKind = LeaderKind::head;
    m_pendingLeaderHover.reset();
    setCursor(Qt::CrossCursor);
}

void SelectTool::armNotePlacement(const QUuid& markupID)
{
    // The next press goes to placeArmed, which opens the cloud's note at it.
    m_pendingLeaderCalloutID = markupID;
    m_pendingLeaderKind = LeaderKind::cloudNote;
    m_pendingLeaderHover.reset();
    setCursor(Qt::CrossCursor);
}

// Enters the tool in the tool registry as the library loads; the canvas makes it from there.
namespace {
// Registers the tool for ToolKind::select as the library loads.
[[maybe_unused]] const bool selectToolRegistered = ToolRegistry::registerTool<SelectTool>({ToolKind::select});
} // namespace
