#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"

#include "MarkupModel/Markup.h"

#include <optional>

// Pen and highlighter strokes: press, drag along the path, release. Every drag event adds
// a point; at release the stroke is thinned to within three quarters of a view point and
// committed as one step. A click without a drag adds nothing.
class FreehandTool : public ToolController
{
public:
    FreehandTool(CanvasController* canvas, ToolKind kind) : ToolController(canvas), m_kind(kind) {}
    ToolKind kind() const { return m_kind; }
    const std::optional<Markup>& draft() const { return m_draft; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool hasWorkInProgress() const override { return m_draft.has_value(); }
    void cancel() override;

    // 0.75 view points in page points at a view scale (at least 0.0001).
    static double simplificationTolerance(double scaleFactor);

private:
    ToolKind m_kind;
    std::optional<Markup> m_draft;
};
