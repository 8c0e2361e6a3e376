#pragma once

#include "Canvas/PaneSession.h"

#include "MarkupModel/PageRect.h"

#include <QList>

#include <memory>
#include <optional>

class CanvasController;
class OverlayAlignTool;
class OverlayRegionTool;

// Overlay comparison on one pane. So far the state the canvas reads: the base sheet, the
// matched-point alignment in progress and the compare region; layers, colours and the
// compositor (drawn beneath the markups) come with overlay comparison itself. While it
// runs the sheets show without their stored watermarks. It ends when its base sheet leaves
// the screen or the drawing's sheets change.
class OverlaySession : public PaneSession
{
public:
    struct AlignmentState
    {
        bool collecting = true;
        int pairs = 0;
        bool operator==(const AlignmentState&) const = default;
    };

    OverlaySession(CanvasController& canvas, int basePageIndex);
    ~OverlaySession() override;

    // Starts a comparison on the current sheet; nothing without a sheet or when one runs.
    static OverlaySession* begin(CanvasController& canvas);
    // Ends the comparison running, else starts one: the View menu's toggle.
    static void toggle(CanvasController& canvas);

    int basePageIndex() const { return m_basePageIndex; }
    std::optional<AlignmentState> alignment;
    bool sweepingRegion = false;
    std::optional<PageRect> region;
    // The sheets laid over the base sheet, by page index.
    QList<int> layers;
    // True while alignment points are collected or a region is swept.
    bool wantsInstrumentClicks() const { return (alignment && alignment->collecting) || sweepingRegion; }

    // Drops the collected point pairs of the alignment in progress.
    void clearAlignmentClicks();
    // Abandons the alignment in progress.
    void cancelAlignment();

    OverlayAlignTool* alignTool() const { return m_alignTool.get(); }
    OverlayRegionTool* regionTool() const { return m_regionTool.get(); }

    ToolController* tool() override;
    int toolRank() const override { return overlayInstrument; }
    int escapeRank() const override { return overlayComparison; }
    // Escape steps back out of the alignment or the region sweep; the comparison itself
    // stays.
    bool escape() override;
    bool hidesWatermarks() const override { return true; }
    bool wantsCrosshair() const override { return wantsInstrumentClicks(); }
    std::optional<Panel> panel() const override;
    std::optional<QPointF> panelOrigin(const QSizeF& size, const PanelFrame& frame) const override;
    std::optional<int> boundSheet() const override { return m_basePageIndex; }
    bool survivesPageStructureChange() const override { return false; }
    bool returnsFocusOnEnd() const override { return true; }

protected:
    void end() override;

private:
    int m_basePageIndex;
    std::unique_ptr<OverlayAlignTool> m_alignTool;
    std::unique_ptr<OverlayRegionTool> m_regionTool;
};
