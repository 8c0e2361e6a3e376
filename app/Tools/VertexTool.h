#pragma once

#include "Canvas/ToolController.h"
#include "Canvas/ToolKind.h"

#include "MarkupModel/Markup.h"

#include <optional>

// What the tools that place a figure corner by corner share: the corners so far, the sheet
// taken with the first, the rubber band's free end, the angle lock about the last corner
// and a typed length that places the next corner towards the pointer.
class VertexTool : public ToolController
{
public:
    VertexTool(CanvasController* canvas, ToolKind kind) : ToolController(canvas), m_kind(kind) {}
    ToolKind kind() const { return m_kind; }

    const QList<PagePoint>& vertices() const { return m_vertices; }
    const std::optional<PagePoint>& hover() const { return m_hover; }

    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    bool hasWorkInProgress() const override { return !m_vertices.isEmpty(); }
    bool wantsLineworkSnapping() const override { return true; }
    // A length measured from the last corner, once there is one.
    std::optional<TypedDimensionRequest> typedDimensionRequest() const override;
    void cancel() override;

protected:
    // The pointer turned about the last corner to the angle step when the lock (inverted by
    // Shift) is on; a point the snapper chose stays where it is.
    PagePoint constrained(const PagePoint& point, const PointerEvent& event) const;
    // Takes the sheet with the first corner, then appends the corner.
    void place(const PagePoint& corner);
    // The corner a typed length gives: last + length towards the pointer; none when the
    // value is not a length or no direction can be found.
    std::optional<PagePoint> typedCorner(const TypedDimension& dimension) const;
    // The kind's look: an armed one-off style for this kind, else the remembered one.
    MarkupStyle style() const;
    std::optional<double> transientFontSize() const;
    void reset();
    // Draws the preview markup and the length of the rubber band.
    void drawPreview(const Markup& preview, QPainter& painter) const;
    // The vertices, then the hover point when set.
    QList<PagePoint> previewPoints() const;

    ToolKind m_kind;
    QList<PagePoint> m_vertices;
    std::optional<int> m_pageIndex;
    std::optional<PagePoint> m_hover;
};
