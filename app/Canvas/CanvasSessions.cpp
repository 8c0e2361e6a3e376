// Ending the canvas's sessions, standing down before a pane closes, and the chrome refresh
// every state change ends with.
#include "CanvasController.h"

#include "DimensionEditSession.h"
#include "DimensionEntrySession.h"
#include "MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "PaneSelectTool.h"
#include "PaneTextEdit.h"

#include <QCursor>
#include <QTimer>
#include <QWindow>

#include <algorithm>

void CanvasController::refreshChrome()
{
    // A typed size lasts while the tool asks for one.
    if (DimensionEntrySession* entry = session<DimensionEntrySession>()) {
        ToolController* tool = activeTool();
        if (!tool || !tool->typedDimensionRequest()) {
            endSession(entry);
            return;
        }
    }
    if (!m_overlay)
        return;
    m_overlay->update();
    m_overlay->layoutChrome();
}

void CanvasController::invalidateCanvasCursor()
{
    if (!m_overlay)
        return;
    // Qt keeps no cursor rectangles to invalidate; the overlay sets its cursor when the
    // pointer lies over it.
    if (!m_overlay->window())
        return;
    const QPoint local = m_overlay->mapFromGlobal(QCursor::pos());
    if (m_overlay->rect().contains(local))
        m_overlay->refreshCursor();
}

void CanvasController::giveFocusBack()
{
    if (!m_pdfView || !m_pdfView->window())
        return;
    m_pdfView->window()->activateWindow();
    m_pdfView->setFocus(Qt::OtherFocusReason);
}

void CanvasController::endFormatPainter()
{
    if (!m_formatPainter)
        return;
    emit willChange();
    m_formatPainter.reset();
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::endDimensionEdit()
{
    endSession<DimensionEditSession>();
}

void CanvasController::endDimensionEntry()
{
    endSession<DimensionEntrySession>();
}

void CanvasController::endEditingGroup()
{
    if (!m_editingGroupID)
        return;
    const QUuid group = *m_editingGroupID;
    emit willChange();
    m_editingGroupID.reset();
    m_emptyGroupSeeds.remove(group);
    select({});
    refreshChrome();
}

void CanvasController::disarmStamp()
{
    if (!m_armedStamp)
        return;
    emit willChange();
    m_armedStamp.reset();
    m_adHocStampID.reset();
    m_armedDetail.reset();
    refreshChrome();
    invalidateCanvasCursor();
}

void CanvasController::standDownForPaneClose()
{
    if (m_textSession)
        m_textSession->commit();
    select({});
    endEditingGroup();
    endSessionsWhere([](const PaneSession&) { return true; });
    endFormatPainter();
    disarmStamp();
    setActiveToolKind(ToolKind::select);
    // The pane no longer shows this drawing: stop following it, so that a pane that showed
    // another open drawing leaves nothing behind in that drawing's collection.
    unsubscribeFromCollection();
}

// --- Sessions hosted on the pane ------------------------------------------------------------

PaneSession* CanvasController::startSession(std::unique_ptr<PaneSession> session, const PaneSession::Start& start)
{
    if (!session)
        return nullptr;
    if (start.commitsTextEdit && m_textSession)
        m_textSession->commit();
    if (start.picksSelectTool) {
        disarmStamp();
        setActiveToolKind(ToolKind::select);
    }
    // A pane runs one session of a kind: the one open is let go of without being applied.
    const PaneSession& started = *session;
    endSessionsWhere([&](const PaneSession& running) { return typeid(running) == typeid(started); });
    emit willChange();
    session->m_running = true;
    m_sessions.push_back(std::move(session));
    PaneSession* running = m_sessions.back().get();
    refreshChrome();
    invalidateCanvasCursor();
    return running;
}

void CanvasController::endSession(PaneSession* session)
{
    const auto at = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [&](const std::unique_ptr<PaneSession>& running) { return running.get() == session; });
    if (!session || at == m_sessions.end() || !session->m_running)
        return;
    // Marked first, so that what the session's end sets off does not end it twice.
    session->m_running = false;
    session->end();
    emit willChange();
    // end() may have started or ended other sessions: the session is looked up again.
    const auto still =
        std::find_if(m_sessions.begin(), m_sessions.end(),
                     [&](const std::unique_ptr<PaneSession>& running) { return running.get() == session; });
    m_endedSessions.push_back(std::move(*still));
    m_sessions.erase(still);
    if (!m_endedSessionsDropScheduled) {
        m_endedSessionsDropScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_endedSessionsDropScheduled = false;
            m_endedSessions.clear();
        });
    }
    session->ended();
    refreshChrome();
    invalidateCanvasCursor();
    if (session->returnsFocusOnEnd())
        giveFocusBack();
}

QList<PaneSession*> CanvasController::sessions() const
{
    QList<PaneSession*> result;
    for (const std::unique_ptr<PaneSession>& running : m_sessions)
        result.append(running.get());
    return result;
}

bool CanvasController::sessionWantsCrosshair() const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](const std::unique_ptr<PaneSession>& running) { return running->wantsCrosshair(); });
}

QList<PaneSession*> CanvasController::sessionsWithPanels() const
{
    QList<PaneSession*> result;
    for (const std::unique_ptr<PaneSession>& running : m_sessions) {
        if (running->panel())
            result.append(running.get());
    }
    return result;
}

void CanvasController::endSessionsWhere(const std::function<bool(const PaneSession&)>& ends)
{
    // Ending one may end or start others: the list is read again after each.
    for (bool ended = true; ended;) {
        ended = false;
        for (const std::unique_ptr<PaneSession>& running : m_sessions) {
            if (running->m_running && ends(*running)) {
                endSession(running.get());
                ended = true;
                break;
            }
        }
    }
}

void CanvasController::endSessionsOn(PaneSession::PaneEvent event)
{
    endSessionsWhere([event](const PaneSession& session) { return session.endsOn(event); });
}

void CanvasController::prepareForPageChanges()
{
    if (m_textSession)
        m_textSession->commit();
    endPageBoundSessions();
}

void CanvasController::endPageBoundSessions()
{
    m_sessionsPageStructure = m_collection->pageStructureGeneration();
    // A session that works on a sheet holds its index, which may name another sheet once
    // sheets move: it ends, as does one that says it cannot outlive the change.
    endSessionsWhere([](const PaneSession& session) {
        return !session.survivesPageStructureChange() || session.boundSheet().has_value();
    });
}

PaneSession* CanvasController::sessionLendingTool() const
{
    PaneSession* winner = nullptr;
    for (const std::unique_ptr<PaneSession>& running : m_sessions) {
        if (running->tool() && (!winner || running->toolRank() < winner->toolRank()))
            winner = running.get();
    }
    return winner;
}
