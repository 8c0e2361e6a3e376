#pragma once

#include "Canvas/ToolController.h"

// Highlights text of the sheet. So far a stand-in with the interface's answers.
class TextHighlightTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};
