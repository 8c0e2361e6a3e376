/*
 * Registers the stamp and format painter as special tools and implements both. The format painter
 * only forwards presses and cancel to the canvas's format painter session. The stamp tool keeps
 * three points: hover from plain moves, anchor from the press and current from the drag.
 * previewMarkups turns these and the canvas's armed stamp into placed markups for drawOverlay and
 * previewBounds, and mouseUp places the stamp at the anchor with the size dragScale gives.
 */
#include "Tools.h"

#include "Canvas/CanvasController.h"
#include "Canvas/ToolRegistry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
[[maybe_unused]] const bool stampToolRegistered =
    ToolRegistry::registerSpecial<StampTool>(ToolRegistry::Special::stamp);
[[maybe_unused]] const bool formatPainterToolRegistered =
    ToolRegistry::registerSpecial<FormatPainterTool>(ToolRegistry::Special::formatPainter);
} // namespace

void FormatPainterTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    canvas()->paintFormat(point);
}

bool FormatPainterTool::hasWorkInProgress() const
{
    return canvas()->formatPainter().has_value();
}

void FormatPainterTool::cancel()
{
    canvas()->endFormatPainter();
}

void StampTool::mouseDown(const PagePoint& point, const PointerEvent&)
{
    anchor = point;
    current = point;
    canvas()->refreshChrome();
}

void StampTool::mouseDragged(const PagePoint& point, const PointerEvent&)
{
    current = point;
    canvas()->refreshChrome();
}

void StampTool::mouseUp(const PagePoint& point, const PointerEvent&)
{
    // Without an armed stamp or a press, the release does nothing and the points stay as they are.
    const std::optional<SavedTool> stamp = canvas()->armedStamp();
    if (!stamp || !anchor)
        return;
    const double scale = dragScale(*anchor, point);
    // The points are cleared before placing, so the preview stops following the pointer.
    const PagePoint at = *anchor;
    anchor.reset();
    current.reset();
    hover.reset();
    canvas()->placeStamp(*stamp, at, scale);
}

void StampTool::mouseMoved(const PagePoint& point, const PointerEvent&)
{
    hover = point;
    canvas()->refreshChrome();
}

bool StampTool::hasWorkInProgress() const
{
    return canvas()->armedStamp().has_value();
}

void StampTool::cancel()
{
    hover.reset();
    anchor.reset();
    current.reset();
    canvas()->disarmStamp();
    canvas()->refreshChrome();
}

double StampTool::dragScale(const PagePoint& a, const PagePoint& q) const
{
    const std::optional<SavedTool>& stamp = canvas()->armedStamp();
    if (!stamp)
        return 1;
    const double d = std::hypot(q.x - a.x, q.y - a.y);
    // A drag no longer than 6 view points, in page units, counts as a click.
    if (d <= canvas()->pageDistance(6))
        return 1;
    const PageRect bounds = SavedTool::combinedBounds(stamp->markups);
    const double r = 0.5 * std::hypot(bounds.width, bounds.height);
    // A stamp whose bounds are 60 by 80 has a half diagonal of 50, so a drag of 100 gives 2 and a
    // drag of 25 gives 0.5. For a half diagonal of at most 1 the drag length itself is the scale.
    return std::max(r <= 1 ? d : d / r, 0.05);
}

QList<Markup> StampTool::previewMarkups() const
{
    const std::optional<SavedTool>& stamp = canvas()->armedStamp();
    const std::optional<int> page = canvas()->currentPageIndex();
    if (!stamp || !page)
        return {};
    PagePoint at;
    double scale = 1;
    // Before any press, the preview follows the hover point at the click scale.
    if (!anchor) {
        if (!hover)
            return {};
        at = *hover;
        scale = canvas()->stampClickScale(at, *page);
    } else {
        at = *anchor;
        scale = current ? dragScale(*anchor, *current) : 1;
        // Any drag scale of exactly 1 is shown at the click scale, as a click would place it.
        if (scale == 1)
            scale = canvas()->stampClickScale(at, *page);
    }
    // Placed with the page's rotation, matching what placeStamp will put down.
    return stamp->placed(at, *page, scale, canvas()->pageRotation(*page)).markups;
}

void StampTool::drawOverlay(QPainter& painter)
{
    for (const Markup& markup : previewMarkups())
        canvas()->drawGhost(markup, painter);
}

QRectF StampTool::previewBounds() const
{
    QRectF bounds;
    for (const Markup& markup : previewMarkups()) {
        if (const std::optional<QRectF> rect = canvas()->overlayRect(markup.renderBounds(), int(markup.pageIndex)))
            bounds = bounds.united(*rect);
    }
    // A null union stays null; otherwise it grows by 2 on every side.
    return bounds.isNull() ? bounds : bounds.adjusted(-2, -2, 2, 2);
}
