#pragma once

#include "Pdf/PdfDocument.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <stdexcept>

class MarkupCollection;
class PrintSettings;

// The PDF a print job sends to the printer: one page of the chosen paper per chosen sheet,
// in the order the settings give, each sheet placed on the printable area by PrintLayout and
// drawn by the flattener's sheet drawing, so that linework and text stay vector and blend
// modes stay blend modes (a highlighter multiplies, a snip shows the sheet beneath). Other
// programs' annotations always print; the settings decide on markups and the watermark.
// Everything comes from the live drawing, so edits not yet saved print too. Main thread only.
class PrintJob
{
public:
    PrintJob() = delete;

    // Why a job could not be written; what() is the reason shown to the user.
    class Failure : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The job's pages. paper is the paper as it lies (a landscape paper wider than tall);
    // printable lies on it in its y-up space. A sheet whose page is missing or has no size
    // prints as a blank page. Throws Failure.
    static PdfDocument write(const MarkupCollection& collection, const PrintSettings& settings, QSizeF paper,
                             const QRectF& printable);
    // The same, written to path through a scratch file beside it, so that a failure leaves
    // whatever was there. Throws Failure or MarkupStore::SaveError.
    static void writeTo(const MarkupCollection& collection, const PrintSettings& settings, QSizeF paper,
                        const QRectF& printable, const QString& path);
};
