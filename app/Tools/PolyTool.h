#pragma once

#include "VertexTool.h"

// Polylines and polygons, a vertex per click. A double click, Return or Enter finishes the
// figure; a polyline needs two vertices, a polygon three, or the figure is dropped. The
// polygon closes by itself: its first vertex is not repeated.
class PolyTool : public VertexTool
{
public:
    using VertexTool::VertexTool;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    // Its first click has placed a vertex already; the second finishes.
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    // Places a vertex at the typed length; true, so the next length may follow.
    bool applyTypedDimension(const TypedDimension& dimension) override;
    void finish() override;

    int minimumVertexCount() const { return m_kind == ToolKind::polygon ? 3 : 2; }
};
