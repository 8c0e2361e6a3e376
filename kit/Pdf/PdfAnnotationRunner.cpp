/*
 * Decides whether a set of annotations can all be drawn from their own normal appearance, and
 * draws them that way without loading MuPDF's full page. pdfAnnotationsRunAlone tests each one
 * through runsAlone. pdfRunAnnotationsAlone walks the page's /Annots in order, matches each entry
 * against the wanted list by resolved object, and passes each match to runOne. runOne filters by
 * flags and optional content, fits the appearance to /Rect, and plays it as a form through a run
 * processor. The page's default colour spaces are set on the device for the run and dropped
 * afterwards.
 */
#include "PdfAnnotationRunner.h"

namespace {

// The annotation's normal appearance: a stream, or the state of a dictionary of streams
// that /AS names. Null when there is none.
pdf_obj* normalAppearance(fz_context* ctx, pdf_obj* annotation)
{
    pdf_obj* normal = pdf_dict_get(ctx, pdf_dict_get(ctx, annotation, PDF_NAME(AP)), PDF_NAME(N));
    // When /N is not itself a stream, it is read as a dictionary of states keyed by the name in
    // /AS. Anything else yields no stream, and the function returns null.
    if (!pdf_is_stream(ctx, normal))
        normal = pdf_dict_get(ctx, normal, pdf_dict_get(ctx, annotation, PDF_NAME(AS)));
    return pdf_is_stream(ctx, normal) ? normal : nullptr;
}

// Links and pop-ups: MuPDF's page never draws them.
bool neverDrawn(fz_context* ctx, pdf_obj* annotation)
{
    pdf_obj* subtype = pdf_dict_get(ctx, annotation, PDF_NAME(Subtype));
    return pdf_name_eq(ctx, subtype, PDF_NAME(Link)) || pdf_name_eq(ctx, subtype, PDF_NAME(Popup));
}

// Links and pop-ups are tested first, so they pass even without an appearance, because runOne
// draws nothing for them. Widgets and NoRotate annotations fail. Every other annotation passes
// only when it has a normal appearance stream.
bool runsAlone(fz_context* ctx, pdf_obj* annotation)
{
    if (neverDrawn(ctx, annotation))
        return true;
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, annotation, PDF_NAME(Subtype)), PDF_NAME(Widget)))
        return false;
    if (pdf_dict_get_int(ctx, annotation, PDF_NAME(F)) & PDF_ANNOT_IS_NO_ROTATE)
        return false;
    return normalAppearance(ctx, annotation) != nullptr;
}

// The appearance's box, turned by its matrix, fitted onto the annotation's rectangle.
fz_matrix fittedToRectangle(fz_context* ctx, pdf_obj* annotation, pdf_obj* appearance)
{
    const fz_rect rect = pdf_dict_get_rect(ctx, annotation, PDF_NAME(Rect));
    const fz_rect box = fz_transform_rect(pdf_xobject_bbox(ctx, appearance), pdf_xobject_matrix(ctx, appearance));
    // A degenerate box gives a scale of 0. Example: box x from 0 to 10 and Rect x from 100 to 120
    // give sx = 2 and a translation of 100 - 0*2 = 100, so box.x0 lands on rect.x0 and box.x1
    // lands on 120.
    const float sx = box.x1 == box.x0 ? 0 : (rect.x1 - rect.x0) / (box.x1 - box.x0);
    const float sy = box.y1 == box.y0 ? 0 : (rect.y1 - rect.y0) / (box.y1 - box.y0);
    return fz_pre_scale(fz_translate(rect.x0 - box.x0 * sx, rect.y0 - box.y0 * sy), sx, sy);
}

void runOne(fz_context* ctx, pdf_page* page, pdf_obj* annotation, fz_device* dev, fz_matrix ctm,
            fz_default_colorspaces* colorspaces)
{
    const int flags = pdf_dict_get_int(ctx, annotation, PDF_NAME(F));
    if (neverDrawn(ctx, annotation) || (flags & (PDF_ANNOT_IS_INVISIBLE | PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW)))
        return;
    if (pdf_is_ocg_hidden(ctx, page->doc, nullptr, "View", pdf_dict_get(ctx, annotation, PDF_NAME(OC))))
        return;
    pdf_obj* appearance = normalAppearance(ctx, annotation);
    if (!appearance)
        return;
    const fz_matrix fit = fittedToRectangle(ctx, annotation, appearance);
    // The processor is made outside fz_try, and fz_always drops it whether drawing succeeds or
    // throws. Closing it inside the try means a failure while closing is still rethrown.
    pdf_processor* processor = pdf_new_run_processor(ctx, dev, ctm, "View", nullptr, colorspaces, nullptr);
    fz_try(ctx)
    {
        // As a content stream would: save, place, draw the appearance as a form, restore.
        processor->op_q(ctx, processor);
        processor->op_cm(ctx, processor, fit.a, fit.b, fit.c, fit.d, fit.e, fit.f);
        processor->op_Do_form(ctx, processor, nullptr, appearance, pdf_page_resources(ctx, page));
        processor->op_Q(ctx, processor);
        pdf_close_processor(ctx, processor);
    }
    fz_always(ctx)
    {
        pdf_drop_processor(ctx, processor);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

// Each entry is resolved because /Annots arrays usually hold references. An empty list gives
// false.
bool pdfAnnotationsRunAlone(fz_context* ctx, pdf_obj* const* annotations, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!runsAlone(ctx, pdf_resolve_indirect(ctx, annotations[i])))
            return false;
    }
    return count > 0;
}

void pdfRunAnnotationsAlone(fz_context* ctx, pdf_page* page, pdf_obj* const* wanted, std::size_t count, fz_device* dev,
                            fz_matrix ctm)
{
    fz_rect media;
    fz_matrix pageToDisplay;
    pdf_page_transform(ctx, page, &media, &pageToDisplay);
    // The page's own transform is applied first and ctm after it, which matches what the header
    // expects of ctm.
    const fz_matrix toDevice = fz_concat(pageToDisplay, ctm);
    fz_default_colorspaces* colorspaces = pdf_load_default_colorspaces(ctx, page->doc, page);
    fz_try(ctx)
    {
        if (colorspaces)
            fz_set_default_colorspaces(ctx, dev, colorspaces);
        pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
        // The page's order decides stacking. A wanted annotation that is not in /Annots is never
        // drawn. A duplicate in wanted draws only once, because the inner loop breaks at the first
        // match. The matching costs one pass over wanted for each /Annots entry.
        for (int i = 0, n = pdf_array_len(ctx, annots); i < n; ++i) {
            pdf_obj* annotation = pdf_resolve_indirect(ctx, pdf_array_get(ctx, annots, i));
            for (std::size_t k = 0; k < count; ++k) {
                if (pdf_resolve_indirect(ctx, wanted[k]) == annotation) {
                    runOne(ctx, page, annotation, dev, toDevice, colorspaces);
                    break;
                }
            }
        }
    }
    fz_always(ctx)
    {
        fz_drop_default_colorspaces(ctx, colorspaces);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}
