/*
 * Lays out a label line once, in its font at MarkupText's reference size, and scales every measure
 * by one factor: fontSize over that size. make() takes the font and its ascent and descent from
 * inFont, then lays out one unwrapped line. The measures multiply those reference values by the
 * factor. draw() replays the shared layout flipped into y-up space.
 */
#include "LabelLine.h"

#include "TextLayout/MarkupText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

namespace {

MarkupStyle styleNamed(const QString& fontName, bool bold, bool italic)
{
    MarkupStyle style;
    style.fontName = fontName;
    style.textBold = bold;
    style.textItalic = italic;
    return style;
}

// A line with the style's font (not underlined) and that font's ascent and descent; no
// text laid out yet.
LabelLine inFont(double fontSize, const std::optional<MarkupStyle>& style)
{
    LabelLine result;
    result.fontSize = fontSize;
    result.font = MarkupText::plainFontFor(style ? std::optional<TextFace>(*style) : std::nullopt);
    const QFontMetricsF metrics(result.font);
    result.referenceAscent = metrics.ascent();
    result.referenceDescent = metrics.descent();
    return result;
}

} // namespace

LabelLine LabelLine::make(const QString& text, double fontSize, const QString& fontName, bool bold, bool italic)
{
    return make(text, fontSize, styleNamed(fontName, bold, italic));
}

LabelLine LabelLine::make(const QString& text, double fontSize, const std::optional<MarkupStyle>& style)
{
    LabelLine result = inFont(fontSize, style);
    result.text = text;
    // One unwrapped line at the reference size, with design metrics as MarkupText lays out.
    auto layout = std::make_shared<QTextLayout>(text, result.font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        // A width this large never cuts the unwrapped line, so naturalTextWidth is the text's own
        // width; if no line is made, referenceWidth stays 0.
        line.setLineWidth(8.0e6);
        line.setPosition(QPointF(0, 0));
        result.referenceWidth = line.naturalTextWidth();
    }
    layout->endLayout();
    result.layout = std::move(layout);
    return result;
}

double LabelLine::lineHeight(double fontSize, const QString& fontName)
{
    // The height comes from the font's ascent and descent alone, so the empty text (width 0) still
    // gives every line's height.
    return inFont(fontSize, styleNamed(fontName, false, false)).bounds().height();
}

namespace {
double scaleOf(const LabelLine& line)
{
    // For instance, were the reference size 100, a fontSize of 12 would scale every reference
    // measure by 0.12.
    return line.fontSize / MarkupText::referencePixelSize;
}
} // namespace

double LabelLine::width() const
{
    return referenceWidth * scaleOf(*this);
}

double LabelLine::ascent() const
{
    return referenceAscent * scaleOf(*this);
}

double LabelLine::descent() const
{
    return referenceDescent * scaleOf(*this);
}

QRectF LabelLine::bounds() const
{
    const double d = descent();
    // The box begins descent below the baseline: an ascent of 9 and a descent of 3 give y from −3
    // to 9, height 12.
    return QRectF(0, -d, width(), ascent() + d);
}

QRectF LabelLine::glyphBounds() const
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const QRectF r = path.boundingRect(); // y down
    const double k = scaleOf(*this);
    // The outline is in y-down reference units, so its bottom, negated, becomes the lowest y of
    // the y-up box before everything is scaled by k.
    return QRectF(r.x() * k, -r.bottom() * k, r.width() * k, r.height() * k);
}

void LabelLine::draw(QPainter& painter, QPointF origin, const QColor& color) const
{
    // Empty text, or a layout without a line, draws nothing.
    if (text.isEmpty() || !layout || layout->lineCount() == 0)
        return;
    const double k = scaleOf(*this);
    painter.save();
    painter.translate(origin);
    painter.scale(k, -k); // upright text in a y-up space
    painter.setPen(QPen(color));
    painter.setBrush(Qt::NoBrush);
    // The layout puts its line's top at y 0; moving up by the line's ascent puts the baseline on
    // origin.
    layout->draw(&painter, QPointF(0, -layout->lineAt(0).ascent()));
    painter.restore();
}
