#pragma once

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <QSizeF>

#include <optional>

// Empty sheets of a given paper size, each with page metadata holding a full-size
// calibration (drawn size equals real size), so that it can be measured on at once.
class BlankSheet
{
public:
    BlankSheet() = delete;

    // A new page of document with the media box (0, 0, width, height) and its metadata
    // annotation, not yet in the page tree (insert it with PdfDocument::insertPage). None
    // when a side is not positive or the page cannot be made.
    static std::optional<PdfPage> makePage(const PdfDocument& document, const QSizeF& sizePoints);
    // A new document holding one such page.
    static std::optional<PdfDocument> makeDocument(const QSizeF& sizePoints);
};
