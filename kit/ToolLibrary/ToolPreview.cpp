/*
 * Draws a tool's thumbnail. It fills a white rounded card, fits the markups inside a 5-point
 * margin on each side at no more than twice their size, centres them, and flips y so that tool
 * space, y up, shows upright on a y-down painter. image() makes a transparent pixel buffer at the
 * given ratio and draws the card into it.
 */
#include "ToolPreview.h"

#include "Rendering/MarkupRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

void ToolPreview::draw(QPainter& painter, const SavedTool& tool, const QRectF& rect)
{
    // save and restore leave the caller's painter exactly as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect, 3, 3);
    painter.fillPath(card, Qt::white);

    QList<Markup> markups = tool.markups;
    if (markups.size() == 1 && markups.first().kind == MarkupKind::symbol)
        markups.first() = markups.first().settingBox(PageRect{-12, -12, 24, 24});
    const PageRect b = SavedTool::combinedBounds(markups);
    // Bounds with neither width nor height draw only the card.
    if (b.width > 0 || b.height > 0) {
        const double bw = b.width <= 1 ? 1 : b.width;
        const double bh = b.height <= 1 ? 1 : b.height;
        const double s = std::min({(rect.width() - 10) / bw, (rect.height() - 10) / bh, 2.0});
        // The tool lies centred on the origin of its own space, y up.
        painter.translate(rect.center());
        painter.scale(s, -s);
        for (const Markup& markup : markups)
            MarkupRenderer::draw(painter, markup, 0);
    }
    painter.restore();
}

QImage ToolPreview::image(const SavedTool& tool, const QSizeF& size, double devicePixelRatio)
{
    // Written as negated comparisons so that NaN also gives a null image.
    if (!(size.width() > 0) || !(size.height() > 0) || !(devicePixelRatio > 0))
        return QImage();
    // Rounded up so that the image covers the whole size: 10.2 points at ratio 1.5 make 15.3, so
    // 16 pixels.
    QImage image(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, tool, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}
