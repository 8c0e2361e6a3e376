#pragma once

#include "Canvas/ToolController.h"

#include "MarkupModel/Markup.h"
#include "MarkupModel/PageRect.h"

#include <optional>

// Cropping a placed snip: a corner of its box dragged while the opposite corner stays puts
// a new region of the source sheet in the box (cut again on release, so a crop may also
// show more of the sheet than before, up to the page's edge). A press away from the corners
// ends cropping.
class SnipCropTool : public ToolController
{
public:
    // A press this near a corner (view points, inclusive) picks it.
    static constexpr double cornerReach = 7;

    using ToolController::ToolController;

    void mouseDown(const PagePoint& point, const PointerEvent& event) override;
    void mouseDragged(const PagePoint& point, const PointerEvent& event) override;
    void mouseUp(const PagePoint& point, const PointerEvent& event) override;
    void drawOverlay(QPainter& painter) override;
    QRectF previewBounds() const override;
    bool hasWorkInProgress() const override { return m_drag.has_value(); }
    // Abandons a corner drag and shows the snip again; cropping stays open.
    void cancel() override;

    // The box a release would give now; absent between drags.
    std::optional<PageRect> previewBox() const;

private:
    struct Drag
    {
        Markup original;
        // 0 (least x and y), 1 (most x, least y), 2 (most x and y), 3 (least x, most y).
        int corner = 0;
        PageRect box;
        PageRect sourceRect;
    };

    // The snip being cropped, as stored now.
    std::optional<Markup> markup() const;
    void endCrop();

    std::optional<Drag> m_drag;
};
