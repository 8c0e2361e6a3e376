#pragma once

#include "Canvas/ToolController.h"

#include <optional>

// The two tools of overlay comparison. So far stand-ins that keep what the canvas clears;
// matching points and sweeping regions come with overlay comparison.

class OverlayAlignTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    // Clears the comparison's alignment clicks, the cursor and the snap point.
    void cancel() override;

    std::optional<PagePoint> cursor;
    std::optional<PagePoint> snap;
};

class OverlayRegionTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    bool hasWorkInProgress() const override { return m_dragStart.has_value(); }
    // Clears the drag and stops the comparison's region sweep.
    void cancel() override;

private:
    std::optional<PagePoint> m_dragStart;
};
