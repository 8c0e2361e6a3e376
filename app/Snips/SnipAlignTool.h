#pragma once

#include "Canvas/ToolController.h"

#include <optional>

// The tool of snip alignment. So far a stand-in that keeps what the canvas clears.
class SnipAlignTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    // Clears the cursor and snap point and empties the session's pairs.
    void cancel() override;

    std::optional<PagePoint> cursor;
    std::optional<PagePoint> snap;
};
