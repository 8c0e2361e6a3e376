#pragma once

#include "SavedTool.h"

#include <QImage>
#include <QSizeF>

// The thumbnail of a saved tool: its markups fitted into a white card with rounded corners,
// at most twice their size. A single symbol shows as a 24-point square so that every symbol
// reads at one size. Used by the library panel, the detail library and the markups list.
class ToolPreview
{
public:
    ToolPreview() = delete;

    // An image of size points at devicePixelRatio pixels per point; a size that is not
    // positive gives a null image.
    static QImage image(const SavedTool& tool, const QSizeF& size, double devicePixelRatio = 1);
    // Draws the preview into rect of a painter whose space is y down (the image's space).
    static void draw(QPainter& painter, const SavedTool& tool, const QRectF& rect);
};
