/*
 * Adapts the renderer's drawing model to QPainter: dash lengths in page points are turned into
 * Qt's pen-width units, arcs are handed to CircularArcs, text gets a y flip, and the visible part
 * of the current space is found, using a PDF device's own box instead of its pixel size.
 */
#include "PainterHelpers.h"

#include "Symbols/CircularArcs.h"

#include "Pdf/PdfPaintDevice.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

void PainterHelpers::setDashLengths(QPen& pen, const QList<double>& lengths)
{
    if (lengths.isEmpty()) {
        pen.setStyle(Qt::SolidLine);
        return;
    }
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    QList<qreal> pattern;
    pattern.reserve(lengths.size() * 2);
    for (double value : lengths)
        pattern.append(std::max(value, 0.0) / width);
    // Dash lists of odd length repeat, as PDF and the other platform read them.
    if (pattern.size() % 2 != 0)
        pattern += QList<qreal>(pattern);
    pen.setDashPattern(pattern);
    pen.setDashOffset(0);
}

void PainterHelpers::applyLinePattern(QPen& pen, const std::optional<LinePattern>& pattern, double lineWidth)
{
    if (!pattern) {
        pen.setStyle(Qt::SolidLine);
        return;
    }
    // Thin lines still get dashes long enough to see: at width 0.2 the pattern's units are scaled
    // by 0.75.
    const double unit = std::max(lineWidth, 0.75);
    QList<double> lengths = unitLengths(*pattern);
    for (double& value : lengths)
        value *= unit;
    setDashLengths(pen, lengths);
}

void PainterHelpers::clearDash(QPainter& painter)
{
    QPen pen = painter.pen();
    if (pen.style() == Qt::SolidLine)
        return;
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
}

void PainterHelpers::addArc(QPainterPath& path, QPointF center, double radius, double startAngle, double endAngle,
                            bool clockwise)
{
    CircularArcs::addArc(path, center, radius, startAngle, endAngle, clockwise);
}

void PainterHelpers::addTangentArc(QPainterPath& path, QPointF corner, QPointF next, double radius)
{
    CircularArcs::addTangentArc(path, corner, next, radius);
}

void PainterHelpers::flipForText(QPainter& painter)
{
    painter.scale(1, -1);
}

QRectF PainterHelpers::visibleRect(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return {};
    QRectF deviceRect(0, 0, device->width(), device->height());
    // A PDF device shows its box, not the rectangle from 0,0 to its width and height.
    if (const auto* pdf = dynamic_cast<const PdfPaintDevice*>(device))
        deviceRect = pdf->box();
    const QTransform toDevice = painter.combinedTransform();
    if (!toDevice.isInvertible())
        return {};
    // mapRect() gives the bounding box of the mapped corners, so under a rotation the result can
    // be larger than what actually shows.
    QRectF visible = toDevice.inverted().mapRect(deviceRect);
    if (painter.hasClipping())
        visible = visible.intersected(painter.clipBoundingRect());
    return visible;
}
