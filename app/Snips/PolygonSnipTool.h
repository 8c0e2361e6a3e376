#pragma once

#include "Canvas/ToolController.h"

#include <QList>

#include <optional>

// The polygon snip tool: clicks set the vertices; a click on the first (once there are
// three), a double click or Return cuts the polygon into a remembered snip.
class PolygonSnipTool : public ToolController
{
public:
    // A click this near the first vertex (view points, inclusive) closes the polygon.
    static constexpr double closingDistance = 7;

    using ToolController::ToolController;

    const QList<PagePoint>& vertices() const { return m_vertices; }

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseMoved(const PagePoint& point, const PointerEvent& event) override;
    void doubleClick(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override;
    void finish() override;
    void cancel() override;

private:
    // The outline as it is drawn: the vertices, then the pointer.
    QList<PagePoint> shownPoints() const;

    QList<PagePoint> m_vertices;
    std::optional<int> m_pageIndex;
    std::optional<PagePoint> m_hover;
};
