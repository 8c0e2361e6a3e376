// The canvas's tools: which one receives events, how they are made, and what a change of
// the picked tool kind ends. Every tool comes from the tool registry, which each tool enters
// from its own folder: the tools the user picks by kind, and the special tools the pane runs
// for a state of its own (the armed stamp, the format painter); a running session lends its
// own (the move/copy instrument's, calibration's line).
#include "CanvasController.h"
#include "ToolRegistry.h"

ToolController* CanvasController::activeTool()
{
    // Calibration's line, the comparison's instruments and the move/copy instrument come
    // before the format painter, which comes before snip crop and snip alignment: the ranks
    // the sessions give.
    PaneSession* lending = sessionLendingTool();
    if (lending && lending->toolRank() <= PaneSession::instrument)
        return lending->tool();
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
static ToolController* specialMadeOnFirstUse(std::unique_ptr<ToolController>& slot, CanvasController* canvas,
                                             ToolRegistry::Special which)
{
    if (!slot)
        slot = ToolRegistry::makeSpecial(canvas, which);
    return slot.get();
}

ToolController* CanvasController::stampController()
{
    return specialMadeOnFirstUse(m_stampController, this, ToolRegistry::Special::stamp);
}

ToolController* CanvasController::formatPainterController()
{
    return specialMadeOnFirstUse(m_formatPainterController, this, ToolRegistry::Special::formatPainter);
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
    endFormatPainter();
    if (m_activeToolKind != ToolKind::select)
        select({});
    setTableSelection(std::nullopt);
    m_currentSnapTarget.reset();
    refreshChrome();
    invalidateCanvasCursor();
}
