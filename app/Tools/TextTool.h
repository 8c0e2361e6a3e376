#pragma once

#include "Canvas/ToolController.h"

// New text boxes: a click opens the text editor there; the box is added when its text is
// committed.
class TextTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};
