/*
 * Draws a watermark, an image or lines of text, centred on an anchor of the page box as the user
 * sees it. draw() maps the painter into display space, moves to the anchor, turns by the spec's
 * angle and sets its opacity. It then draws the decoded image if there is one, else the text
 * through drawText. Both are sized from fittedWidth(). The painter's state is saved before drawing
 * and restored after.
 */
#include "WatermarkRenderer.h"

#include "LabelLine.h"
#include "MarkupModel/PageSpace.h"
#include "MarkupModel/TextBlanks.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString watermarkFont = QStringLiteral("Helvetica-Bold");

bool isBlank(const QString& line)
{
    // An empty line is blank too, so it is dropped.
    return std::all_of(line.begin(), line.end(), TextBlanks::isBlank);
}

// The first image of the data; null when it does not decode.
QImage decodedImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return reader.read();
}

} // namespace

QStringList WatermarkRenderer::textLines(const QString& text)
{
    QStringList lines;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        if (!isBlank(piece))
            lines.append(piece);
    }
    return lines;
}

double WatermarkRenderer::fittedWidth(const WatermarkSpec& spec, const QRectF& displayBox)
{
    const double a = spec.angleDegrees * std::numbers::pi / 180;
    // This is the display box's extent along the watermark's direction. For a 600×800 box at scale
    // 1: 0° gives 600·0.72 = 432, and 90° gives 800·0.72 = 576.
    return (displayBox.width() * std::abs(std::cos(a)) + displayBox.height() * std::abs(std::sin(a))) * 0.72 *
           std::max(spec.scale, 0.05);
}

void WatermarkRenderer::draw(QPainter& painter, const WatermarkSpec& spec, int pageRotation, const QRectF& box)
{
    // A zero, negative or NaN opacity or box size draws nothing.
    if (!spec.hasContent() || !(spec.opacity > 0) || !(box.width() > 0) || !(box.height() > 0))
        return;
    const QTransform toDisplay = PageSpace::rawToDisplayTransform(pageRotation, box);
    if (!toDisplay.isInvertible())
        return;
    const QRectF display = toDisplay.mapRect(box);
    const QPointF fraction = relativePosition(spec.anchor);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The second argument combines this map with the painter's existing transform rather than
    // replacing it.
    painter.setTransform(toDisplay.inverted(), true); // draw in display space
    painter.translate(display.left() + fraction.x() * display.width(), display.top() + fraction.y() * display.height());
    painter.rotate(spec.angleDegrees); // counter-clockwise on the display (y up)
    painter.setOpacity(std::min(spec.opacity, 1.0));
    const double fitted = fittedWidth(spec, display);

    QImage image;
    if (spec.imageData)
        image = decodedImage(*spec.imageData);
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        const double pw = image.width();
        const double ph = image.height();
        // One uniform scale keeps the image's aspect ratio. Its height stays within 80 % of the
        // display's shorter side and its width within half the fitted width.
        const double s = std::min(std::min(display.width(), display.height()) * 0.8 / ph, fitted * 0.5 / pw);
        painter.scale(1, -1); // images, like text, are drawn upright in a y-down space
        painter.drawImage(QRectF(-s * pw / 2, -s * ph / 2, s * pw, s * ph), image);
    } else if (spec.text) {
        drawText(painter, *spec.text, spec, fitted);
    }
    painter.restore();
}

void WatermarkRenderer::drawText(QPainter& painter, const QString& text, const WatermarkSpec& spec, double fittedWidth)
{
    const QStringList lines = textLines(text);
    if (lines.isEmpty())
        return;
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, LabelLine::make(line, 100, watermarkFont).width());
    if (!(widest > 0))
        return;
    // Widths scale linearly with size, so lines are measured once at size 100. Example: a widest
    // width of 250 with fitted 432 gives size 172.8.
    const double size = fittedWidth * 100 / widest;
    const double step = 1.18 * size;
    const double n = lines.size();
    const QColor color = spec.color.qColor();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LabelLine line = LabelLine::make(lines[i], size, watermarkFont);
        // Lines are spaced 1.18 sizes apart, each centred horizontally, and the n steps together
        // are centred vertically on the anchor.
        line.draw(painter, QPointF(-line.width() / 2, step * n / 2 - step * (double(i) + 0.82)), color);
    }
}
