#pragma once

#include "PdfDocument.h"

#include <QList>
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

    // Replaces the document's labels so that the page at index i shows labels[i]; a page
    // without one (none, or beyond the list) is labelled with its page number. Without any
    // label the document's /PageLabels goes. Throws PdfError.
    static void write(const PdfDocument& document, const QList<std::optional<QString>>& labels);

    // The text of a number in a label style ('D', 'R', 'r', 'A', 'a'; anything else gives "").
    static QString formatNumber(char style, long long number);
};
