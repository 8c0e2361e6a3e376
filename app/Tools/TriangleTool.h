#pragma once

#include "VertexTool.h"

// Triangles from three clicked corners; the third commits. The new triangle labels its
// sides and angles, in millimetres on a calibrated sheet.
class TriangleTool : public VertexTool
{
public:
    explicit TriangleTool(CanvasController* canvas) : VertexTool(canvas, ToolKind::triangle) {}

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    // Places a corner like a click while fewer than three exist.
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    // Places a corner at the typed length; the third commits and closes the entry (false).
    bool applyTypedDimension(const TypedDimension& dimension) override;
    void finish() override;

private:
    // The triangle over the first three points, labelled as it will be committed.
    Markup triangle(const QList<PagePoint>& corners, int pageIndex) const;
};
