// The editing operations of the canvas that tools, bars, menus and keys call. So far the
// ones the canvas core itself relies on, each as small as it can be; the rest come with
// canvas editing.
#include "CanvasController.h"
#include "DimensionEntrySession.h"

#include "MarkupOverlayView.h"
#include "Persistence/MarkupCarrier.h"
#include "SheetView/DrawingView.h"
#include "PaneSelectTool.h"
#include "PaneTextEdit.h"

std::optional<Markup> CanvasController::selectedMarkup() const
{
    const std::optional<QUuid> id = m_selection.single();
    if (!id)
        return std::nullopt;
    return m_collection->markup(*id);
}

QList<Markup> CanvasController::selectedMarkupsOnCurrentSheet() const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return {};
    // Only a canvas that follows the drawing's changes can tell that the sheet's markups
    // are as they were when last read.
    std::optional<PaneSelection::DrawingState> state;
    if (m_hasWiredCollection)
        state = PaneSelection::DrawingState{m_collectionChanges, m_pagesGeneration};
    return m_selection.onSheet(*m_collection, *page, state);
}

void CanvasController::redisplayCurrentSheet()
{
    if (m_pdfView)
        m_pdfView->viewport()->update();
    if (m_overlay)
        m_overlay->update();
}

void CanvasController::dismissSnipCaptureOffer()
{
    if (!m_snipCaptureOffer)
        return;
    emit willChange();
    m_snipCaptureOffer.reset();
    refreshChrome();
}

void CanvasController::showSnipCaptureOffer(const SnipCaptureOffer& offer)
{
    emit willChange();
    m_snipCaptureOffer = offer;
    refreshChrome();
}

PaneSelectTool* CanvasController::selectController() const
{
    // Null too when the select kind's tool is another (a test's fake, or the inert tool of
    // a kind nobody registered).
    return dynamic_cast<PaneSelectTool*>(existingTool(ToolKind::select));
}

std::optional<PageCalibration> CanvasController::currentCalibration() const
{
    const std::optional<int> page = currentPageIndex();
    if (!page)
        return std::nullopt;
    return m_collection->calibration(*page);
}

std::optional<double> CanvasController::groupScale(const QUuid& groupID) const
{
    const QList<Markup> members = markupsInGroup(groupID);
    if (!members.isEmpty())
        return members.first().groupMMPerPoint;
    const auto seed = m_emptyGroupSeeds.constFind(groupID);
    if (seed != m_emptyGroupSeeds.constEnd())
        return seed->scale;
    return std::nullopt;
}

std::optional<double> CanvasController::selectionGroupScaleMMPerPoint() const
{
    if (!selectionGroupID())
        return std::nullopt;
    // The first selected markup in collection order, so the answer never depends on how
    // the selection set happens to be hashed.
    for (const Markup& markup : m_collection->all()) {
        if (m_selection.contains(markup.id))
            return markup.groupMMPerPoint;
    }
    return std::nullopt;
}

std::optional<PageCalibration> CanvasController::workingCalibration() const
{
    if (m_editingGroupID) {
        if (const std::optional<double> scale = groupScale(*m_editingGroupID))
            return PageCalibration{*scale};
    }
    return currentCalibration();
}

void CanvasController::armSnipPaste(const SnipEntry& entry)
{
    if (!placeSnip())
        return;
    if (m_textSession)
        m_textSession->commit();
    dismissSnipCaptureOffer();
    disarmStamp();
    endSessionsOn(PaneSession::PaneEvent::snipPasteArmed);
    setActiveToolKind(ToolKind::snip);
    placeSnip()(*this, entry);
    refreshChrome();
}

void CanvasController::openDimensionEntry(const std::optional<QString>& draft)
{
    const std::optional<int> page = currentPageIndex();
    if (!page || !m_pdfView || m_pdfView->document().isNull())
        return;
    // The typing belongs to the sheet: no text edit is open.
    PaneSession::Start start;
    start.commitsTextEdit = false;
    startSession(std::make_unique<DimensionEntrySession>(*this, *page, draft), start);
    requestTypedEntryFocus(false);
    refreshChrome();
}

void CanvasController::beginTextSession(std::unique_ptr<PaneTextEdit> session)
{
    if (m_textSession)
        m_textSession->commit();
    emit willChange();
    m_textSession = std::move(session);
    // Typed text not yet in the drawing is an unsaved change of it.
    connect(m_textSession.get(), &PaneTextEdit::typingChanged, this,
            [this] { m_collection->notePendingEditsChanged(); });
    m_textSession->begin();
    refreshChrome();
}

void CanvasController::endTextSession()
{
    if (!m_textSession)
        return;
    emit willChange();
    // The session may be the caller: it goes once control is back in the event loop.
    PaneTextEdit* ended = m_textSession.release();
    ended->disconnect(this);
    ended->deleteLater();
    m_collection->notePendingEditsChanged();
    if (m_activeToolKind == ToolKind::text || m_activeToolKind == ToolKind::callout)
        setActiveToolKind(ToolKind::select);
    refreshChrome();
    if (m_isFocusedPane)
        giveFocusBack();
}

void CanvasController::beginFormatPainter(const FormatPainterSession& session)
{
    emit willChange();
    m_formatPainter = session;
    refreshChrome();
}

// --- Menu editing commands ---------------------------------------------------------------

bool CanvasController::selectionContainsPinned() const
{
    return m_selection.containsPinned(*m_collection);
}

QList<Markup> CanvasController::narrowSelectionToCurrentSheet()
{
    const QList<Markup> onSheet = selectedMarkupsOnCurrentSheet();
    QSet<QUuid> ids;
    for (const Markup& markup : onSheet)
        ids.insert(markup.id);
    if (ids != m_selection.ids())
        select(ids);
    return onSheet;
}
