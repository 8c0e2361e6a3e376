#pragma once

#include "Canvas/ToolController.h"

// The click-based move, copy, rotate and scale instrument. So far a stand-in that takes
// the first press as the base point; the moves come with the move/copy tool itself.
class MoveCopyTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};
