#include "PdfPageBuilder.h"

#include "PdfContext.h"
#include "PdfGuard.h"

#include <mupdf/pdf.h>

namespace {

fz_context* ctx() { return PdfContext::main().raw(); }

fz_rect toFz(const QRectF& r)
{
    return fz_make_rect(float(r.left()), float(r.top()), float(r.right()), float(r.bottom()));
}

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
        if (!res)
            res = ownRes = pdf_new_dict(ctx(), doc, 1);
        page = pdf_add_page(ctx(), doc, box, 0, res, buffer);
        pdf_insert_page(ctx(), doc, -1, page);
    }
    fz_always(ctx())
    {
        pdf_drop_obj(ctx(), page);
        pdf_drop_obj(ctx(), ownRes);
        fz_drop_buffer(ctx(), buffer);
    }
    fz_catch(ctx()) { failed = true; }
    if (failed)
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not add a page to %1.").arg(document.displayName()));
    return document.page(document.pageCount() - 1);
}

PdfObject PdfPageBuilder::addForm(const PdfDocument& document, const QByteArray& content, const QRectF& bbox,
                                  const QTransform& matrix, const PdfObject& resources)
{
    pdf_document* doc = document.raw();
    if (!doc)
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not add a form: there is no document."));
    const fz_rect box = toFz(bbox);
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
        form = pdf_new_xobject(ctx(), doc, box, m, res, buffer);
    }
    fz_always(ctx()) { fz_drop_buffer(ctx(), buffer); }
    fz_catch(ctx()) { failed = true; }
    if (failed)
        throw PdfError(PdfError::Kind::Other, QStringLiteral("Could not add a form to %1.").arg(document.displayName()));
    return PdfObject::adopt(form);
}
