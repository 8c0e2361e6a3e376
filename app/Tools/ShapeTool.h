#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"

#include "MarkupModel/Markup.h"

#include <optional>

// Draws the two-point markups: lines, arrows, rectangles and ellipses. A shape is drawn by
// press, drag and release, or by a click, a move and a second click. A drag or second
// click that ends within 3 view points of the first point is taken as a click, so no
// shape of no size is made; the tool then waits for the far end. Shift makes a box
// square; for lines and arrows Shift inverts the angle lock. The finished shape is
// committed through the canvas as one step "Add <kind>".
class ShapeTool : public ToolController
{
public:
    ShapeTool(CanvasController* canvas, ToolKind kind) : ToolController(canvas), m_kind(kind) {}
    ToolKind kind() const { return m_kind; }

    // The first point and the shape as it would be committed; absent while idle.
    const std::optional<PagePoint>& anchor() const { return m_anchor; }
    const std::optional<Markup>& draft() const { return m_draft; }
    bool awaitingSecondPoint() const { return m_awaitingSecondPoint; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool hasWorkInProgress() const override { return m_draft.has_value(); }
    bool wantsLineworkSnapping() const override { return true; }
    // While a shape is placed: measured from its first point; a box for rectangles and
    // ellipses, a circle value for ellipses, a length for lines and arrows.
    std::optional<TypedDimensionRequest> typedDimensionRequest() const override;
    // Finishes the shape with a typed size (page points); always false: a shape takes one.
    bool applyTypedDimension(const TypedDimension& dimension) override;
    void cancel() override;

    // The click threshold, 3 view points, in page points at a view scale (at least 0.0001).
    static double clickThreshold(double scaleFactor);

private:
    bool isBox() const { return m_kind == ToolKind::rectangle || m_kind == ToolKind::ellipse; }
    PagePoint constrained(const PagePoint& point, const PointerEvent& event) const;
    bool withinClickThreshold(const PagePoint& a, const PagePoint& b) const;
    void follow(const PagePoint& point, const PointerEvent& event);
    void commitFinalEnd(const PagePoint& end);
    void commitReplacingPoints(const QList<PagePoint>& points);

    ToolKind m_kind;
    std::optional<PagePoint> m_anchor;
    std::optional<Markup> m_draft;
    bool m_awaitingSecondPoint = false;
};
