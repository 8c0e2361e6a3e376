#pragma once

#include "ToolController.h"

// The snip capture tools and snip cropping. So far stand-ins with the interface's answers;
// capturing and cropping come with snips.

class SnipTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};

class PolygonSnipTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};

class SnipCropTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    // Abandons a corner drag and refreshes the chrome; cropping stays open.
    void cancel() override;
};
