#pragma once

#include "VertexTool.h"

// Revision clouds: the corners of a closed outline, one per click. A click back on the
// first corner (within 8 view points, once three corners exist), a double click, Return
// or Enter closes it. The new cloud is selected and the next click places its note.
class CloudTool : public VertexTool
{
public:
    explicit CloudTool(CanvasController* canvas) : VertexTool(canvas, ToolKind::cloud) {}

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    bool applyTypedDimension(const TypedDimension& dimension) override;
    void finish() override;

    // 8 view points in page points at a view scale (at least 0.0001).
    static double closingDistance(double scaleFactor);
};
