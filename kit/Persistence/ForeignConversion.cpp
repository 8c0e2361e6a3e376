/*
 * Turns annotations written by other programs into this program's Markup records. markup() picks a
 * conversion by /Subtype: FreeText becomes text or a callout, and Square and Circle become
 * rectangles or ellipses. Highlight becomes a text highlight, and any other subtype, or a
 * highlight that cannot be converted, becomes a snip holding the annotation as PDF. Helpers read
 * colours from colour arrays, from the default appearance string /DA and from the style string
 * /DS. Where these give nothing, fixed defaults apply, such as red text and a 12 point font.
 */
#include "ForeignConversion.h"

#include "MarkupModel/MarkupSchema.h"
#include "MarkupModel/TextHighlightGeometry.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The colour used when an annotation gives none for text or for a box outline.
const MarkupColor red{1, 0, 0, 1};

QRectF boundsOf(const PdfObject& annotation)
{
    // A missing /Rect gives an empty rectangle, which markup() rejects as too thin.
    return annotation.rect("Rect").value_or(QRectF()).normalized();
}

// A markup with the fields every conversion shares.
Markup newMarkup(MarkupKind kind, qint64 pageIndex)
{
    Markup markup;
    // Every markup made here carries schema version 2 and a fresh random id.
    markup.schemaVersion = 2;
    markup.id = QUuid::createUuid();
    markup.pageIndex = pageIndex;
    markup.kind = kind;
    return markup;
}

QList<PagePoint> corners(const QRectF& box)
{
    // Only two corners are kept: the rectangle's left/top and right/bottom.
    return {PagePoint{box.left(), box.top()}, PagePoint{box.right(), box.bottom()}};
}

// The default appearance string ("/Helv 12 Tf 0 0 1 rg") split into its tokens.
QStringList appearanceTokens(const PdfObject& annotation)
{
    const QString da = annotation.textString("DA").value_or(QString());
    return da.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

std::optional<double> number(const QString& token)
{
    bool ok = false;
    const double value = token.toDouble(&ok);
    // Tokens that are not numbers, and infinities or NaN, give nothing.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// The text colour the default appearance sets last (g, rg or k), in sRGB.
std::optional<MarkupColor> fontColor(const PdfObject& annotation)
{
    const QStringList tokens = appearanceTokens(annotation);
    std::optional<MarkupColor> result;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& op = tokens[i];
        // Every colour operator overwrites the result, so the last complete one wins. Its operands
        // are the tokens right before it, each clamped to 0..1. CMYK is turned into RGB by
        // multiplying (1 − component) by (1 − K), so "0 0 0 0.5 k" gives grey 0.5.
        const int operands = op == QLatin1String("g")    ? 1
                             : op == QLatin1String("rg") ? 3
                             : op == QLatin1String("k")  ? 4
                                                         : 0;
        if (operands == 0 || i < operands)
            continue;
        QList<double> values;
        for (qsizetype k = i - operands; k < i; ++k) {
            if (const std::optional<double> v = number(tokens[k]))
                values.append(std::clamp(*v, 0.0, 1.0));
        }
        // A single unparsable operand discards that operator and keeps any earlier colour.
        if (values.size() != operands)
            continue;
        if (operands == 1)
            result = MarkupColor{values[0], values[0], values[0], 1};
        else if (operands == 3)
            result = MarkupColor{values[0], values[1], values[2], 1};
        else
            result = MarkupColor{(1 - values[0]) * (1 - values[3]), (1 - values[1]) * (1 - values[3]),
                                 (1 - values[2]) * (1 - values[3]), 1};
    }
    return result;
}

// The font size of the default appearance ("12 Tf"); none without one.
std::optional<double> appearanceFontSize(const PdfObject& annotation)
{
    const QStringList tokens = appearanceTokens(annotation);
    // Only the first Tf counts: if the token before it is not a number, the result is nothing
    // without searching further.
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        if (tokens[i] == QLatin1String("Tf"))
            return number(tokens[i - 1]);
    }
    return std::nullopt;
}

// The border's line width: /BS /W, else the third number of /Border; none without either.
std::optional<double> borderWidth(const PdfObject& annotation)
{
    if (const std::optional<double> w = annotation.get("BS").number("W"))
        return w;
    const PdfObject border = annotation.get("Border");
    // /Border is read as [h v width …], and a non-numeric third entry gives nothing.
    if (border.isArray() && border.size() >= 3)
        return border.at(2).toNumber();
    return std::nullopt;
}

std::optional<MarkupColor> withFillOpacity(std::optional<MarkupColor> fill, const PdfObject& annotation)
{
    if (fill) {
        // /FillOpacity is used when present, else /CA; with neither, the fill keeps the alpha 1
        // that colour conversion gives it.
        if (const std::optional<double> opacity = ForeignConversion::fillOpacity(annotation))
            fill->alpha = *opacity;
    }
    return fill;
}

} // namespace

// All or nothing: a single non-numeric entry gives nothing, while an empty array gives an empty
// list.
std::optional<QList<double>> ForeignConversion::numbers(const PdfObject& annotation, const char* key)
{
    const PdfObject value = annotation.get(key);
    if (!value.isArray())
        return std::nullopt;
    QList<double> result;
    for (int i = 0; i < value.size(); ++i) {
        const std::optional<double> n = value.at(i).toNumber();
        if (!n)
            return std::nullopt;
        result.append(*n);
    }
    return result;
}

QRectF ForeignConversion::innerBox(const PdfObject& annotation)
{
    const QRectF bounds = boundsOf(annotation);
    const std::optional<QList<double>> rd = numbers(annotation, "RD");
    if (!rd || rd->size() != 4)
        return bounds;
    // /RD insets the bounds by its four numbers in the order left, low y, right, high y. For
    // example, bounds (0, 0, 100, 50) with RD [2 3 4 5] give (2, 3, 94, 42). An inner box of 1 or
    // less in either direction falls back to the bounds.
    const QRectF inner(bounds.x() + (*rd)[0], bounds.y() + (*rd)[1], bounds.width() - (*rd)[0] - (*rd)[2],
                       bounds.height() - (*rd)[1] - (*rd)[3]);
    return inner.width() > 1 && inner.height() > 1 ? inner : bounds;
}

std::optional<MarkupColor> ForeignConversion::hexColor(const QString& style)
{
    // The color property itself: "background-color" and the like end in "color" too, and
    // their value is not the text's.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[;{\\s])color\\s*:\\s*#([0-9a-fA-F]{6})\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(style);
    if (!match.hasMatch())
        return std::nullopt;
    // Only the first match counts. Its six hex digits split into three bytes, so #ff8000 gives (1,
    // 0.502, 0, 1).
    const uint v = match.captured(1).toUInt(nullptr, 16);
    return MarkupColor{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, 1};
}

std::optional<double> ForeignConversion::fillOpacity(const PdfObject& annotation)
{
    if (const std::optional<double> value = annotation.number("FillOpacity"))
        return value;
    // /CA serves as the fallback when there is no /FillOpacity.
    return annotation.number("CA");
}

std::optional<MarkupColor> ForeignConversion::color(const PdfObject& annotation, const char* key)
{
    const std::optional<QList<double>> values = numbers(annotation, key);
    if (!values)
        return std::nullopt;
    QList<double> c;
    for (const double v : *values)
        c.append(std::clamp(v, 0.0, 1.0));
    // Arrays of 0, 2 or more than 4 numbers give no colour.
    switch (c.size()) {
    case 1:
        return MarkupColor{c[0], c[0], c[0], 1};
    case 3:
        return MarkupColor{c[0], c[1], c[2], 1};
    case 4:
        return MarkupColor{(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3]), 1};
    default:
        return std::nullopt;
    }
}

double ForeignConversion::fontSize(const PdfObject& annotation)
{
    // Takes the first number written directly before "pt" in /DS, so "font: 10.5pt Helvetica"
    // gives 10.5. Sizes of 1 or less fall through to the /DA font size, and then to 12.
    static const QRegularExpression pattern(QStringLiteral("(\\d+(\\.\\d+)?)pt"));
    const QString ds = annotation.textString("DS").value_or(QString());
    const QRegularExpressionMatch match = pattern.match(ds);
    if (match.hasMatch()) {
        const QString text = match.captured(0);
        if (const std::optional<double> size = number(text.left(text.size() - 2)); size && *size > 1)
            return *size;
    }
    if (const std::optional<double> size = appearanceFontSize(annotation); size && *size > 1)
        return *size;
    return 12;
}

MarkupStyle ForeignConversion::textStyle(const PdfObject& annotation)
{
    // The text colour comes from the CSS color in /DS, else from the last colour operator in /DA,
    // else it is red. The same colour is used for the outline, while /C becomes the fill. The bold
    // and italic checks are plain substring matches anywhere in /DS, and centring is recognised
    // only when written as "text-align:center" without spaces.
    const QString ds = annotation.textString("DS").value_or(QString());
    MarkupColor text = red;
    if (const std::optional<MarkupColor> fromStyle = hexColor(ds))
        text = *fromStyle;
    else if (const std::optional<MarkupColor> fromAppearance = fontColor(annotation))
        text = *fromAppearance;
    MarkupStyle style;
    style.color = text;
    style.textColor = text;
    style.opacity = 1;
    style.fill = withFillOpacity(color(annotation, "C"), annotation);
    const std::optional<double> width = borderWidth(annotation);
    // Missing widths, and widths of 1 or less including zero, become 1.
    style.lineWidth = width && *width > 1 ? *width : 1;
    if (ds.contains(QLatin1String("bold")))
        style.textBold = true;
    if (ds.contains(QLatin1String("italic")))
        style.textItalic = true;
    if (ds.contains(QLatin1String("text-align:center")))
        style.textAlignment = MarkupTextAlignment::center;
    return style;
}

std::optional<Markup> ForeignConversion::markup(const PdfObject& annotation, const PdfPage& page, qint64 pageIndex)
{
    const QRectF bounds = boundsOf(annotation);
    // PDF reals are read in single precision: 0.1 comes back a hair above it.
    constexpr double thinnest = 0.1 + 1e-6;
    // The negated comparisons also reject NaN sizes, and an annotation 0.1 point thin is rejected.
    if (!(bounds.width() > thinnest) || !(bounds.height() > thinnest))
        return std::nullopt;
    const QByteArray subtype = annotation.name("Subtype").value_or(QByteArray());
    if (subtype == "FreeText")
        return freeText(annotation, pageIndex);
    if (subtype == "Square") {
        // A Square with an /Image entry is rendered as a snip instead of being turned into a plain
        // rectangle.
        if (annotation.get("Image").isNull())
            return box(annotation, MarkupKind::rectangle, pageIndex);
        return appearanceSnip(annotation, page, pageIndex, false);
    }
    if (subtype == "Circle")
        return box(annotation, MarkupKind::ellipse, pageIndex);
    if (subtype == "Highlight") {
        if (std::optional<Markup> highlight = textHighlight(annotation, pageIndex))
            return highlight;
        return appearanceSnip(annotation, page, pageIndex, true);
    }
    return appearanceSnip(annotation, page, pageIndex, false);
}

std::optional<Markup> ForeignConversion::box(const PdfObject& annotation, MarkupKind kind, qint64 pageIndex)
{
    Markup markup = newMarkup(kind, pageIndex);
    markup.points = corners(innerBox(annotation));
    const double width = borderWidth(annotation).value_or(1);
    MarkupColor stroke = color(annotation, "C").value_or(red);
    // A width of zero or less keeps the outline but makes it fully transparent, while the stored
    // width is still at least 1. The interior colour /IC, with its opacity, becomes the fill.
    if (width <= 0)
        stroke.alpha = 0;
    markup.style.color = stroke;
    markup.style.lineWidth = width > 1 ? width : 1;
    markup.style.opacity = 1;
    markup.style.fill = withFillOpacity(color(annotation, "IC"), annotation);
    return markup;
}

std::optional<Markup> ForeignConversion::freeText(const PdfObject& annotation, qint64 pageIndex)
{
    Markup markup = newMarkup(MarkupKind::text, pageIndex);
    markup.points = corners(innerBox(annotation));
    markup.style = textStyle(annotation);
    // With four /CL numbers the knee is set to the head point, and the third and fourth numbers go
    // unused. With six or more, the knee is the second pair and the rest go unused. The point list
    // becomes box corners, then head, then knee.
    if (const std::optional<QList<double>> line = numbers(annotation, "CL"); line && line->size() >= 4) {
        const PagePoint head{(*line)[0], (*line)[1]};
        const PagePoint knee = line->size() >= 6 ? PagePoint{(*line)[2], (*line)[3]} : head;
        markup.points.append(head);
        markup.points.append(knee);
        markup.kind = MarkupKind::callout;
    }
    const std::optional<QString> contents = annotation.textString("Contents");
    // An empty /Contents leaves the text unset rather than setting an empty string.
    if (contents && !contents->isEmpty())
        markup.text = contents;
    markup.fontSize = fontSize(annotation);
    return markup;
}

std::optional<Markup> ForeignConversion::textHighlight(const PdfObject& annotation, qint64 pageIndex)
{
    const QRectF bounds = boundsOf(annotation);
    QList<PageRect> runs;
    const std::optional<QList<double>> quads = numbers(annotation, "QuadPoints");
    const qsizetype groups = quads ? quads->size() / 8 : 0;
    // Each group of eight numbers is one quadrilateral; numbers left over short of eight are
    // ignored.
    for (qsizetype g = 0; g < groups; ++g) {
        // The points relative to the bounds' origin, four to a quadrilateral.
        std::set<long long> xs;
        std::set<long long> ys;
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            const double x = (*quads)[g * 8 + k * 2] - bounds.x();
            const double y = (*quads)[g * 8 + k * 2 + 1] - bounds.y();
            // Coordinates are rounded to eighths of a point, so 10.00 and 10.05 both become 80 and
            // count as one value. A quad with more than two distinct x or y values is not an
            // axis-aligned rectangle, and it sends the whole highlight to the snip path.
            xs.insert(std::llround(x * 8));
            ys.insert(std::llround(y * 8));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        if (xs.size() > 2 || ys.size() > 2)
            return std::nullopt;
        runs.append(PageRect{bounds.x() + minX, bounds.y() + minY, maxX - minX, maxY - minY});
    }
    // Without usable QuadPoints, the whole /Rect is highlighted.
    if (runs.isEmpty())
        runs.append(PageRect::fromQRectF(bounds));
    MarkupStyle style;
    // The default highlight colour is a yellow of (1, 0.85, 0).
    style.color = color(annotation, "C").value_or(MarkupColor{1, 0.85, 0, 1});
    style.lineWidth = 1;
    style.opacity = 1;
    std::optional<QString> text = annotation.textString("Contents");
    if (text && text->isEmpty())
        text.reset();
    std::optional<Markup> markup = TextHighlightGeometry::markup(runs, pageIndex, style, text);
    if (markup) {
        // Version and id are set here because this markup comes from TextHighlightGeometry rather
        // than from newMarkup.
        markup->schemaVersion = 2;
        markup->id = QUuid::createUuid();
    }
    return markup;
}

std::optional<Markup> ForeignConversion::appearanceSnip(const PdfObject& annotation, const PdfPage& page,
                                                        qint64 pageIndex, bool removesBackground)
{
    const QRectF bounds = boundsOf(annotation);
    // The annotation within its bounds is turned into PDF bytes that become the snip's data; empty
    // bytes give no markup.
    const QByteArray pdf = page.annotationAsPdf(annotation, bounds);
    if (pdf.isEmpty())
        return std::nullopt;
    Markup markup = newMarkup(MarkupKind::snip, pageIndex);
    markup.points = corners(bounds);
    markup.style.color = MarkupColor{0, 0, 0, 1};
    markup.style.lineWidth = 1;
    markup.style.opacity = 1;
    markup.snipData = pdf;
    // Only highlights that could not be converted to text highlights remove the snip's background.
    if (removesBackground)
        markup.snipRemovesBackground = true;
    return markup;
}
