#pragma once

#include "PdfDocument.h"
#include "PdfObject.h"
#include "PdfPage.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QTransform>

// Adds pages and form XObjects whose content streams are given as bytes of PDF operators.
class PdfPageBuilder
{
public:
    // Appends a page with the given media box, content stream and resources dictionary
    // (none when null). Throws PdfError when MuPDF fails.
    static PdfPage addPage(const PdfDocument& document, const QRectF& mediaBox, const QByteArray& content,
                           const PdfObject& resources = {});

    // A form XObject (an indirect stream) with the given content, bounding box, form matrix
    // and resources dictionary (none when null). Throws PdfError when MuPDF fails.
    // Appends a page with media box (0, 0, size) filled by one JPEG image whose bytes are
    // embedded unchanged (/DCTDecode): pixels is the image's size and components its
    // colour components (1 grey, 3 RGB). Throws PdfError for anything else or when MuPDF
    // fails.
    static PdfPage addJpegPage(const PdfDocument& document, const QSizeF& size, const QByteArray& jpeg,
                               const QSize& pixels, int components);

    static PdfObject addForm(const PdfDocument& document, const QByteArray& content, const QRectF& bbox,
                             const QTransform& matrix = QTransform(), const PdfObject& resources = {});
};
