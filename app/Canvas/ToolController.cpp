/*
 * Supplies the do-nothing answers of a tool, so a tool overrides only the events and queries it
 * handles. Of the pointer events, only mouseDown has no default and must be written by every tool.
 */
#include "ToolController.h"

void ToolController::mouseDragged(const PagePoint&, const PointerEvent&)
{
}
void ToolController::mouseUp(const PagePoint&, const PointerEvent&)
{
}
void ToolController::mouseMoved(const PagePoint&, const PointerEvent&)
{
}
void ToolController::doubleClick(const PagePoint&, const PointerEvent&)
{
}
void ToolController::rightMouseDown(const PagePoint&, const PointerEvent&)
{
}
void ToolController::drawOverlay(QPainter&)
{
}

QRectF ToolController::previewBounds() const
{
    // An empty rectangle tells the canvas there is no preview area to repaint.
    return QRectF();
}

bool ToolController::hasWorkInProgress() const
{
    // False: there is nothing half done for Return to finish or Escape to cancel.
    return false;
}

bool ToolController::wantsLineworkSnapping() const
{
    return false;
}

std::optional<TypedDimensionRequest> ToolController::typedDimensionRequest() const
{
    // Absent: typed digits never give this tool a size.
    return std::nullopt;
}

bool ToolController::applyTypedDimension(const TypedDimension&)
{
    // False: the value is not taken and no further ones are accepted.
    return false;
}

void ToolController::finish()
{
}
void ToolController::cancel()
{
}

std::optional<PagePoint> ToolController::trackedPointer() const
{
    // Absent: typed distances are not aimed toward a pointer position.
    return std::nullopt;
}
