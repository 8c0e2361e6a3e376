// Text boxes, callout leaders and number badges, and revision clouds with their notes.
#include "MarkupRenderer.h"

#include "LabelLine.h"
#include "MarkupModel/CloudGeometry.h"
#include "PainterHelpers.h"
#include "PointReduction.h"
#include "RasterStroker.h"
#include "TextLayout/MarkupText.h"

#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// A line that ends a hair below the frame still counts as fitting: the fitted box heights
// are whole points and the layout's are not.
constexpr double lineFitTolerance = 0.01;

// Draws laid-out text from the top of frame (y-up coordinates: its top edge is
// frame.bottom()), leaving out every line from the first that does not fit whole.
void drawTextLayout(QPainter& painter, const MarkupTextLayout& layout, const QColor& color, const QRectF& frame)
{
    const double k = layout.scale();
    if (!(k > 0) || !std::isfinite(k) || !(frame.height() > 0))
        return;
    painter.save();
    // The frame's top-left corner in a local y-down space, so the glyphs stand upright.
    painter.translate(frame.left(), frame.bottom());
    PainterHelpers::flipForText(painter);
    painter.scale(k, k);
    painter.setPen(QPen(color));
    painter.setBrush(Qt::NoBrush);
    const double limit = (frame.height() + lineFitTolerance) / k;
    for (const auto& paragraph : layout.paragraphs()) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            if (line.y() + line.ascent() + line.descent() > limit) {
                painter.restore();
                return;
            }
            line.draw(&painter, QPointF(0, 0));
        }
    }
    painter.restore();
}

QColor textColorOf(const Markup& markup, const QColor& markupColor)
{
    return markup.style.textColor ? markup.style.textColor->qColor() : markupColor;
}

bool hasText(const Markup& markup)
{
    return markup.text && !markup.text->isEmpty();
}

// The text of a text box upright for the display, inset by the margin when the wrapped
// text fits the box with it, else over the whole box.
void drawBoxText(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    const QRectF box = markup.textBox().qRectF();
    const QSizeF display = MarkupRenderer::displaySize(box, pageRotation);
    const double w = display.width();
    const double h = display.height();
    const double fontSize = markup.fontSize.value_or(Markup::defaultCalloutFontSize);

    const MarkupText text =
        MarkupText::attributedText(*markup.text, fontSize, textColorOf(markup, color), markup.style);
    painter.save();
    painter.translate(box.center());
    painter.rotate(pageRotation);
    const QRectF frame(-w / 2, -h / 2, w, h);
    const double margin = MarkupRenderer::textBoxMargin;
    bool drawn = false;
    if (w > 10) {
        // Measured at the inset width: when the text fits the box with its margins, that
        // very layout is drawn inset. (The colour plays no part in the layout.)
        const MarkupTextLayout inset = text.layout(w - 2 * margin, h - 2 * margin);
        if (std::ceil(inset.size().height() + 2) + 2 * margin <= h + 0.5) {
            drawTextLayout(painter, inset, *text.color, frame.adjusted(margin, margin, -margin, -margin));
            drawn = true;
        }
    }
    if (!drawn)
        MarkupRenderer::drawTextFrame(painter, text, frame);
    painter.restore();
}

// Leaders of a callout or a cloud's note: tail to elbow, then elbow to head with the end
// ending (the shaft stops short of a closed head).
// Leaders of one callout beyond which they are drawn as one path: each stroked by itself,
// many would each cost a fill of their own however much they overlap.
constexpr qsizetype manyLeaders = 64;

void drawLeaders(QPainter& painter, const Markup& markup)
{
    const LineEnding ending = markup.resolvedEndEnding();
    const bool closed = MarkupRenderer::isClosedEnding(ending.shape);
    const QList<Markup::CalloutLeader> leaders = markup.calloutLeaders();
    // Many leaders: those that can show, their lines stroked as one path.
    const bool many = leaders.size() > manyLeaders;
    const double reach = painter.pen().widthF() + std::max(ending.size, 0.0);
    const QRectF visible =
        many ? PainterHelpers::visibleRect(painter).adjusted(-reach, -reach, reach, reach) : QRectF();
    const auto shows = [&](QPointF a, QPointF b) {
        return !many || QRectF(a, b).normalized().adjusted(-1e-9, -1e-9, 1e-9, 1e-9).intersects(visible);
    };
    QPainterPath lines;
    const auto strokeLine = [&](QPointF a, QPointF b) {
        if (!shows(a, b))
            return;
        if (many) {
            lines.moveTo(a);
            lines.lineTo(b);
            return;
        }
        QPainterPath path(a);
        path.lineTo(b);
        RasterStroker::stroke(painter, path, painter.pen());
    };
    for (const Markup::CalloutLeader& leader : leaders) {
        const QPointF tail = leader.tail.qPointF();
        const QPointF elbow = leader.elbow.qPointF();
        const QPointF head = leader.head.qPointF();
        if (tail != elbow)
            strokeLine(tail, elbow);
        if (elbow == head)
            continue;
        const QPointF delta = head - elbow;
        const double length = std::hypot(delta.x(), delta.y());
        if (!(length > 0))
            continue;
        const QPointF d = delta / length;
        if (!(closed && ending.size >= length)) {
            const double inset = closed ? ending.size : 0;
            strokeLine(elbow, head - inset * d);
        }
        if (!many || visible.contains(head))
            MarkupRenderer::drawEnding(painter, ending, head, d);
    }
    if (!lines.isEmpty())
        RasterStroker::stroke(painter, lines, painter.pen());
}

} // namespace

void MarkupRenderer::drawTextFrame(QPainter& painter, const MarkupText& text, const QRectF& frame)
{
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return;
    drawTextLayout(painter, text.layout(frame.width(), frame.height()), text.color.value_or(painter.pen().color()),
                   frame);
}

void MarkupRenderer::drawText(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation,
                              bool paintsBox)
{
    if (markup.points.size() < 2 || !hasText(markup))
        return;
    const QRectF box = markup.textBox().qRectF();
    if (!(box.width() > 0) || !(box.height() > 0))
        return;

    if (paintsBox) {
        QPainterPath path;
        path.addRect(box);
        fillOrHatch(painter, path, markup.style, pageRotation);
        if (markup.style.borderColor) {
            painter.save();
            QPen pen = painter.pen();
            pen.setColor(markup.style.borderColor->qColor());
            RasterStroker::stroke(painter, path, pen);
            painter.restore();
        }
    }
    drawBoxText(painter, markup, color, pageRotation);
}

void MarkupRenderer::drawCalloutLeaders(QPainter& painter, const Markup& markup)
{
    drawLeaders(painter, markup);
}

void MarkupRenderer::drawCalloutNumber(QPainter& painter, const Markup& markup, int pageRotation)
{
    if (!markup.number || markup.points.size() < 2)
        return;
    const bool outlineOnly = markup.kind == MarkupKind::cloud && !markup.cloudHasNote();
    const QRectF box = (outlineOnly ? markup.cloudOutlineBounds() : markup.textBox()).qRectF();
    if (!(box.width() > 0) && !(box.height() > 0))
        return;

    const double fontSize = markup.fontSize.value_or(Markup::defaultCalloutFontSize);
    const double radius = std::max(0.7 * fontSize, 7.0);
    const QPointF center = displayTopLeft(box, pageRotation);
    const QColor ink = markup.style.color.qColor();

    painter.save();
    PainterHelpers::clearDash(painter);
    QPainterPath circle;
    circle.addEllipse(center, radius, radius);
    painter.fillPath(circle, Qt::white);
    QPen pen = painter.pen();
    pen.setColor(ink);
    RasterStroker::stroke(painter, circle, pen);

    // The number centred on its glyphs' box, upright for the display.
    const LabelLine label =
        LabelLine::make(QString::number(*markup.number), 1.1 * radius, QStringLiteral("Helvetica-Bold"));
    painter.translate(center);
    painter.rotate(pageRotation);
    label.draw(painter, -label.glyphBounds().center(), ink);
    painter.restore();
}

void MarkupRenderer::drawCloud(QPainter& painter, const Markup& markup, const QColor& color, int pageRotation)
{
    const QList<PagePoint> outline = markup.cloudOutline();
    if (outline.size() >= 2) {
        // Only the scallops that can show are laid out as arcs, and those too small for the
        // device to show their bulge are their chords: a cloud round a huge area costs
        // what shows of it. A dash runs on from the outline's start, so a dashed cloud is
        // drawn whole (its scallops are bounded in number still).
        const double arc = markup.cloudArcSize();
        const std::optional<PointReduction::Window> window =
            painter.pen().style() == Qt::SolidLine
                ? PointReduction::window(painter, painter.pen().widthF() / 2 + CloudGeometry::bulgeRatio * arc)
                : std::nullopt;
        if (window) {
            const QPainterPath path = CloudGeometry::visiblePath(outline, arc, window->rect, window->unit);
            fillOrHatch(painter, path, markup.style, pageRotation, CloudGeometry::bounds(outline, arc));
            RasterStroker::stroke(painter, path, painter.pen());
        } else {
            const QPainterPath path = markup.cloudPath();
            fillOrHatch(painter, path, markup.style, pageRotation);
            RasterStroker::stroke(painter, path, painter.pen());
        }
    }

    if (markup.cloudHasNote()) {
        drawLeaders(painter, markup);
        const QRectF box = markup.textBox().qRectF();
        if (box.width() > 0 && box.height() > 0 && hasText(markup)) {
            // The note is always on white: the cloud's fill and hatch belong to its outline.
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            PainterHelpers::clearDash(painter);
            QPainterPath path;
            path.addRect(box);
            painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.92));
            if (markup.style.borderColor) {
                QPen pen = painter.pen();
                pen.setColor(markup.style.borderColor->qColor());
                RasterStroker::stroke(painter, path, pen);
            }
            painter.restore();
        }
        if (markup.points.size() >= 2 && hasText(markup) && box.width() > 0 && box.height() > 0)
            drawBoxText(painter, markup, color, pageRotation);
    }

    drawCalloutNumber(painter, markup, pageRotation);
}
