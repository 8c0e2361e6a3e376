// The renderer's entry: the graphics state every markup starts from, the dispatch by kind,
// the simple kinds, and the rules several kinds share (display orientation, region fill,
// backed labels, outward label offsets).
#include "MarkupRenderer.h"

#include "LabelLine.h"
#include "LineIndex.h"
#include "PainterHelpers.h"
#include "PointReduction.h"
#include "RasterStroker.h"
#include "TextLayout/MarkupText.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Needs at least two points; callers check first.
QRectF boxOf(const QList<PagePoint>& points)
{
    return PageRect::fromCorners(points[0], points[1]).qRectF();
}

// Needs at least one point; closed adds the segment from the last point back to the first.
QPainterPath polylinePath(const QList<PagePoint>& points, bool closed)
{
    QPainterPath path;
    path.moveTo(points[0].qPointF());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i].qPointF());
    if (closed)
        path.closeSubpath();
    return path;
}

QList<QPointF> qPoints(const QList<PagePoint>& points)
{
    QList<QPointF> result;
    result.reserve(points.size());
    for (const PagePoint& p : points)
        result.append(p.qPointF());
    return result;
}

// Strokes with whatever pen the painter holds, so the pen set up in draw() applies.
void strokeOutline(QPainter& painter, const QPainterPath& path)
{
    RasterStroker::stroke(painter, path, painter.pen());
}

// Rectangle, ellipse and polygon: region fill, then the outline.
void drawClosedShape(QPainter& painter, const QPainterPath& path, const Markup& markup, int pageRotation)
{
    // The fill goes first so that the outline lies on top of it.
    MarkupRenderer::fillOrHatch(painter, path, markup.style, pageRotation);
    strokeOutline(painter, path);
}

void drawRectangle(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    const QRectF box = boxOf(markup.points);
    QPainterPath path;
    if (markup.style.corner) {
        // The four corners go clockwise from the top-left, closed, so the corner style rounds each
        // one.
        path = MarkupRenderer::corneredPath({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()}, true,
                                            *markup.style.corner);
    } else {
        path.addRect(box);
    }
    drawClosedShape(painter, path, markup, pageRotation);
}

void drawEllipse(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    QPainterPath path;
    path.addEllipse(boxOf(markup.points));
    drawClosedShape(painter, path, markup, pageRotation);
}

// Half the pen's width: how far a stroke reaches beyond its line.
double reachOf(const QPen& pen)
{
    return pen.widthF() / 2;
}

void drawPolygon(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 3)
        return;
    // A cornered polygon is built from all of its points, without the reduction used below.
    if (markup.style.corner) {
        drawClosedShape(painter, MarkupRenderer::corneredPath(qPoints(markup.points), true, *markup.style.corner),
                        markup, pageRotation);
        return;
    }
    const QList<PagePoint>& points = markup.points;
    // Below the reduction's threshold the polygon is drawn whole, as an ordinary path.
    if (points.size() < PointReduction::minimumPoints) {
        drawClosedShape(painter, polylinePath(markup.points, true), markup, pageRotation);
        return;
    }
    // Very many points: the region and the outline as far as they can show, the region's
    // pattern anchored to the whole polygon.
    const std::shared_ptr<const LineIndex> index = LineIndex::of(points, true);
    const QRectF bounds = index ? index->bounds() : LineIndex::boundsOf(points);
    MarkupRenderer::fillOrHatch(painter, PointReduction::region(painter, points, reachOf(painter.pen())), markup.style,
                                pageRotation, bounds);
    // Only a solid outline is reduced; a dash pattern runs from the start, so a dashed outline is
    // drawn whole.
    if (painter.pen().style() == Qt::SolidLine)
        strokeOutline(painter, PointReduction::stroke(painter, points, true, reachOf(painter.pen())));
    else
        strokeOutline(painter, polylinePath(markup.points, true));
}

void drawFreehand(QPainter& painter, const Markup& markup)
{
    if (markup.points.size() < 2)
        return;
    // A dash runs on from the line's start, so a dashed line is drawn whole.
    if (painter.pen().style() != Qt::SolidLine) {
        strokeOutline(painter, polylinePath(markup.points, false));
        return;
    }
    strokeOutline(painter, PointReduction::stroke(painter, markup.points, false, reachOf(painter.pen())));
}

void drawTextHighlight(QPainter& painter, const Markup& markup)
{
    // Multiply darkens the page rather than covering it, so the highlighted text stays readable.
    // The mode lasts until draw() restores the painter.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    const QColor color = markup.style.color.qColor();
    for (const PageRect& rect : markup.textHighlightRects()) {
        QPainterPath path;
        path.addRect(rect.qRectF());
        painter.fillPath(path, color);
    }
}

void drawCallout(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    // Leaders, then text, then number: each drawn later lies on top.
    MarkupRenderer::drawCalloutLeaders(painter, markup);
    MarkupRenderer::drawText(painter, markup, color, pageRotation, true);
    MarkupRenderer::drawCalloutNumber(painter, markup, pageRotation);
}

} // namespace

void MarkupRenderer::draw(QPainter& painter, const Markup& markup, int pageRotation, const PdfPage& snipBackdrop,
                          bool pageSafeForAppearance)
{
    const int rotation = normalizedRotation(pageRotation);
    // Paired with the restore at the end, so no pen, brush, transform or composition mode leaks
    // into the next markup.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The markup's own rotation turns everything it draws, labels included.
    if (markup.isRotated())
        painter.setTransform(markup.rotationTransform(), true);

    const MarkupStyle& style = markup.style;
    const QColor color = style.color.qColor();
    // A non-finite width falls back to 1, and a negative one becomes 0.
    const double lineWidth = std::isfinite(style.lineWidth) ? std::max(style.lineWidth, 0.0) : 1.0;
    QPen pen(color);
    pen.setWidthF(lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Symbols keep a solid pen; every other kind takes its line pattern, scaled by the width.
    if (markup.kind != MarkupKind::symbol)
        PainterHelpers::applyLinePattern(pen, style.linePattern, lineWidth);
    painter.setPen(pen);
    painter.setBrush(color);
    // A non-finite opacity draws fully opaque; anything else is clamped to [0, 1].
    painter.setOpacity(std::isfinite(style.opacity) ? std::clamp(style.opacity, 0.0, 1.0) : 1.0);

    switch (markup.kind) {
    case MarkupKind::text:
        drawText(painter, markup, color, rotation, true);
        break;
    case MarkupKind::pen:
    case MarkupKind::highlighter:
        drawFreehand(painter, markup);
        break;
    case MarkupKind::line:
    case MarkupKind::arrow:
        drawLine(painter, markup, rotation);
        break;
    case MarkupKind::rectangle:
        drawRectangle(painter, markup, rotation);
        break;
    case MarkupKind::ellipse:
        drawEllipse(painter, markup, rotation);
        break;
    case MarkupKind::polyline:
        // A polyline is drawn with its text run, which needs the normalized rotation.
        drawPolyline(painter, markup, lineTextRun(markup, rotation));
        break;
    case MarkupKind::polygon:
        drawPolygon(painter, markup, rotation);
        break;
    case MarkupKind::callout:
        drawCallout(painter, markup, color, rotation);
        break;
    case MarkupKind::measurement:
        drawMeasurement(painter, markup, rotation);
        break;
    case MarkupKind::snip:
        drawSnip(painter, markup, snipBackdrop, pageSafeForAppearance);
        break;
    case MarkupKind::symbol:
        drawSymbol(painter, markup);
        break;
    case MarkupKind::rebar:
        drawRebar(painter, markup, rotation);
        break;
    case MarkupKind::table:
        drawTable(painter, markup, color, rotation);
        break;
    case MarkupKind::cloud:
        drawCloud(painter, markup, color, rotation);
        break;
    case MarkupKind::triangle:
        drawTriangle(painter, markup, color, rotation);
        break;
    case MarkupKind::groupFrame:
        drawGroupFrame(painter, markup, rotation);
        break;
    case MarkupKind::steelProfile:
        drawSteelProfile(painter, markup, rotation);
        break;
    case MarkupKind::textHighlight:
        drawTextHighlight(painter, markup);
        break;
    }
    painter.restore();
}

double MarkupRenderer::textHeight(const QString& text, double fontSize, double wrapWidth,
                                  const std::optional<MarkupStyle>& style)
{
    return MarkupText::textHeight(text, fontSize, wrapWidth, style);
}

double MarkupRenderer::textNaturalWidth(const QString& text, double fontSize, const std::optional<MarkupStyle>& style)
{
    return MarkupText::textNaturalWidth(text, fontSize, style);
}

double MarkupRenderer::rebarLabelFontSize(const PageRect& box)
{
    // Nine percent of the box's larger side, kept within 5 … 12. Example: 100 × 40 gives 9; 200
    // wide gives 18, capped at 12; 30 wide gives 2.7, raised to 5.
    return std::min(std::max(std::max(box.width, box.height) * 0.09, 5.0), 12.0);
}

int MarkupRenderer::normalizedRotation(int pageRotation)
{
    // C++ % keeps the sign of the dividend, so negative angles are shifted up: −90 gives 270, and
    // 450 gives 90.
    const int r = pageRotation % 360;
    return r < 0 ? r + 360 : r;
}

QPointF MarkupRenderer::displayComponents(QPointF vector, int pageRotation)
{
    // Rotates the vector back by the page rotation. At 90, (1, 0) gives about (0, −1); cos(π/2) is
    // not exactly 0, so the results are near, not exact.
    const double r = normalizedRotation(pageRotation) * std::numbers::pi / 180;
    const double c = std::cos(r);
    const double s = std::sin(r);
    return QPointF(c * vector.x() + s * vector.y(), -s * vector.x() + c * vector.y());
}

QPointF MarkupRenderer::displayTopLeft(const QRectF& box, int pageRotation)
{
    // The box corner that shows as the top-left on screen for each rotation; any angle that is not
    // 90, 180 or 270 is treated as 0.
    switch (normalizedRotation(pageRotation)) {
    case 90:
        return QPointF(box.left(), box.top());
    case 180:
        return QPointF(box.right(), box.top());
    case 270:
        return QPointF(box.right(), box.bottom());
    default:
        return QPointF(box.left(), box.bottom()); // y up: bottom() is the largest y
    }
}

QSizeF MarkupRenderer::displaySize(const QRectF& box, int pageRotation)
{
    const int r = normalizedRotation(pageRotation);
    // A quarter turn swaps width and height.
    return (r == 90 || r == 270) ? QSizeF(box.height(), box.width()) : box.size();
}

void MarkupRenderer::fillOrHatch(QPainter& painter, const QPainterPath& path, const MarkupStyle& style,
                                 int pageRotation, const QRectF& bounds)
{
    // With no fill, nothing is painted, hatch or not.
    if (!style.fill)
        return;
    QPainterPath region = path;
    // Winding fill fills an outline that crosses itself over every part it encloses, not alternate
    // parts.
    region.setFillRule(Qt::WindingFill);
    const QColor fill = style.fill->qColor();
    if (!style.hatch) {
        painter.fillPath(region, fill);
        return;
    }
    // The bounds are passed through so that the hatch can anchor to the whole shape.
    drawHatch(painter, *style.hatch, fill, region, pageRotation, bounds);
}

void MarkupRenderer::drawBackedLabel(QPainter& painter, const QString& text, QPointF center, double fontSize,
                                     const QColor& color, double padding, const QString& fontName)
{
    drawBackedLabel(painter, LabelLine::make(text, fontSize, fontName), center, color, padding);
}

void MarkupRenderer::drawBackedLabel(QPainter& painter, const LabelLine& line, QPointF center, const QColor& color,
                                     double padding)
{
    const QRectF bounds = line.bounds();
    // The backing is the line's bounds centred on center, padded by padding on each side.
    const QRectF backing(center.x() - bounds.width() / 2 - padding, center.y() - bounds.height() / 2 - padding,
                         bounds.width() + 2 * padding, bounds.height() + 2 * padding);
    painter.fillRect(backing, QColor::fromRgbF(1, 1, 1, 0.85));
    // Moves the line so that the centre of its bounds lands on center, inside the backing.
    line.draw(painter, center - bounds.center(), color);
}

namespace {

// b + 0.6 · f · |dy| + (N / 2) · |dx|, N the label's natural width.
double offsetClearing(double natural, double fontSize, QPointF direction, double baseClearance, int pageRotation)
{
    // Example: b = 2, f = 10, direction (0, 1) at rotation 0 gives 2 + 6 = 8; direction (1, 0)
    // with a natural width of 40 gives 2 + 20 = 22.
    const QPointF d = MarkupRenderer::displayComponents(direction, pageRotation);
    return baseClearance + 0.6 * fontSize * std::abs(d.y()) + natural / 2 * std::abs(d.x());
}

} // namespace

double MarkupRenderer::outwardLabelOffset(const QString& text, double fontSize, QPointF direction, double baseClearance,
                                          int pageRotation)
{
    return offsetClearing(textNaturalWidth(text, fontSize), fontSize, direction, baseClearance, pageRotation);
}

double MarkupRenderer::outwardLabelOffset(const LabelLine& line, QPointF direction, double baseClearance,
                                          int pageRotation)
{
    // One line of text, not empty, measures as the line laid out for drawing (the text
    // layout sets both alike); anything else is measured as text.
    if (line.text.isEmpty() || line.text.contains(QLatin1Char('\n')))
        return outwardLabelOffset(line.text, line.fontSize, direction, baseClearance, pageRotation);
    // Takes the width of the laid-out line, so the offset agrees with how the label is actually
    // drawn.
    return offsetClearing(MarkupText::naturalWidth(line.width()), line.fontSize, direction, baseClearance,
                          pageRotation);
}
