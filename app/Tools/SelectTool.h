#pragma once

#include "Canvas/ToolController.h"

#include <optional>

// The selection tool. So far a stand-in with the interface's answers and the aim cursor
// the canvas clears; picking, dragging and handles come with the selection tool itself.
class SelectTool : public ToolController
{
public:
    using ToolController::ToolController;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;

    // Where a typed handle distance aims; drawn while a handle aim is open.
    std::optional<PagePoint> aimCursor;
};
