// The canvas's tools: which one receives events, how they are made, and what a change of
// the picked tool kind ends. The tools the user picks come from the tool registry, which
// each tool enters from its own folder; the headers below are the special tools' (sessions,
// stamps), which the canvas makes itself.
#include "CanvasController.h"
#include "ToolRegistry.h"

#include "Tools/MoveCopyTool.h"
#include "Tools/Tools.h"

ToolController* CanvasController::activeTool()
{
    // Calibration's line and the comparison's instruments come before the move/copy
    // instrument, which comes before the format painter, snip crop and snip alignment: the
    // ranks the sessions give.
    PaneSession* lending = sessionLendingTool();
    if (lending && lending->toolRank() < PaneSession::instrument)
        return lending->tool();
    if (m_moveCopySession)
        return moveCopyController();
    if (m_formatPainter)
        return formatPainterController();
    if (lending)
        return lending->tool();
    if (m_armedStamp)
        return stampController();
    return tool(m_activeToolKind);
}

ToolController* CanvasController::tool(ToolKind kind)
{
    auto found = m_tools.find(kind);
    if (found == m_tools.end())
        found = m_tools.emplace(kind, ToolRegistry::make(this, kind)).first;
    return found->second.get();
}

ToolController* CanvasController::existingTool(ToolKind kind) const
{
    const auto found = m_tools.find(kind);
    return found == m_tools.end() ? nullptr : found->second.get();
}

void CanvasController::replaceTool(ToolKind kind, std::unique_ptr<ToolController> replacement)
{
    if (ToolController* previous = existingTool(kind))
        previous->cancel();
    m_tools[kind] = std::move(replacement);
}

// The special tools, each made on first use and kept for the controller's life.
template <typename Tool> static Tool* madeOnFirstUse(std::unique_ptr<Tool>& slot, CanvasController* canvas)
{
    if (!slot)
        slot = std::make_unique<Tool>(canvas);
    return slot.get();
}

StampTool* CanvasController::stampController()
{
    return madeOnFirstUse(m_stampController, this);
}

MoveCopyTool* CanvasController::moveCopyController()
{
    return madeOnFirstUse(m_moveCopyController, this);
}

FormatPainterTool* CanvasController::formatPainterController()
{
    return madeOnFirstUse(m_formatPainterController, this);
}

void CanvasController::setActiveToolKind(ToolKind kind)
{
    if (kind == m_activeToolKind)
        return;
    emit willChange();
    const ToolKind previous = m_activeToolKind;
    m_activeToolKind = kind;
    changeActiveToolKind(previous);
}

void CanvasController::changeActiveToolKind(ToolKind previous)
{
    if (ToolController* old = existingTool(previous))
        old->cancel();
    if (m_armedStamp) {
        emit willChange();
        m_armedStamp.reset();
        // The stamp tool's cancel disarms through disarmStamp(), which finds nothing armed
        // any more: the ad-hoc id and the detail behind the stamp are cleared here.
        m_adHocStampID.reset();
        m_armedDetail.reset();
        stampController()->cancel();
    }
    if (m_transientStyle && m_transientStyle->tool != m_activeToolKind)
        m_transientStyle.reset();
    endSessionsOn(PaneSession::PaneEvent::toolPicked);
    endMoveCopy();
    endFormatPainter();
    if (m_dimensionEntrySession) {
        emit willChange();
        m_dimensionEntrySession.reset();
        refreshChrome();
    }
    endDimensionEdit();
    if (m_activeToolKind != ToolKind::select)
        select({});
    setTableSelection(std::nullopt);
    m_currentSnapTarget.reset();
    refreshChrome();
    invalidateCanvasCursor();
}
