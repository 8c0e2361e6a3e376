#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"
#include "MarkupModel/MarkupKind.h"

#include <optional>

// The drawing tools still to come. So far stand-ins that answer the interface's defaults
// and the constant answers the canvas relies on (which tools snap to linework). The shape
// tool has its own file.

class TextTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};

class CalloutTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};

// Pen and highlighter strokes.
class FreehandTool : public ToolController
{
public:
    FreehandTool(CanvasController* canvas, ToolKind kind) : ToolController(canvas), m_kind(kind) {}
    ToolKind kind() const { return m_kind; }
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;

private:
    ToolKind m_kind;
};

// Polylines and polygons.
class PolyTool : public ToolController
{
public:
    PolyTool(CanvasController* canvas, ToolKind kind) : ToolController(canvas), m_kind(kind) {}
    ToolKind kind() const { return m_kind; }
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }

private:
    ToolKind m_kind;
};

class TriangleTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};

class CloudTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};

class TableTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    bool wantsLineworkSnapping() const override { return true; }
};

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

class FormatPainterTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
};
