#pragma once

// Small sheets made in the tests: pages of black squares, so that every spot of a
// composite is known to be paper, ink on one sheet or ink on several.

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPageBuilder.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

namespace overlaytest {

// The sheets' size in points.
inline const QRectF kSheet(0, 0, 100, 100);

// Where the fixtures put ink: the base alone, the layer alone, both, neither.
inline const QRectF kBaseOnly(10, 10, 30, 30);
inline const QRectF kLayerOnly(60, 10, 30, 30);
inline const QRectF kBoth(60, 60, 30, 30);
inline const QRectF kPaper(10, 60, 30, 30);

inline QByteArray blackSquares(const QList<QRectF>& squares)
{
    QByteArray content = "0 g\n";
    for (const QRectF& r : squares)
        content += QByteArray::number(r.x()) + ' ' + QByteArray::number(r.y()) + ' ' + QByteArray::number(r.width()) +
                   ' ' + QByteArray::number(r.height()) + " re f\n";
    return content;
}

// A new document with one page per content stream.
inline PdfDocument sheets(const QList<QByteArray>& contents, const QRectF& box = kSheet)
{
    PdfDocument document = PdfDocument::create();
    for (const QByteArray& content : contents)
        PdfPageBuilder::addPage(document, box, content);
    return document;
}

inline PdfDocument baseSheet()
{
    return sheets({blackSquares({kBaseOnly, kBoth})});
}
inline PdfDocument layerSheet()
{
    return sheets({blackSquares({kLayerOnly, kBoth})});
}

} // namespace overlaytest
