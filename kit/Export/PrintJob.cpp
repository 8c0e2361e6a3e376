/*
 * Builds a new PDF with one paper-sized page per chosen sheet. write checks the drawing and the
 * paper first. Then, for each sheet index, it opens a painter on a fresh page, places the sheet's
 * page with PrintLayout and draws it through the Flattener. writeTo saves the result through
 * MarkupStore. A PdfError or a painter failure becomes a Failure carrying one of the two messages
 * below.
 */
#include "PrintJob.h"

#include "Export/Flattener.h"
#include "Export/PrintLayout.h"
#include "Export/PrintSettings.h"
#include "MarkupModel/PageSpace.h"
#include "Pdf/PdfError.h"
#include "Pdf/PdfPaintDevice.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QPainter>

#include <memory>

namespace {

const char* unreadable = "The drawing's pages could not be read for printing.";
const char* notMade = "The print job could not be created.";

// The sheet's page of the drawing, null when it is missing or has no size.
PdfPage sheetPage(const PdfDocument& document, int index, QSizeF* size)
{
    // This also catches the index -1 that write uses for a drawing without sheets, so that case
    // gives a blank page without asking the document.
    if (index < 0 || index >= document.pageCount())
        return PdfPage();
    // A PdfError while reading the page is swallowed here, so one unreadable sheet prints blank
    // instead of failing the whole job.
    try {
        PdfPage page = document.page(index);
        *size = PageSpace::exportedSize(page.rotation(), page.mediaBox());
        if (size->width() > 0 && size->height() > 0)
            return page;
    } catch (const PdfError&) {
    }
    return PdfPage();
}

} // namespace

PdfDocument PrintJob::write(const MarkupCollection& collection, const PrintSettings& settings, QSizeF paper,
                            const QRectF& printable)
{
    const PdfDocument source = collection.document();
    if (source.isNull())
        throw Failure(unreadable);
    // Written as negations so that a NaN width or height is rejected as well.
    if (!(paper.width() > 0) || !(paper.height() > 0))
        throw Failure(notMade);
    PdfDocument output;
    try {
        output = PdfDocument::create();
    } catch (const PdfError&) {
        throw Failure(notMade);
    }
    // A drawing without sheets prints one blank page.
    const QList<int> sheets = source.pageCount() > 0 ? settings.sheetIndices() : QList<int>{-1};
    for (const int index : sheets) {
        std::unique_ptr<PdfPaintDevice> device;
        try {
            device = PdfPaintDevice::forNewPage(output, paper);
        } catch (const PdfError&) {
            throw Failure(notMade);
        }
        QPainter painter;
        if (!painter.begin(device.get()))
            throw Failure(notMade);
        QSizeF size;
        const PdfPage page = sheetPage(source, index, &size);
        // The page already exists at this point, so an unreadable sheet or an empty printable area
        // still gives a page, just a blank one.
        if (!page.isNull() && !printable.isEmpty()) {
            const PrintLayout::Placement placement =
                PrintLayout::place(size, printable, settings.scaling, settings.autoRotates);
            // What overhangs the printable area is cut off there, not at the paper's edge.
            painter.setClipRect(printable);
            // Set after the clip, so the clip stays in paper space while the sheet is drawn in its
            // own displayed space.
            painter.setTransform(placement.transform);
            Flattener::drawSheet(painter,
                                 Flattener::sheet(collection, index, settings.printsMarkups, settings.printsWatermarks),
                                 page, Flattener::foreignAnnotations(collection, index));
        }
        if (!painter.end())
            throw Failure(notMade);
    }
    return output;
}

void PrintJob::writeTo(const MarkupCollection& collection, const PrintSettings& settings, QSizeF paper,
                       const QRectF& printable, const QString& path)
{
    MarkupStore::save(write(collection, settings, paper, printable), path);
}
