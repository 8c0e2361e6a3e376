// Catalogue drawings fitted into a markup's box (built-in symbols, rebar bending shapes,
// steel and timber sections) and the frame round a group with its title.
#include "MarkupRenderer.h"

#include "LabelLine.h"
#include "PainterHelpers.h"
#include "RasterStroker.h"
#include "Symbols/BuiltinSymbols.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The box spanned by the first two points; every caller first checks that there are at least two.
QRectF boxOf(const Markup& markup)
{
    return PageRect::fromCorners(markup.points[0], markup.points[1]).qRectF();
}

// A markup with no turns or flip set is fitted unturned and unmirrored.
std::optional<MarkupRenderer::CatalogueFit> fitOf(const Markup& markup, const QRectF& inkBox, bool yDown)
{
    return MarkupRenderer::catalogueFit(boxOf(markup), inkBox, markup.symbolTurns.value_or(0),
                                        markup.symbolFlipped.value_or(false), yDown);
}

} // namespace

std::optional<MarkupRenderer::CatalogueFit> MarkupRenderer::catalogueFit(const QRectF& box, const QRectF& inkBox,
                                                                         qint64 turns, bool flipped, bool yDown)
{
    // An empty or NaN box or ink box has no fit.
    if (!(box.width() > 0) || !(box.height() > 0) || !(inkBox.width() > 0) || !(inkBox.height() > 0))
        return std::nullopt;
    // An odd number of quarter turns swaps the ink box's sides, so the turned drawing is fitted by
    // its turned size.
    const bool odd = (turns % 2) != 0;
    const double iw = odd ? inkBox.height() : inkBox.width();
    const double ih = odd ? inkBox.width() : inkBox.height();
    // The one scale that fits both ways keeps the drawing's aspect: a 100×50 box and a 20×20 ink
    // box give k = min(50/20, 100/20) = 2.5.
    const double k = std::min(box.height() / ih, box.width() / iw);
    if (!(k > 0) || !std::isfinite(k))
        return std::nullopt;

    // First step first: the ink box's centre to the origin (symbol units turned y up), the
    // scale, the mirror, the quarter turns, then the box's centre.
    const QTransform centring = yDown ? QTransform(1, 0, 0, -1, -inkBox.center().x(), inkBox.center().y())
                                      : QTransform::fromTranslate(-inkBox.center().x(), -inkBox.center().y());
    QTransform turn;
    turn.rotate(double(turns % 4) * 90);
    // QTransform products apply left to right to points, so centring comes first and the move to
    // the box centre last.
    const QTransform transform = centring * QTransform::fromScale(k, k) * QTransform::fromScale(flipped ? -1 : 1, 1) *
                                 turn * QTransform::fromTranslate(box.center().x(), box.center().y());
    return CatalogueFit{transform, k};
}

void MarkupRenderer::drawSymbol(QPainter& painter, const Markup& markup)
{
    if (markup.points.size() < 2 || !markup.symbolName)
        return;
    // A name the catalogue does not hold draws nothing.
    if (const std::optional<BuiltinSymbol> symbol = BuiltinSymbols::symbol(*markup.symbolName))
        drawSymbolGeometry(painter, markup, *symbol);
}

void MarkupRenderer::drawSymbolGeometry(QPainter& painter, const Markup& markup, const BuiltinSymbol& symbol)
{
    if (markup.points.size() < 2)
        return;
    const std::optional<CatalogueFit> fit = fitOf(markup, symbol.inkBox, true);
    if (!fit)
        return;
    // The coarse drawing while the symbol shows at most 32 points across for 24 units.
    const SymbolGeometry& geometry = 24 * fit->scale <= 32 ? symbol.detail24 : symbol.detail96;

    painter.save();
    // Line widths and dashes are in symbol units and scale with the symbol.
    painter.setTransform(fit->transform, true);
    const QColor color = markup.style.color.qColor();
    for (const SymbolPath& source : geometry.paths) {
        QPainterPath path = source.painterPath();
        // Each path is filled before it is stroked, so its outline lies on top, and each stroke
        // gets its own pen built from that path's settings.
        if (source.isFilled) {
            path.setFillRule(source.usesEvenOddFill ? Qt::OddEvenFill : Qt::WindingFill);
            painter.fillPath(path, color);
        }
        if (source.strokeWidth) {
            QPen pen(color);
            pen.setWidthF(*source.strokeWidth);
            pen.setCapStyle(source.hasRoundCaps ? Qt::RoundCap : Qt::FlatCap);
            pen.setJoinStyle(source.hasRoundJoins ? Qt::RoundJoin : Qt::MiterJoin);
            if (!source.dashPattern.isEmpty())
                PainterHelpers::setDashLengths(pen, source.dashPattern);
            RasterStroker::stroke(painter, path, pen);
        }
    }
    painter.restore();
}

void MarkupRenderer::drawRebar(QPainter& painter, const Markup& markup, int pageRotation)
{
    // Nothing draws unless the markup is a rebar with a shape set and two points.
    if (markup.points.size() < 2 || markup.kind != MarkupKind::rebar || !markup.rebarShape)
        return;
    // A shape code the catalogue does not hold draws nothing.
    if (const std::optional<RebarShapes::Drawing> drawing = markup.rebarDrawing())
        drawRebarDrawing(painter, markup, *drawing, pageRotation);
}

void MarkupRenderer::drawRebarDrawing(QPainter& painter, const Markup& markup, const RebarShapes::Drawing& drawing,
                                      int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    const std::optional<CatalogueFit> fit = fitOf(markup, drawing.inkBox(), false);
    if (!fit)
        return;
    // The bar is mapped, not the painter, so that it keeps the markup's line width.
    RasterStroker::stroke(painter, fit->transform.map(drawing.path), painter.pen());

    const PageRect box = PageRect::fromCorners(markup.points[0], markup.points[1]);
    const double f = rebarLabelFontSize(box);
    // Labels keep clear of the bar by half a font size, half the line width and 1.
    const double clearance = 0.45 * f + markup.style.lineWidth / 2 + 1;
    const QColor color = markup.style.color.qColor();
    const QPointF origin = fit->transform.map(QPointF(0, 0));
    for (const RebarShapes::Label& label : drawing.labels) {
        if (label.text.isEmpty())
            continue;
        const QPointF anchor = fit->transform.map(label.anchor);
        // Subtracting the mapped origin drops the transform's translation, so away becomes a
        // direction; the 1e-4 floor keeps a zero direction from dividing by zero.
        const QPointF away = fit->transform.map(label.away) - origin;
        const QPointF u = away / std::max(std::hypot(away.x(), away.y()), 1e-4);
        const LabelLine line = LabelLine::make(label.text, f);
        const double offset = outwardLabelOffset(line, u, clearance, pageRotation);
        painter.save();
        painter.translate(anchor + u * offset);
        // Turned by the page rotation so the label reads upright on the display.
        painter.rotate(pageRotation);
        drawBackedLabel(painter, line, QPointF(0, 0), color, 0.2 * f);
        painter.restore();
    }
}

void MarkupRenderer::drawSteelProfile(QPainter& painter, const Markup& markup, int pageRotation)
{
    // Nothing draws unless the markup is a steel profile with a designation, two points and a box
    // of positive size.
    if (markup.points.size() < 2 || markup.kind != MarkupKind::steelProfile || !markup.profileDesignation)
        return;
    const PageRect box = PageRect::fromCorners(markup.points[0], markup.points[1]);
    if (!(box.width > 0) || !(box.height > 0))
        return;
    // A designation the catalogue does not hold draws nothing; the drawing follows the box's
    // aspect (a bolt in elevation takes the length of its box).
    if (const std::optional<SteelProfiles::Drawing> drawing = markup.profileDrawing())
        drawSectionDrawing(painter, markup, *drawing, pageRotation);
}

void MarkupRenderer::drawSectionDrawing(QPainter& painter, const Markup& markup, const SteelProfiles::Drawing& drawing,
                                        int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    const std::optional<CatalogueFit> fit = fitOf(markup, drawing.inkBox, false);
    if (!fit)
        return;
    const QPainterPath path = fit->transform.map(drawing.path);
    // The section is filled or hatched first and outlined on top with the painter's pen.
    fillOrHatch(painter, path, markup.style, pageRotation);
    RasterStroker::stroke(painter, path, painter.pen());
}

void MarkupRenderer::drawGroupFrame(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (markup.points.size() < 2)
        return;
    const QRectF box = boxOf(markup);
    if (!(box.width() > 0) || !(box.height() > 0))
        return;
    QPainterPath frame;
    frame.addRect(box);
    // The frame is filled or hatched, then outlined in the painter's pen; the title below needs
    // neither.
    fillOrHatch(painter, frame, markup.style, pageRotation);
    RasterStroker::stroke(painter, frame, painter.pen());

    const std::optional<QString> title = markup.groupFrameTitle();
    if (!title || title->isEmpty())
        return;
    // Centred under the frame's display-bottom edge.
    const double l = markup.fontSize.value_or(Markup::defaultGroupTitleFontSize);
    const double theta = normalizedRotation(pageRotation) * std::numbers::pi / 180;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    // w is the box's half extent along the display's vertical, |sin|·width/2 + |cos|·height/2,
    // plus the line width and 0.9·l. At rotation 0 the title goes to (cx, cy − w) with w =
    // lineWidth + 0.9·l + height/2.
    const double w = markup.style.lineWidth + 0.9 * l + std::abs(s) * box.width() / 2 + std::abs(c) * box.height() / 2;
    painter.save();
    PainterHelpers::clearDash(painter);
    painter.translate(box.center().x() + s * w, box.center().y() - c * w);
    painter.rotate(pageRotation);
    drawBackedLabel(painter, *title, QPointF(0, 0), l, markup.style.color.qColor(), 0.2 * l);
    painter.restore();
}
