#include "PainterHelpers.h"

#include "Pdf/PdfPaintDevice.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}
double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}
double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

} // namespace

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
    if (!(radius > 0) || !std::isfinite(radius))
        return;
    const double delta = endAngle - startAngle;
    double sweep;
    if (!clockwise)
        sweep = delta >= twoPi ? twoPi : std::fmod(std::fmod(delta, twoPi) + twoPi, twoPi);
    else
        sweep = delta <= -twoPi ? -twoPi : -std::fmod(std::fmod(-delta, twoPi) + twoPi, twoPi);
    const QPointF start = center + radius * QPointF(std::cos(startAngle), std::sin(startAngle));
    if (path.elementCount() == 0)
        path.moveTo(start);
    else
        path.lineTo(start);
    if (sweep == 0)
        return;
    // Qt's angles run clockwise in a y-up space: mirror both.
    const QRectF rect(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    path.arcTo(rect, -startAngle * 180 / std::numbers::pi, -sweep * 180 / std::numbers::pi);
}

void PainterHelpers::addTangentArc(QPainterPath& path, QPointF corner, QPointF next, double radius)
{
    const QPointF from = path.elementCount() > 0 ? path.currentPosition() : corner;
    const QPointF in = from - corner;
    const QPointF out = next - corner;
    const double lenIn = length(in);
    const double lenOut = length(out);
    if (!(radius > 0) || lenIn == 0 || lenOut == 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF a = in / lenIn;
    const QPointF b = out / lenOut;
    const double theta = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
    const double halfTan = std::tan(theta / 2);
    if (std::abs(cross(a, b)) < 1e-12 || !(halfTan > 0)) {
        path.lineTo(corner);
        return;
    }
    const double t = radius / halfTan; // from the corner to each tangent point
    const QPointF t1 = corner + t * a;
    const QPointF t2 = corner + t * b;
    const QPointF bisector = (a + b) / length(a + b);
    const QPointF center = corner + bisector * (radius / std::sin(theta / 2));
    const double start = std::atan2(t1.y() - center.y(), t1.x() - center.x());
    const double end = std::atan2(t2.y() - center.y(), t2.x() - center.x());
    // Travelling towards the corner (−a) and turning onto b: a left turn runs counter-clockwise.
    const bool clockwise = cross(-a, b) < 0;
    path.lineTo(t1);
    addArc(path, center, radius, start, end, clockwise);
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
    if (const auto* pdf = dynamic_cast<const PdfPaintDevice*>(device))
        deviceRect = pdf->box();
    const QTransform toDevice = painter.combinedTransform();
    if (!toDevice.isInvertible())
        return {};
    QRectF visible = toDevice.inverted().mapRect(deviceRect);
    if (painter.hasClipping())
        visible = visible.intersected(painter.clipBoundingRect());
    return visible;
}
