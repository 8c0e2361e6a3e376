#pragma once

#include "Canvas/PaneSession.h"

#include <QUuid>

#include <memory>

class CanvasController;
class SnipAlignTool;

// Three-point alignment of one snip: the snip, its sheet and the point pairs so far. Its
// tool takes every click while it runs; it ends when the snip goes, its sheet leaves the
// screen or another tool is picked, and the snip is selected again.
class SnipAlignSession : public PaneSession
{
public:
    SnipAlignSession(CanvasController& canvas, const QUuid& snipID, int pageIndex);
    ~SnipAlignSession() override;

    // Starts aligning a snip of the drawing; nothing for a snip that is not there.
    static SnipAlignSession* begin(CanvasController& canvas, const QUuid& snipID);

    QUuid snipID;
    int pageIndex;
    int pairs = 0;

    SnipAlignTool* alignTool() const { return m_tool.get(); }

    ToolController* tool() override;
    int toolRank() const override { return snipAlignTool; }
    int escapeRank() const override { return snipAlign; }
    bool wantsCrosshair() const override { return true; }
    std::optional<Panel> panel() const override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override;
    std::optional<int> boundSheet() const override { return pageIndex; }
    bool survivesPageStructureChange() const override;
    // Any of them ends it.
    bool endsOn(PaneEvent) const override { return true; }
    bool returnsFocusOnEnd() const override { return true; }

protected:
    void end() override;
    void ended() override;

private:
    std::unique_ptr<SnipAlignTool> m_tool;
};
