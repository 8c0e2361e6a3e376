/*
 * Builds a bare pdf_page for one page, keeping only the page dictionary, and sets its transparency
 * flag by walking every resource its contents can reach. The walk starts at the page's inherited
 * /Resources and follows ExtGState blend modes, patterns (their resources and ExtGState) and
 * XObjects (their group and resources). One mark-bits set, made for the load and freed after it,
 * lets each indirect object be read once. The walk stops as soon as the flag is set or nesting
 * goes past deepestNesting. The page's drop hook releases only the kept dictionary.
 */
#include "PdfContentsPage.h"

namespace {

// Forms inside forms inside patterns: far deeper than any real drawing nests them; the
// bound keeps a hostile file from running the stack out.
constexpr int deepestNesting = 32;

// Declared ahead because readXObject and readPattern recurse back into it.
void readResources(fz_context* ctx, pdf_mark_bits* seen, pdf_obj* resources, int* transparency, int depth);

// Shared resources are read once: every indirect object is visited at most once per page,
// which also ends any cycle. Direct objects cannot be shared or cyclic.
int firstVisit(fz_context* ctx, pdf_mark_bits* seen, pdf_obj* obj)
{
    if (!pdf_is_indirect(ctx, obj))
        return 1;
    // The set call reports whether the object was already marked, so the negation is true only on
    // the first visit. It marks the object either way.
    return !pdf_mark_bits_set(ctx, seen, obj);
}

void readGraphicsState(fz_context* ctx, pdf_obj* state, int* transparency)
{
    pdf_obj* blend = pdf_dict_get(ctx, state, PDF_NAME(BM));
    // A missing /BM or /Normal leaves the flag alone. Any other value sets it, including an array
    // of modes that lists Normal, since an array is not the name.
    if (blend && !pdf_name_eq(ctx, blend, PDF_NAME(Normal)))
        *transparency = 1;
}

void readXObject(fz_context* ctx, pdf_mark_bits* seen, pdf_obj* xobject, int* transparency, int depth)
{
    if (pdf_name_eq(ctx, pdf_dict_getp(ctx, xobject, "Group/S"), PDF_NAME(Transparency)))
        *transparency = 1;
    readResources(ctx, seen, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), transparency, depth + 1);
}

void readPattern(fz_context* ctx, pdf_mark_bits* seen, pdf_obj* pattern, int* transparency, int depth)
{
    readResources(ctx, seen, pdf_dict_get(ctx, pattern, PDF_NAME(Resources)), transparency, depth + 1);
    pdf_obj* state = pdf_dict_get(ctx, pattern, PDF_NAME(ExtGState));
    if (state && firstVisit(ctx, seen, state))
        readGraphicsState(ctx, state, transparency);
}

void readResources(fz_context* ctx, pdf_mark_bits* seen, pdf_obj* resources, int* transparency, int depth)
{
    // Once one resource calls for the group, the rest cannot change the answer.
    if (*transparency || !pdf_is_dict(ctx, resources) || depth > deepestNesting || !firstVisit(ctx, seen, resources))
        return;
    pdf_obj* states = pdf_dict_get(ctx, resources, PDF_NAME(ExtGState));
    for (int i = 0, n = pdf_dict_len(ctx, states); i < n && !*transparency; ++i) {
        pdf_obj* state = pdf_dict_get_val(ctx, states, i);
        if (firstVisit(ctx, seen, state))
            readGraphicsState(ctx, state, transparency);
    }
    pdf_obj* patterns = pdf_dict_get(ctx, resources, PDF_NAME(Pattern));
    for (int i = 0, n = pdf_dict_len(ctx, patterns); i < n && !*transparency; ++i) {
        pdf_obj* pattern = pdf_dict_get_val(ctx, patterns, i);
        if (firstVisit(ctx, seen, pattern))
            readPattern(ctx, seen, pattern, transparency, depth);
    }
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    for (int i = 0, n = pdf_dict_len(ctx, xobjects); i < n && !*transparency; ++i) {
        pdf_obj* xobject = pdf_dict_get_val(ctx, xobjects, i);
        if (firstVisit(ctx, seen, xobject))
            readXObject(ctx, seen, xobject, transparency, depth);
    }
}

void dropContentsPage(fz_context* ctx, fz_page* page)
{
    pdf_drop_obj(ctx, reinterpret_cast<pdf_page*>(page)->obj);
}

} // namespace

pdf_page* pdfLoadContentsPage(fz_context* ctx, pdf_document* doc, int index)
{
    pdf_obj* object = pdf_lookup_page_obj(ctx, doc, index);
    pdf_page* page = fz_new_derived_page(ctx, pdf_page, &doc->super);
    page->doc = doc;
    page->obj = pdf_keep_obj(ctx, object);
    page->super.number = index;
    page->super.drop_page = dropContentsPage;

    int transparency = 0;
    pdf_mark_bits* seen = nullptr;
    // seen is assigned inside fz_try, so fz_var keeps its value valid for fz_always after a throw.
    fz_var(seen);
    fz_try(ctx)
    {
        seen = pdf_new_mark_bits(ctx, doc);
        // readResources still runs, but it returns at once because the flag is already set.
        if (pdf_name_eq(ctx, pdf_dict_getp(ctx, object, "Group/S"), PDF_NAME(Transparency)))
            transparency = 1; // the resources need no reading then
        readResources(ctx, seen, pdf_dict_get_inheritable(ctx, object, PDF_NAME(Resources)), &transparency, 0);
    }
    fz_always(ctx)
    {
        pdf_drop_mark_bits(ctx, seen);
    }
    fz_catch(ctx)
    {
        // Dropping the page runs dropContentsPage, which balances the pdf_keep_obj above before
        // the error goes on.
        fz_drop_page(ctx, &page->super);
        fz_rethrow(ctx);
    }
    page->transparency = transparency;
    return page;
}
