#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/MarkupColor.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// Builds the markup that stands for another program's annotation: free text becomes a text
// box or a callout, squares and circles become rectangles and ellipses, highlights over
// upright quadrilaterals become text highlights, and everything else a snip holding a
// one-page PDF of the annotation's appearance. Only reads the annotation; never reports
// an error: an annotation that cannot be converted gives no markup.
class ForeignConversion
{
public:
    ForeignConversion() = delete;

    // annotation lies on page, whose index is pageIndex.
    static std::optional<Markup> markup(const PdfObject& annotation, const PdfPage& page, qint64 pageIndex);

    // Exposed for tests.
    // The numbers of an array entry; none when it is not an array or holds a non-number.
    static std::optional<QList<double>> numbers(const PdfObject& annotation, const char* key);
    // The bounds inset by "/RD" when that leaves more than 1 point each way.
    static QRectF innerBox(const PdfObject& annotation);
    // The value of the color property ("color:#rrggbb") of a default style string; other
    // properties ending in "color" (background-color) do not count.
    static std::optional<MarkupColor> hexColor(const QString& style);
    // "/FillOpacity", else "/CA".
    static std::optional<double> fillOpacity(const PdfObject& annotation);
    static double fontSize(const PdfObject& annotation);
    static MarkupStyle textStyle(const PdfObject& annotation);
    // A colour array (/C, /IC: gray, RGB or CMYK) in sRGB; none when empty or malformed.
    static std::optional<MarkupColor> color(const PdfObject& annotation, const char* key);

private:
    static std::optional<Markup> freeText(const PdfObject& annotation, qint64 pageIndex);
    static std::optional<Markup> box(const PdfObject& annotation, MarkupKind kind, qint64 pageIndex);
    static std::optional<Markup> textHighlight(const PdfObject& annotation, qint64 pageIndex);
    static std::optional<Markup> appearanceSnip(const PdfObject& annotation, const PdfPage& page, qint64 pageIndex,
                                                bool removesBackground);
};
