#pragma once

#include "Canvas/ToolController.h"

#include <optional>

class SnipAlignSession;

// The tool of the three-point scale: each click, snapped to the snip's own linework on the
// snip's side and to the drawing's on the drawing's side (Alt clicks freely), goes to the
// session; it draws the pairs, the point being picked and a prompt by the pointer.
class SnipAlignTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    // The session's clicks: Escape forgets them before it ends the session.
    bool hasWorkInProgress() const override;
    // Clears the pointer, the snap point and the session's clicks; the outcome stays.
    void cancel() override;

    std::optional<PagePoint> cursor;
    std::optional<PagePoint> snap;

private:
    SnipAlignSession* session() const;
    std::optional<PagePoint> snapCandidate(const PagePoint& point, const PointerEvent& event) const;
};
