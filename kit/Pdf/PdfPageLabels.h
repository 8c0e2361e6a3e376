#pragma once

#include "PdfDocument.h"

#include <QString>

#include <optional>

// The PDF's own page labels (/PageLabels in the catalog): the number tree of label ranges,
// each with a style (decimal, upper or lower roman, upper or lower letters), a prefix and
// a start number. MuPDF 1.21 has no page-label call, so the tree is read here.
class PdfPageLabels
{
public:
    // The label of the page at index, or none when the document defines no labels.
    static std::optional<QString> label(const PdfDocument& document, int index);

    // The text of a number in a label style ('D', 'R', 'r', 'A', 'a'; anything else gives "").
    static QString formatNumber(char style, long long number);
};
