#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"
#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupKind.h"

#include <optional>

// Two of the tools the pane runs for a state of its own rather than for a picked tool kind:
// the armed stamp and the format painter. They enter the tool registry as special tools
// from Tools.cpp, as the drawing tools enter it by kind from their own files.

// Places the armed stamp: a click puts it down at its click scale, a press and drag at the
// press point, as large as the circle through the drag point. The stamp as it would land
// follows the pointer.
class StampTool : public ToolController
{
public:
    using ToolController::ToolController;
    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    // True while a stamp is armed, so that Escape disarms it.
    bool hasWorkInProgress() const override;
    // Clears the three points, then disarms the stamp and refreshes the chrome.
    void cancel() override;

    // The size a drag from a to q gives: 1 within the 6-view-point threshold; otherwise the
    // drag distance over the stamp's half diagonal (the distance itself for a half diagonal
    // of at most 1), never below 0.05.
    double dragScale(const PagePoint& a, const PagePoint& q) const;
    // The armed stamp's markups as the preview shows them now.
    QList<Markup> previewMarkups() const;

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
