// Measurements: dimension lines with end ticks, paths and areas with vertex dots, count
// marks, their value and name labels, and the measurement legend's text box.
#include "MarkupRenderer.h"

#include "LabelLine.h"
#include "PainterHelpers.h"
#include "RasterStroker.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Converts the radian angle from alignedLabelAngle into the degrees that QPainter::rotate expects.
constexpr double radiansToDegrees = 180 / std::numbers::pi;

// Needs at least one point, because first() is read unconditionally; the callers check for two or
// three before calling. closed adds the segment from the last point back to the first.
QPainterPath pathThrough(const QList<PagePoint>& points, bool closed)
{
    QPainterPath path(points.first().qPointF());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i].qPointF());
    if (closed)
        path.closeSubpath();
    return path;
}

// The value above the anchor and the name under it, both on white backings, in the
// current (already turned) coordinates with the anchor at the origin. lift keeps the value
// clear of a count's mark. Nothing without a value.
void drawLabelPair(QPainter& painter, const Markup& markup, double lift)
{
    const std::optional<QString> value = markup.listValue();
    if (!value || value->isEmpty())
        return;
    const double u = markup.fontSize.value_or(Markup::defaultLabelFontSize);
    const QColor color = markup.style.color.qColor();
    const double padding = 0.25 * u;

    // The value is centred half its line height beyond a gap of lift + 0.45 × size, so its near
    // edge sits that gap from the anchor whatever its height.
    const double valueHeight = LabelLine::lineHeight(u);
    MarkupRenderer::drawBackedLabel(painter, *value, QPointF(0, lift + 0.45 * u + valueHeight / 2), u, color, padding);

    if (const std::optional<QString> name = markup.measurementOnSheetLabel()) {
        // The name uses 0.85 of the value's size and sits at the mirrored offset on the other side
        // of the anchor.
        const double nameSize = 0.85 * u;
        const double nameHeight = LabelLine::lineHeight(nameSize);
        MarkupRenderer::drawBackedLabel(painter, *name, QPointF(0, -(lift + 0.45 * u + nameHeight / 2)), nameSize,
                                        color, padding);
    }
}

// The label pair at a point, upright for the display.
void drawLabelsAt(QPainter& painter, const Markup& markup, QPointF anchor, int pageRotation, double lift)
{
    // save and restore keep the translate and rotate from reaching the next markup drawn with this
    // painter.
    painter.save();
    painter.translate(anchor);
    painter.rotate(pageRotation);
    drawLabelPair(painter, markup, lift);
    painter.restore();
}

void drawVertexDots(QPainter& painter, const Markup& markup)
{
    // The radius never drops below 1.5, so dots stay visible on hairline styles; a lineWidth of 3
    // gives dots of radius 3.
    const double radius = std::max(markup.style.lineWidth, 1.5);
    QPainterPath dots;
    for (const PagePoint& point : markup.points)
        dots.addEllipse(point.qPointF(), radius, radius);
    // All dots go into one path with winding fill, so overlapping dots fill as a single solid
    // shape in one call.
    dots.setFillRule(Qt::WindingFill);
    painter.fillPath(dots, painter.brush());
}

void drawLength(QPainter& painter, const Markup& markup, int pageRotation)
{
    // Only the first two points are used; any further points are ignored.
    if (markup.points.size() < 2)
        return;
    const QPointF p0 = markup.points[0].qPointF();
    const QPointF p1 = markup.points[1].qPointF();
    const QPointF delta = p1 - p0;
    const double length = std::hypot(delta.x(), delta.y());
    // A zero-length line draws no shaft or ticks but still gets its labels, because
    // alignedLabelAngle returns 0 for a zero direction.
    if (length > 0) {
        QPainterPath shaft(p0);
        shaft.lineTo(p1);
        RasterStroker::stroke(painter, shaft, painter.pen());

        painter.save();
        // Ticks are drawn solid even when the shaft is dashed.
        PainterHelpers::clearDash(painter);
        const QPointF d = delta / length;
        // Example: lineWidth 2 gives max(8, 7) = 8, so each tick reaches 4 to each side of its
        // end.
        const double tick = std::max(4 * markup.style.lineWidth, 7.0);
        // (d.y, −d.x) is the unit direction turned a quarter turn; for a horizontal line d = (1,
        // 0), across = (0, −tick/2) and the ticks are vertical.
        const QPointF across = QPointF(d.y(), -d.x()) * (tick / 2);
        for (const QPointF& end : {p0, p1}) {
            QPainterPath path(end + across);
            path.lineTo(end - across);
            RasterStroker::stroke(painter, path, painter.pen());
        }
        painter.restore();
    }

    // Along the dimension line, on the side that is up for the reader.
    painter.save();
    painter.translate((p0 + p1) / 2);
    // The page rotation is applied first so that the aligned angle is measured in the display's
    // frame, not the page's.
    painter.rotate(pageRotation);
    painter.rotate(MarkupRenderer::alignedLabelAngle(delta, pageRotation) * radiansToDegrees);
    drawLabelPair(painter, markup, 0);
    painter.restore();
}

void drawPath(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    RasterStroker::stroke(painter, pathThrough(markup.points, false), painter.pen());
    drawVertexDots(painter, markup);
    // A path's labels hang off its last vertex.
    drawLabelsAt(painter, markup, markup.points.last().qPointF(), pageRotation, 0);
}

void drawArea(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 3)
        return;
    const QPainterPath outline = pathThrough(markup.points, true);
    // Filling comes before stroking so the outline and dots stay on top of the fill or hatch.
    MarkupRenderer::fillOrHatch(painter, outline, markup.style, pageRotation);
    RasterStroker::stroke(painter, outline, painter.pen());
    drawVertexDots(painter, markup);
    // With no anchor the area gets no labels.
    if (const std::optional<PagePoint> anchor = markup.measuredAreaLabelAnchor())
        drawLabelsAt(painter, markup, anchor->qPointF(), pageRotation, 0);
}

// One count mark of size s centred on the origin, upright for the display.
void drawCountMark(QPainter& painter, CountSymbol symbol, double s)
{
    // g is half the size, so every shape spans −g to g on both axes.
    const double g = s / 2;
    QPainterPath path;
    switch (symbol) {
    case CountSymbol::cross:
        path.moveTo(-g, -g);
        path.lineTo(g, g);
        path.moveTo(-g, g);
        path.lineTo(g, -g);
        break;
    case CountSymbol::tick:
        path.moveTo(-g, 0);
        path.lineTo(-0.3 * g, -0.7 * g);
        path.lineTo(g, 0.8 * g);
        break;
    case CountSymbol::circle:
        path.addEllipse(QPointF(0, 0), g, g);
        break;
    // The dot is the only filled symbol; it returns early so the stroke below does not add an
    // outline.
    case CountSymbol::dot:
        path.addEllipse(QPointF(0, 0), 0.7 * g, 0.7 * g);
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, painter.brush());
        return;
    case CountSymbol::square:
        path.addRect(QRectF(-g, -g, 2 * g, 2 * g));
        break;
    case CountSymbol::triangle:
        path.moveTo(0, g);
        // 0.87 and 0.5 approximate cos 30° and sin 30°, placing the three corners 120° apart on a
        // circle of radius g.
        path.lineTo(-0.87 * g, -0.5 * g);
        path.lineTo(0.87 * g, -0.5 * g);
        path.closeSubpath();
        break;
    case CountSymbol::diamond:
        path.moveTo(0, g);
        path.lineTo(g, 0);
        path.lineTo(0, -g);
        path.lineTo(-g, 0);
        path.closeSubpath();
        break;
    case CountSymbol::slash:
        path.moveTo(-0.7 * g, -g);
        path.lineTo(0.7 * g, g);
        break;
    }
    RasterStroker::stroke(painter, path, painter.pen());
}

void drawCount(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.isEmpty())
        return;
    // Dereferenced without a check; drawMeasurement returns before dispatch when measurement is
    // absent.
    const MeasurementInfo& info = *markup.measurement;
    const double size = info.resolvedSymbolSize();
    for (const PagePoint& point : markup.points) {
        painter.save();
        painter.translate(point.qPointF());
        painter.rotate(pageRotation);
        QPen pen = painter.pen();
        // The mark's pen is at least 1 wide and round-capped so short strokes such as the tick
        // stay legible.
        pen.setWidthF(std::max(markup.style.lineWidth, 1.0));
        pen.setCapStyle(Qt::RoundCap);
        // The dash was set for the style's width: keep its lengths at the new width.
        PainterHelpers::applyLinePattern(pen, markup.style.linePattern, markup.style.lineWidth);
        painter.setPen(pen);
        drawCountMark(painter, info.resolvedSymbol(), size);
        painter.restore();
    }
    // Labels go at the last mark, lifted by the symbol size so the value and name clear it.
    drawLabelsAt(painter, markup, markup.points.last().qPointF(), pageRotation, size);
}

} // namespace

void MarkupRenderer::drawMeasurement(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (!markup.measurement)
        return;
    switch (markup.measurement->type) {
    case MeasurementType::length:
        drawLength(painter, markup, pageRotation);
        break;
    case MeasurementType::path:
        drawPath(painter, markup, pageRotation);
        break;
    case MeasurementType::area:
        drawArea(painter, markup, pageRotation);
        break;
    case MeasurementType::count:
        drawCount(painter, markup, pageRotation);
        break;
    case MeasurementType::legend:
        // The legend has no geometry of its own and is drawn as a text box in the style's colour.
        drawText(painter, markup, markup.style.color.qColor(), pageRotation, true);
        break;
    }
}

// Turns the direction into the display's frame by the page's quarter turns, then folds it into
// (−π/2, π/2] so text along it never reads upside down.
double MarkupRenderer::alignedLabelAngle(QPointF direction, int pageRotation)
{
    const double dx = direction.x();
    const double dy = direction.y();
    if (dx == 0 && dy == 0)
        return 0;
    double angle = 0;
    // Example: 270 gives 3, and −90 gives −1 & 3 = 3 as well; a rotation that is not a multiple of
    // 90 is truncated, so 45 is treated as 0.
    switch ((pageRotation / 90) & 3) {
    case 1:
        angle = std::atan2(-dx, dy);
        break;
    case 2:
        angle = std::atan2(-dy, -dx);
        break;
    case 3:
        angle = std::atan2(dx, -dy);
        break;
    default:
        angle = std::atan2(dy, dx);
        break;
    }
    // Example: 3π/4 folds to −π/4, and exactly −π/2 becomes π/2; π/2 itself is kept.
    if (angle > std::numbers::pi / 2)
        angle -= std::numbers::pi;
    else if (angle <= -std::numbers::pi / 2)
        angle += std::numbers::pi;
    return angle;
}
