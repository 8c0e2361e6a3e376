#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"
#include "MarkupModel/MarkupKind.h"

#include <optional>

#include "CalloutTool.h"
#include "CloudTool.h"
#include "FreehandTool.h"
#include "PolyTool.h"
#include "TableTool.h"
#include "TextTool.h"
#include "TriangleTool.h"

// The tools whose work is still to come, with the answers the canvas relies on. The
// drawing tools have their own files, included here for the canvas that makes them.

// Places the armed stamp. It keeps the pointer's hover point and a press's anchor and
// current point; placing itself comes with the drawing tools.
class StampTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    bool hasWorkInProgress() const override { return anchor.has_value(); }
    // Clears the three points, then disarms the stamp and refreshes the chrome.
    void cancel() override;

    std::optional<PagePoint> hover;
    std::optional<PagePoint> anchor;
    std::optional<PagePoint> current;
};

// Applies the format painter's look to the markup clicked, while its session is open.
class FormatPainterTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool hasWorkInProgress() const override;
    // Ends the format painter session.
    void cancel() override;
};
