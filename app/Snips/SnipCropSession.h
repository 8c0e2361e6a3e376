#pragma once

#include "Canvas/PaneSession.h"

#include <QUuid>

#include <memory>

class CanvasController;
class SnipCropTool;
struct Markup;

// Adjusting the crop of one snip: its tool takes the clicks while it runs; it ends when the
// snip goes or another tool is picked, and the snip is selected again.
class SnipCropSession : public PaneSession
{
public:
    SnipCropSession(CanvasController& canvas, const QUuid& snipID);
    ~SnipCropSession() override;

    // Whether the snip can be cropped: an unpinned, unturned snip cut as a rectangle whose
    // source sheet is still in the drawing.
    static bool canCrop(const CanvasController& canvas, const Markup& markup);
    // Starts cropping a snip of the drawing; nothing for a snip that cannot be cropped.
    static SnipCropSession* begin(CanvasController& canvas, const QUuid& snipID);

    const QUuid& snipID() const { return m_snipID; }
    SnipCropTool* cropTool() const { return m_tool.get(); }

    ToolController* tool() override;
    int toolRank() const override { return snipCropTool; }
    int escapeRank() const override { return snipCrop; }
    // The crop is drawn against the sheet as it lay when it began.
    bool survivesPageStructureChange() const override { return false; }
    // Any of them ends it.
    bool endsOn(PaneEvent) const override { return true; }

protected:
    void end() override;
    void ended() override;

private:
    QUuid m_snipID;
    std::unique_ptr<SnipCropTool> m_tool;
};
