#include "LabelLine.h"

#include "MarkupText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

namespace {

// One unwrapped line at the reference size, with design metrics as MarkupText lays out.
struct OneLine
{
    QTextLayout layout;
    QTextLine line;

    OneLine(const QString& text, const QFont& font) : layout(text, font)
    {
        QTextOption option;
        option.setUseDesignMetrics(true);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(8.0e6);
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
    }
};

} // namespace

LabelLine LabelLine::make(const QString& text, double fontSize, const QString& fontName, bool bold, bool italic)
{
    MarkupStyle style;
    style.fontName = fontName;
    style.textBold = bold;
    style.textItalic = italic;
    return make(text, fontSize, style);
}

LabelLine LabelLine::make(const QString& text, double fontSize, const std::optional<MarkupStyle>& style)
{
    LabelLine result;
    result.text = text;
    result.fontSize = fontSize;
    result.font = MarkupText::fontFor(style);
    result.font.setUnderline(false);
    return result;
}

namespace {
double scaleOf(const LabelLine& line) { return line.fontSize / MarkupText::referencePixelSize; }
} // namespace

double LabelLine::width() const
{
    OneLine one(text, font);
    return one.line.isValid() ? one.line.naturalTextWidth() * scaleOf(*this) : 0;
}

double LabelLine::ascent() const { return QFontMetricsF(font).ascent() * scaleOf(*this); }

double LabelLine::descent() const { return QFontMetricsF(font).descent() * scaleOf(*this); }

QRectF LabelLine::bounds() const
{
    const double d = descent();
    return QRectF(0, -d, width(), ascent() + d);
}

QRectF LabelLine::glyphBounds() const
{
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const QRectF r = path.boundingRect(); // y down
    const double k = scaleOf(*this);
    return QRectF(r.x() * k, -r.bottom() * k, r.width() * k, r.height() * k);
}

void LabelLine::draw(QPainter& painter, QPointF origin, const QColor& color) const
{
    if (text.isEmpty())
        return;
    OneLine one(text, font);
    if (!one.line.isValid())
        return;
    const double k = scaleOf(*this);
    painter.save();
    painter.translate(origin);
    painter.scale(k, -k); // upright text in a y-up space
    painter.setPen(QPen(color));
    painter.setBrush(Qt::NoBrush);
    one.layout.draw(&painter, QPointF(0, -one.line.ascent()));
    painter.restore();
}
