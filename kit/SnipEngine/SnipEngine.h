#pragma once

#include "Pdf/PdfPage.h"

#include <QByteArray>

// Snips as the renderer reads them: the one-page PDF a snip markup carries.
class SnipEngine
{
public:
    SnipEngine() = delete;

    // The first page of snip PDF data, from a small cache of parsed documents keyed by the
    // data (a redraw does not parse the snip again); a null page when the data is not a
    // readable PDF with a page. Main thread only, like every open PDF document.
    static PdfPage page(const QByteArray& snipData);
};
