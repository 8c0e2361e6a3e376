/*
 * Adds new content to a PdfDocument through MuPDF: a page from a content stream and resources, a
 * page showing one JPEG image, and a form XObject. Each builder copies the caller's bytes into a
 * MuPDF buffer, creates objects inside fz_try, drops its own references in fz_always, and turns a
 * MuPDF failure into a thrown PdfError once the try block is left. addJpegPage builds the image
 * stream and a resource dictionary naming it Im0, then hands both to addPage with a content stream
 * that stretches the image over the whole page.
 */
#include "PdfPageBuilder.h"

#include "PdfContext.h"
#include "PdfGuard.h"

#include <mupdf/pdf.h>

namespace {

using pdfguard::ctx;

using pdfguard::toFz;

} // namespace

PdfPage PdfPageBuilder::addPage(const PdfDocument& document, const QRectF& mediaBox, const QByteArray& content,
                                const PdfObject& resources)
{
    pdf_document* doc = document.raw();
    if (!doc)
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not add a page: there is no document."));
    const fz_rect box = toFz(mediaBox);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(content.constData());
    const std::size_t size = std::size_t(content.size());
    pdf_obj* res = resources.raw();
    fz_buffer* buffer = nullptr;
    pdf_obj* ownRes = nullptr;
    pdf_obj* page = nullptr;
    volatile bool failed = false;
    fz_var(buffer);
    fz_var(ownRes);
    fz_var(page);
    fz_try(ctx())
    {
        buffer = fz_new_buffer_from_copied_data(ctx(), bytes, size);
        // Without caller resources the page still gets a dictionary; ownRes keeps the one made
        // here so that fz_always drops it, while a caller's dictionary is never dropped.
        if (!res)
            res = ownRes = pdf_new_dict(ctx(), doc, 1);
        page = pdf_add_page(ctx(), doc, box, 0, res, buffer);
        pdf_insert_page(ctx(), doc, -1, page);
    }
    fz_always(ctx())
    {
        // The reference returned by pdf_add_page is this function's to drop on success and failure
        // alike.
        pdf_drop_obj(ctx(), page);
        pdf_drop_obj(ctx(), ownRes);
        fz_drop_buffer(ctx(), buffer);
    }
    fz_catch(ctx())
    {
        failed = true;
    }
    if (failed)
        throw PdfError(PdfError::Kind::Other,
                       QStringLiteral("Could not add a page to %1.").arg(document.displayName()));
    // pdf_insert_page was given -1, which places the page at the end, so the new page is the last
    // one.
    return document.page(document.pageCount() - 1);
}

PdfPage PdfPageBuilder::addJpegPage(const PdfDocument& document, const QSizeF& size, const QByteArray& jpeg,
                                    const QSize& pixels, int components)
{
    pdf_document* doc = document.raw();
    // Only gray (1) or RGB (3) components are accepted, matching the two colour spaces written
    // below; a size that is NaN fails the > 0 tests too.
    if (!doc || jpeg.isEmpty() || pixels.isEmpty() || (components != 1 && components != 3) || !(size.width() > 0) ||
        !(size.height() > 0))
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not add an image page: the image is not usable."));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const std::size_t byteCount = std::size_t(jpeg.size());
    const int width = pixels.width();
    const int height = pixels.height();
    pdf_obj* dict = nullptr;
    pdf_obj* image = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* buffer = nullptr;
    volatile bool failed = false;
    fz_var(dict);
    fz_var(image);
    fz_var(resources);
    fz_var(buffer);
    fz_try(ctx())
    {
        buffer = fz_new_buffer_from_copied_data(ctx(), bytes, byteCount);
        dict = pdf_new_dict(ctx(), doc, 8);
        pdf_dict_put(ctx(), dict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx(), dict, PDF_NAME(Subtype), PDF_NAME(Image));
        pdf_dict_put_int(ctx(), dict, PDF_NAME(Width), width);
        pdf_dict_put_int(ctx(), dict, PDF_NAME(Height), height);
        pdf_dict_put(ctx(), dict, PDF_NAME(ColorSpace), components == 1 ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
        pdf_dict_put_int(ctx(), dict, PDF_NAME(BitsPerComponent), 8);
        pdf_dict_put(ctx(), dict, PDF_NAME(Filter), PDF_NAME(DCTDecode));
        // Already compressed: stored as given.
        image = pdf_add_stream(ctx(), doc, buffer, dict, 1);
        resources = pdf_new_dict(ctx(), doc, 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx(), resources, PDF_NAME(XObject), 1);
        // The name Im0 must match the one the content stream below paints with Do.
        pdf_dict_puts(ctx(), xobjects, "Im0", image);
    }
    fz_always(ctx())
    {
        pdf_drop_obj(ctx(), dict);
        pdf_drop_obj(ctx(), image);
        fz_drop_buffer(ctx(), buffer);
    }
    fz_catch(ctx())
    {
        failed = true;
    }
    if (failed) {
        // resources is left out of fz_always because on success its reference passes to addPage
        // through PdfObject::adopt; only on failure is it dropped here.
        pdfguard::attempt(ctx(), [&] { pdf_drop_obj(ctx(), resources); });
        throw PdfError(PdfError::Kind::Other,
                       QStringLiteral("Could not add an image page to %1.").arg(document.displayName()));
    }
    // A unit-square image scaled to the page: for a size of 595.5 by 842 this reads "q 595.5000 0
    // 0 842.0000 0 0 cm /Im0 Do Q".
    const QByteArray content = "q " + QByteArray::number(size.width(), 'f', 4) + " 0 0 " +
                               QByteArray::number(size.height(), 'f', 4) + " 0 0 cm /Im0 Do Q\n";
    return addPage(document, QRectF(QPointF(0, 0), size), content, PdfObject::adopt(resources));
}

PdfObject PdfPageBuilder::addForm(const PdfDocument& document, const QByteArray& content, const QRectF& bbox,
                                  const QTransform& matrix, const PdfObject& resources)
{
    pdf_document* doc = document.raw();
    if (!doc)
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not add a form: there is no document."));
    const fz_rect box = toFz(bbox);
    // QTransform's m11, m12, m21, m22, dx, dy line up with MuPDF's a, b, c, d, e, f.
    const fz_matrix m = fz_make_matrix(float(matrix.m11()), float(matrix.m12()), float(matrix.m21()),
                                       float(matrix.m22()), float(matrix.dx()), float(matrix.dy()));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(content.constData());
    const std::size_t size = std::size_t(content.size());
    pdf_obj* res = resources.raw();
    fz_buffer* buffer = nullptr;
    pdf_obj* form = nullptr;
    volatile bool failed = false;
    fz_var(buffer);
    fz_try(ctx())
    {
        buffer = fz_new_buffer_from_copied_data(ctx(), bytes, size);
        // form is not dropped in fz_always: its reference is handed to PdfObject::adopt on return.
        form = pdf_new_xobject(ctx(), doc, box, m, res, buffer);
    }
    fz_always(ctx())
    {
        fz_drop_buffer(ctx(), buffer);
    }
    fz_catch(ctx())
    {
        failed = true;
    }
    if (failed)
        throw PdfError(PdfError::Kind::Other,
                       QStringLiteral("Could not add a form to %1.").arg(document.displayName()));
    return PdfObject::adopt(form);
}
