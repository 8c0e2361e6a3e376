#pragma once

#include "MarkupModel/Markup.h"
#include "MarkupModel/Watermark.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class MarkupCollection;
class QPainter;

// Burns sheets of a drawing into a new PDF: one upright page per sheet, showing the
// page's content, other programs' annotations, the sheet's watermark and its markups, all
// drawn into the page content, so that every reader shows the same picture and nothing can
// be edited. Flattened export writes it; printing draws each sheet with drawSheet.
//
// The output pages have the size of the source page's media box (turned upright), no
// /Rotate, no annotations, and the PDF has no document information. Page content is always
// drawn from the open document in memory, never from its file on disk, which may have
// changed since it was opened. Vector stays vector: the page and other programs'
// annotation appearances become form XObjects, blend modes stay blend modes and text in
// markups becomes outlines. Main thread only, like the document it reads.
class Flattener
{
public:
    Flattener() = delete;

    // A stored markup too large to draw (its record beyond what decoding may allocate): drawn
    // as its placeholder (OversizedPlaceholder), never by its stored appearance.
    struct Placeholder
    {
        QRectF rect; // page space
        QString label;
        bool operator==(const Placeholder&) const = default;
    };

    // One sheet to draw.
    struct Sheet
    {
        int pageIndex = 0;     // 0-based page of the source
        QList<Markup> markups; // drawn in list order, the first at the bottom
        std::optional<WatermarkSpec> watermark;
        QList<Placeholder> placeholders; // drawn above the foreign annotations

        bool operator==(const Sheet&) const = default;
    };

    // Why an export failed; description() is the reason shown to the user.
    class ExportError : public std::exception
    {
    public:
        enum class Kind {
            unreadableSource, // "The drawing's pages could not be read for export."
            noPages,          // "There are no sheets to export."
            contextFailed,    // "The exported PDF could not be created."
            replacesDrawing,  // "The export would replace the drawing itself. Choose another name."
        };
        explicit ExportError(Kind kind);
        Kind kind() const { return m_kind; }
        QString description() const;
        const char* what() const noexcept override { return m_what.constData(); }
        bool operator==(const ExportError& other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
        QByteArray m_what;
    };

    // The flattened PDF of the given pages of the live drawing, in the order given (an
    // index given twice gives two pages), with their markups in stacking order, their
    // watermarks and the foreign annotations the collection displays. Throws ExportError.
    static PdfDocument flatten(const MarkupCollection& collection, const QList<int>& pageIndices);
    // The same for sheets of source; foreignAnnotations gives the annotations to draw on a
    // page (called once per sheet). Throws ExportError: noPages without sheets,
    // unreadableSource for an index that names no page or a page without size,
    // contextFailed when the output cannot be made.
    static PdfDocument flatten(const PdfDocument& source, const QList<Sheet>& sheets,
                               const std::function<QList<PdfObject>(int)>& foreignAnnotations);
    // Draws one sheet upright on the painter's current page, whose space is the upright
    // exported page (origin at its lower-left corner, y up, one unit one point): the page
    // content clipped to the media box, the foreign annotations in list order, the
    // placeholders of markups too large to draw, the watermark, then the markups. A PdfPaintDevice gets vector content;
    // any other device (a print preview) gets the page and the annotations as MuPDF renders them at its resolution. The
    // painter's state is restored on return.
    static void drawSheet(QPainter& painter, const Sheet& sheet, const PdfPage& page,
                          const QList<PdfObject>& foreignAnnotations);
    // The sheet of a page of the live drawing, with its markups in stacking order (and the
    // placeholders of those too large to draw) and its watermark when asked for; an index
    // without a page gives an empty sheet of that index.
    static Sheet sheet(const MarkupCollection& collection, int pageIndex, bool withMarkups = true,
                       bool withWatermark = true);
    // The other programs' annotations of a page of the live drawing that drawSheet draws: the
    // displayed foreign annotations, less the markups too large to draw (their sheet's
    // placeholders stand for them).
    static QList<PdfObject> foreignAnnotations(const MarkupCollection& collection, int pageIndex);

    // Flattens and writes to destination through MarkupStore's scratch file beside it,
    // flushed and renamed into place, so that a failure leaves the destination as it was.
    // Refuses the drawing's own file (replacesDrawing). Throws ExportError or
    // MarkupStore::SaveError.
    static void exportFlattened(const MarkupCollection& collection, const QList<int>& pageIndices,
                                const QString& destination);
    // Whether destination is the document's own file (links and other names of the same
    // file included).
    static bool replacesDrawing(const PdfDocument& document, const QString& destination);
};
