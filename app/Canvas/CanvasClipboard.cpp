// The markup clipboard on the canvas: copy, cut, paste and duplicate, the image another
// program copied, and moving or copying the selection to another sheet. Each operation is
// one undo step under its own name: the drawing's undo manager gathers every change of one
// user event into one step, and the upkeep the changes cause (group frames, legends) joins
// it under the operation's name.
#include "CanvasController.h"

#include "Editing/MarkupClipboard.h"
#include "Editing/ScaledGroupAreas.h"
#include "SheetView/DrawingView.h"
#include "PaneTextEdit.h"

#include "SnipEngine/SnipMemory.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <algorithm>

namespace {

// Chooses the singular name only when count is exactly one; zero and every larger count take the
// plural.
QString countedName(qsizetype count, const char* one, const char* several)
{
    return QString::fromLatin1(count == 1 ? one : several);
}

} // namespace

// Called after the operation's change batch has closed, so it overwrites any name the upkeep set;
// without an undo manager nothing is named.
void CanvasController::nameStep(const QString& actionName)
{
    // Upkeep that ran inside the operation (a frame added or removed) named the step after
    // itself; the step is the operation's.
    if (UndoManager* undo = m_collection->undoManager())
        undo->setActionName(actionName);
}

// Tries the scales in a fixed order and returns the first usable one: the markup's own group
// scale, then the scale of the group being edited, then the scaled group area under the centre of
// the markup's bounds, then the sheet's calibration. For bounds at x 100, y 200, width 40, height
// 20, the centre asked about is (120, 210).
std::optional<double> CanvasController::targetScale(const Markup& markup, const ScaledGroupAreas& areas) const
{
    if (MarkupClipboard::isUsableScale(markup.groupMMPerPoint))
        return markup.groupMMPerPoint;
    if (m_editingGroupID) {
        if (const std::optional<double> scale = groupScale(*m_editingGroupID); MarkupClipboard::isUsableScale(scale))
            return scale;
    }
    const PageRect bounds = markup.geometryBounds();
    if (const std::optional<double> scale =
            areas.scaleAt(PagePoint{bounds.x + 0.5 * bounds.width, bounds.y + 0.5 * bounds.height}))
        return scale;
    if (const std::optional<PageCalibration> page = m_collection->calibration(sheetIndex(markup));
        page && MarkupClipboard::isUsableScale(page->mmPerPoint))
        return page->mmPerPoint;
    return std::nullopt;
}

Markup CanvasController::rescaledForTarget(const Markup& markup, const ScaledGroupAreas& areas) const
{
    const std::optional<double> scale = targetScale(markup, areas);
    // With no scale found, the markup is returned unchanged.
    return scale ? markup.rescaled(*scale) : markup;
}

QList<Markup> CanvasController::copies(const QList<Markup>& markups, std::optional<int> toPage, double offset) const
{
    // One group map serves every copy in the list, so each independentCopy call sees the group ids
    // earlier copies were given.
    QHash<QUuid, QUuid> groups;
    // Group areas are read once per target sheet and then grown with each copy, so a later copy
    // can land in an area an earlier one made.
    QHash<int, ScaledGroupAreas> areas;
    QList<Markup> result;
    result.reserve(markups.size());
    for (const Markup& markup : markups) {
        Markup copy =
            MarkupClipboard::independentCopy(markup, groups, toPage ? std::optional<qint64>(*toPage) : std::nullopt);
        const int page = sheetIndex(copy);
        auto sheet = areas.find(page);
        if (sheet == areas.end())
            sheet = areas.insert(page, ScaledGroupAreas(m_collection->markupsInDrawOrder(page)));
        copy = rescaledForTarget(copy, *sheet);
        // An offset of 12 moves a copy 12 to the right and 12 down in y.
        if (offset != 0)
            copy = copy.translated(offset, -offset);
        sheet->include(copy);
        result.append(copy);
    }
    return result;
}

QList<Markup> CanvasController::selectedMarkupsInDrawOrder() const
{
    // Ids whose markup no longer exists are skipped.
    QSet<int> pages;
    for (const QUuid& id : m_selection.ids()) {
        if (const std::optional<Markup> markup = m_collection->markup(id))
            pages.insert(sheetIndex(*markup));
    }
    // Sheets are taken in ascending order and, within a sheet, markups in draw order, so copies
    // keep their stacking.
    QList<int> ordered(pages.cbegin(), pages.cend());
    std::sort(ordered.begin(), ordered.end());
    QList<Markup> result;
    for (const int page : std::as_const(ordered)) {
        for (const Markup& markup : m_collection->markupsInDrawOrder(page)) {
            if (m_selection.contains(markup.id))
                result.append(markup);
        }
    }
    return result;
}

// --- Copy, cut, paste, duplicate --------------------------------------------------------------

void CanvasController::copySelection()
{
    // The copy's source sheet is the sheet of the first markup returned.
    const QList<Markup> markups = narrowSelectionToCurrentSheet();
    if (markups.isEmpty())
        return;
    MarkupClipboard::shared().copy(markups, sheetIndex(markups.first()), m_collection);
    refreshChrome();
}

void CanvasController::cutSelection()
{
    // A selection holding any pinned markup is not cut at all, and nothing is copied.
    if (m_selection.isEmpty() || selectionContainsPinned())
        return;
    copySelection();
    // Checked again because the copy may have narrowed the selection to the current sheet, which
    // can leave it empty.
    if (m_selection.isEmpty())
        return;
    // The name is counted before the delete empties the selection.
    const QString name = countedName(m_selection.size(), "Delete markup", "Delete markups");
    inChangeBatch([this] { deleteSelection(); });
    nameStep(name);
}

void CanvasController::pasteFromClipboards()
{
    // An image copied by another program more recently than any internal copy takes precedence
    // over both internal clipboards.
    if (SystemImagePasteboard::holdsNewerImage()) {
        pasteImageFromSystemPasteboard();
        return;
    }
    const MarkupClipboard& clipboard = MarkupClipboard::shared();
    // A snip that cannot be placed is never what Paste takes: it would leave the markups
    // copied before it out of reach until the next copy.
    const std::optional<SnipEntry> latest =
        placeSnip() ? SnipClipboard::shared().latest() : std::nullopt;
    // The newer of the two internal copies wins, by their order, not by the clock.
    if (clipboard.copySequence() > 0 &&
        (!latest || clipboard.copySequence() > SnipClipboard::shared().latestSequence())) {
        pasteCopiedMarkups();
        return;
    }
    if (latest) {
        armSnipPaste(*latest);
        return;
    }
    // Reached only when no markup copy has a sequence and no placeable snip exists.
    if (clipboard.hasMarkups())
        pasteCopiedMarkups();
}

void CanvasController::pasteCopiedMarkups()
{
    MarkupClipboard& clipboard = MarkupClipboard::shared();
    const std::optional<int> page = currentPageIndex();
    if (!clipboard.hasMarkups() || !page)
        return;
    // Text being typed is committed first, so it does not become part of the paste.
    if (m_textSession)
        m_textSession->commit();
    const bool sameDrawing = clipboard.cameFrom(*m_collection);
    const double offset = clipboard.pasteOffset(*m_collection, *page);
    const QString name = QStringLiteral("Paste");
    QHash<QUuid, QUuid> groups;
    // Built once from the target sheet and grown with each pasted markup (see include below), so
    // later markups can be scaled by areas made earlier in the same paste.
    ScaledGroupAreas areas(m_collection->markupsInDrawOrder(*page));
    QSet<QUuid> pasted;
    inChangeBatch([&] {
        for (const Markup& markup : clipboard.markups()) {
            Markup copy = MarkupClipboard::independentCopy(markup, groups, *page);
            if (!sameDrawing) {
                // The source sheet belongs to another drawing.
                copy.snipSourcePageIndex.reset();
                copy.snipSourceRect.reset();
            }
            copy = rescaledForTarget(copy, areas);
            if (offset != 0)
                copy = copy.translated(offset, -offset);
            // A paste made while a group is being edited joins that group.
            copy = joinedToEditedGroup(copy);
            m_collection->add(copy, name);
            areas.include(copy);
            pasted.insert(copy.id);
        }
    });
    nameStep(name);
    select(pasted);
    // Switches to the select tool, so the pasted markups can be worked on at once.
    if (m_activeToolKind != ToolKind::select)
        setActiveToolKind(ToolKind::select);
    refreshChrome();
}

std::optional<SnipEntry> CanvasController::imageSnipEntry(const QByteArray& bytes, QString* error) const
{
    std::optional<QRectF> mediaBox;
    // Without a current sheet, or when that sheet cannot be read, no media box is passed on.
    if (const std::optional<int> page = currentPageIndex()) {
        const PdfDocument document = viewDocument();
        if (!document.isNull() && *page < document.pageCount()) {
            const PdfPage sheet = document.page(*page);
            if (!sheet.isNull())
                mediaBox = sheet.mediaBox();
        }
    }
    return SnipMemory::imageEntry(bytes, mediaBox, error);
}

void CanvasController::pasteImageFromSystemPasteboard()
{
    const SystemClipboard* clipboard = SystemImagePasteboard::general();
    if (!clipboard)
        return;
    const std::optional<QByteArray> bytes = SystemImagePasteboard::imageData(*clipboard);
    if (!bytes)
        return;
    QString error;
    const std::optional<SnipEntry> entry = imageSnipEntry(*bytes, &error);
    if (!entry) {
        // The refusal handler is called with the error only when one is set; otherwise the failure
        // passes silently.
        if (imageRefused())
            imageRefused()(*this, error);
        return;
    }
    // The image is remembered even when no snip can be placed now, so it stays the latest snip
    // entry.
    SnipClipboard::shared().remember(*entry);
    if (placeSnip())
        armSnipPaste(*entry);
    refreshChrome();
}

void CanvasController::duplicateSelection()
{
    const QList<Markup> selected = selectedMarkupsInDrawOrder();
    if (selected.isEmpty())
        return;
    if (m_textSession)
        m_textSession->commit();
    // Duplicates stay on their own sheets, moved 12 right and 12 down in y.
    const QList<Markup> made = copies(selected, std::nullopt, 12);
    const QString name = countedName(made.size(), "Duplicate markup", "Duplicate markups");
    QSet<QUuid> ids;
    inChangeBatch([&] {
        for (const Markup& copy : made) {
            const Markup joined = joinedToEditedGroup(copy);
            m_collection->add(joined, name);
            ids.insert(joined.id);
        }
    });
    nameStep(name);
    select(ids);
    if (m_activeToolKind != ToolKind::select)
        setActiveToolKind(ToolKind::select);
    refreshChrome();
}

// --- Other sheets -------------------------------------------------------------------------------

bool CanvasController::hasSheet(int pageIndex) const
{
    const PdfDocument document = viewDocument();
    return !document.isNull() && pageIndex >= 0 && pageIndex < document.pageCount();
}

void CanvasController::moveSelectionToSheet(int pageIndex)
{
    QList<Markup> movers;
    for (const Markup& markup : selectedMarkupsInDrawOrder()) {
        // Markups already on the target sheet stay where they are and are not counted in the
        // step's name.
        if (markup.pageIndex != pageIndex)
            movers.append(markup);
    }
    // Nothing moves if any selected markup is pinned or the target sheet does not exist.
    if (movers.isEmpty() || selectionContainsPinned() || !hasSheet(pageIndex))
        return;
    if (m_textSession)
        m_textSession->commit();
    // Sessions bound to the selection end before their markups leave the sheet.
    endSessionsOn(PaneSession::PaneEvent::selectionRemoved);
    const QString name = countedName(movers.size(), "Move markup to sheet", "Move markups to sheet");
    ScaledGroupAreas areas(m_collection->markupsInDrawOrder(pageIndex));
    inChangeBatch([&] {
        for (const Markup& mover : std::as_const(movers)) {
            // The same markup, id, group and instance link kept, on the other sheet.
            Markup moved = mover;
            moved.pageIndex = pageIndex;
            moved = rescaledForTarget(moved, areas);
            // The old markup is removed first, then the moved one is added under the same id.
            m_collection->remove(mover.id, name);
            m_collection->add(moved, name);
            areas.include(moved);
        }
    });
    nameStep(name);
    // The ids are unchanged by the move, so the same selection is shown on the target sheet.
    goToSheetAndSelect(pageIndex, m_selection.ids());
}

void CanvasController::copySelectionToSheet(int pageIndex)
{
    const QList<Markup> selected = selectedMarkupsInDrawOrder();
    if (selected.isEmpty() || !hasSheet(pageIndex))
        return;
    if (m_textSession)
        m_textSession->commit();
    // Copies land on the target sheet with no offset and take new ids, which become the selection.
    const QList<Markup> made = copies(selected, pageIndex, 0);
    const QString name = countedName(made.size(), "Copy markup to sheet", "Copy markups to sheet");
    QSet<QUuid> ids;
    inChangeBatch([&] {
        for (const Markup& copy : made) {
            m_collection->add(copy, name);
            ids.insert(copy.id);
        }
    });
    nameStep(name);
    goToSheetAndSelect(pageIndex, ids);
}

void CanvasController::goToSheetAndSelect(int pageIndex, const QSet<QUuid>& ids)
{
    const std::optional<int> current = currentPageIndex();
    // History is recorded and the view moved only when the target differs from the current sheet
    // or there is no current sheet.
    if (m_pdfView && (!current || *current != pageIndex)) {
        // Back returns to the sheet the command came from.
        m_pdfView->recordViewForHistory();
        m_pdfView->goToSheet(pageIndex);
    }
    select(ids);
    if (m_activeToolKind != ToolKind::select)
        setActiveToolKind(ToolKind::select);
    refreshChrome();
}
