#pragma once

#include "MarkupModel/PageRect.h"

#include <QList>

#include <optional>

class CanvasController;

// Overlay comparison on one pane. So far the state the canvas reads: the base sheet, the
// matched-point alignment in progress and the compare region; layers, colours and the
// compositor come with overlay comparison itself.
class OverlaySession
{
public:
    struct AlignmentState
    {
        bool collecting = true;
        int pairs = 0;
        bool operator==(const AlignmentState&) const = default;
    };

    OverlaySession(CanvasController* canvas, int basePageIndex) : m_canvas(canvas), m_basePageIndex(basePageIndex) {}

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

private:
    CanvasController* m_canvas;
    int m_basePageIndex;
};
