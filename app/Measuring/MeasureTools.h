#pragma once

#include "Canvas/ToolController.h"

#include <optional>

// The measuring tools and the calibration's reference line. So far stand-ins with the
// interface's answers; measuring comes with calibration and measurement.

class MeasureLengthTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};

class MeasurePathTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};

class MeasureAreaTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};

class CountTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};

// Draws the reference line of a calibration by a known dimension.
class CalibrateLineTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    bool hasWorkInProgress() const override { return anchor.has_value(); }
    bool wantsLineworkSnapping() const override { return true; }
    // Clears both points and refreshes the chrome.
    void cancel() override;

    std::optional<PagePoint> anchor;
    std::optional<PagePoint> current;
};
