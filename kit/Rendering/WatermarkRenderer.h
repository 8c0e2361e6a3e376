#pragma once

#include "MarkupModel/Watermark.h"

#include <QRectF>
#include <QString>

class QPainter;

// Draws a sheet's watermark across a page box: the canvas overlay, sheet thumbnails, the
// watermark annotation's own drawing, printed and exported pages. No state; safe to call on
// any thread with its own painter (thumbnails draw on a worker).
//
// The watermark is laid out in display space, so that its anchor, angle and size refer to
// the sheet as the user sees it whatever the page's rotation. The painter draws in raw page
// space (y up), as for MarkupRenderer::draw.
class WatermarkRenderer
{
public:
    WatermarkRenderer() = delete;

    // box: the page box in raw page space (the media box, or the box the view shows).
    static void draw(QPainter& painter, const WatermarkSpec& spec, int pageRotation, const QRectF& box);

    // The width the widest text line (or the image's budget) is fitted to: 72 % of the
    // display box's extent along the watermark's direction, times max(scale, 0.05).
    static double fittedWidth(const WatermarkSpec& spec, const QRectF& displayBox);
    // The lines that are drawn: the text split at "\n", blank lines (spaces and tabs only)
    // dropped, the others kept as they are.
    static QStringList textLines(const QString& text);

private:
    static void drawText(QPainter& painter, const QString& text, const WatermarkSpec& spec, double fittedWidth);
};
