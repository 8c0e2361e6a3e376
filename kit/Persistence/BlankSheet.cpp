#include "BlankSheet.h"

#include "PageMetadataAnnotation.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPageBuilder.h"

#include <cmath>

namespace {

bool usable(const QSizeF& size)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height());
}

PageMetadata fullSizeMetadata()
{
    PageMetadata metadata;
    metadata.calibrations = {PageCalibration{PageCalibration::paperMMPerPoint}};
    return metadata;
}

// Appends the page to the document's page tree, with its metadata annotation.
PdfPage appendPage(const PdfDocument& document, const QSizeF& size)
{
    PdfPage page = PdfPageBuilder::addPage(document, QRectF(QPointF(0, 0), size), QByteArray());
    PageMetadataAnnotation annotation(document, fullSizeMetadata());
    annotation.addToPage(page);
    return page;
}

} // namespace

std::optional<PdfPage> BlankSheet::makePage(const PdfDocument& document, const QSizeF& sizePoints)
{
    if (!usable(sizePoints) || document.isNull())
        return std::nullopt;
    try {
        PdfPage page = appendPage(document, sizePoints);
        // Made through the page tree, then taken out of it again: the caller decides where
        // it goes.
        document.removePage(page.index());
        return page;
    } catch (const PdfError&) {
        return std::nullopt;
    }
}

std::optional<PdfDocument> BlankSheet::makeDocument(const QSizeF& sizePoints)
{
    if (!usable(sizePoints))
        return std::nullopt;
    try {
        PdfDocument document = PdfDocument::create();
        appendPage(document, sizePoints);
        return document;
    } catch (const PdfError&) {
        return std::nullopt;
    }
}
