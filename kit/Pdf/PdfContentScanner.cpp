#include "PdfContentScanner.h"

#include "PdfContext.h"
#include "PdfGuard.h"
#include "PdfPage.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <vector>

namespace {

// An affine transform in doubles (MuPDF's fz_matrix is float), in PDF's row-vector form.
struct Affine
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    QPointF map(double x, double y) const { return QPointF(x * a + y * c + e, x * b + y * d + f); }
};

// first applied, then then: the PDF concatenation "first × then".
Affine concat(const Affine& first, const Affine& then)
{
    return Affine{first.a * then.a + first.b * then.c,          first.a * then.b + first.b * then.d,
                  first.c * then.a + first.d * then.c,          first.c * then.b + first.d * then.d,
                  first.e * then.a + first.f * then.c + then.e, first.e * then.b + first.f * then.d + then.f};
}

// Everything one scan keeps; lives on the stack of the scan's entry point.
struct ScanState
{
    pdf_document* doc = nullptr;
    PdfContentScanner::Handler* handler = nullptr;
    fz_cookie cookie = {};
    Affine ctm;
    std::vector<Affine> saved;       // transforms saved by q
    std::size_t savedFloor = 0;      // the current form's Q never restore below this entry
    std::vector<pdf_obj*> openForms; // the forms being scanned, outermost first
    int formsEntered = 0;
    bool failed = false;
};

struct Processor
{
    pdf_processor super;
    ScanState* state;
};

ScanState& stateOf(pdf_processor* proc)
{
    return *reinterpret_cast<Processor*>(proc)->state;
}

// Runs a piece of the handler's work from inside MuPDF's C code: no C++ exception may
// cross it, so a failure ends the scan instead.
template <typename F> void guarded(ScanState& s, F&& work)
{
    if (s.cookie.abort)
        return;
    try {
        work();
    } catch (...) {
        s.failed = true;
        s.cookie.abort = 1;
        return;
    }
    if (s.handler->stopRequested())
        s.cookie.abort = 1;
}

void opMoveTo(fz_context*, pdf_processor* proc, float x, float y)
{
    ScanState& s = stateOf(proc);
    guarded(s, [&] { s.handler->moveTo(s.ctm.map(x, y)); });
}

void opLineTo(fz_context*, pdf_processor* proc, float x, float y)
{
    ScanState& s = stateOf(proc);
    guarded(s, [&] { s.handler->lineTo(s.ctm.map(x, y)); });
}

void opCurveTo(fz_context*, pdf_processor* proc, float, float, float, float, float x3, float y3)
{
    ScanState& s = stateOf(proc);
    guarded(s, [&] { s.handler->curveTo(s.ctm.map(x3, y3)); });
}

// v and y have the same shape: one control point and the end point.
void opCurveToShort(fz_context*, pdf_processor* proc, float, float, float x3, float y3)
{
    ScanState& s = stateOf(proc);
    guarded(s, [&] { s.handler->curveTo(s.ctm.map(x3, y3)); });
}

void opClosePath(fz_context*, pdf_processor* proc)
{
    ScanState& s = stateOf(proc);
    guarded(s, [&] { s.handler->closePath(); });
}

void opRectangle(fz_context*, pdf_processor* proc, float x, float y, float w, float h)
{
    ScanState& s = stateOf(proc);
    const double x1 = double(x) + double(w);
    const double y1 = double(y) + double(h);
    const QPointF corners[4] = {s.ctm.map(x, y), s.ctm.map(x1, y), s.ctm.map(x1, y1), s.ctm.map(x, y1)};
    guarded(s, [&] { s.handler->rectangle(corners); });
}

void opConcat(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f)
{
    ScanState& s = stateOf(proc);
    s.ctm = concat(Affine{a, b, c, d, e, f}, s.ctm);
}

void opSave(fz_context*, pdf_processor* proc)
{
    ScanState& s = stateOf(proc);
    guarded(s, [&] { s.saved.push_back(s.ctm); });
}

void opRestore(fz_context*, pdf_processor* proc)
{
    ScanState& s = stateOf(proc);
    if (s.saved.size() > s.savedFloor) {
        s.ctm = s.saved.back();
        s.saved.pop_back();
    }
}

void opDoForm(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj* parentResources)
{
    ScanState& s = stateOf(proc);
    if (s.cookie.abort || int(s.openForms.size()) >= PdfContentScanner::maxFormDepth ||
        s.formsEntered >= PdfContentScanner::maxFormsEntered)
        return;

    pdf_obj* self = nullptr;
    pdf_obj* resources = nullptr;
    float m[6] = {1, 0, 0, 1, 0, 0};
    const bool readable = pdfguard::attempt(ctx, [&] {
        self = pdf_resolve_indirect(ctx, form);
        if (!pdf_is_stream(ctx, form))
            fz_throw(ctx, FZ_ERROR_GENERIC, "form is not a stream");
        // A form without resources of its own uses those of the content that draws it,
        // as MuPDF does when it renders the form.
        resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
        if (!pdf_is_dict(ctx, resources))
            resources = parentResources;
        // The form matrix counts only when it is six numbers; anything else is the identity.
        pdf_obj* matrix = pdf_dict_get(ctx, form, PDF_NAME(Matrix));
        if (pdf_is_array(ctx, matrix) && pdf_array_len(ctx, matrix) == 6) {
            float read[6];
            bool numbers = true;
            for (int i = 0; i < 6 && numbers; ++i) {
                pdf_obj* entry = pdf_array_get(ctx, matrix, i);
                numbers = pdf_is_number(ctx, entry);
                read[i] = numbers ? pdf_to_real(ctx, entry) : 0;
            }
            if (numbers)
                std::copy(read, read + 6, m);
        }
    });
    // A form that is already being scanned draws itself: following it again would repeat
    // its linework at every level (or forever without the depth limit).
    if (!readable || !self || std::find(s.openForms.begin(), s.openForms.end(), self) != s.openForms.end())
        return;

    bool began = false;
    guarded(s, [&] {
        s.handler->beginForm();
        began = true;
    });
    if (!began)
        return;

    s.openForms.push_back(self); // reserved to the depth limit: cannot throw
    ++s.formsEntered;
    const Affine outerCtm = s.ctm;
    const std::size_t outerSaved = s.saved.size();
    const std::size_t outerFloor = s.savedFloor;
    s.ctm = concat(Affine{m[0], m[1], m[2], m[3], m[4], m[5]}, outerCtm);
    s.savedFloor = outerSaved;

    pdf_document* doc = s.doc;
    fz_cookie* cookie = &s.cookie;
    // A form that cannot be read is skipped like any other malformed resource.
    pdfguard::attempt(ctx, [&] { pdf_process_contents(ctx, proc, doc, resources, form, cookie); });

    // Unbalanced q inside the form are dropped with it.
    s.saved.resize(std::min(s.saved.size(), outerSaved));
    s.savedFloor = outerFloor;
    s.ctm = outerCtm;
    s.openForms.pop_back();
    try {
        s.handler->endForm();
    } catch (...) {
        s.failed = true;
        s.cookie.abort = 1;
    }
}

pdf_obj* inheritedResources(fz_context* ctx, pdf_obj* page)
{
    // Walk /Parent by hand with a depth limit: a looping page tree must not hang us.
    pdf_obj* node = page;
    for (int depth = 0; node && depth < 64; ++depth) {
        pdf_obj* found = pdf_dict_get(ctx, node, PDF_NAME(Resources));
        if (found)
            return found;
        node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
    }
    return nullptr;
}

bool run(fz_context* ctx, pdf_document* doc, pdf_obj* page, PdfContentScanner::Handler& handler)
{
    ScanState s;
    s.doc = doc;
    s.handler = &handler;
    s.openForms.reserve(PdfContentScanner::maxFormDepth + 1);

    Processor* proc = nullptr;
    ScanState* state = &s;
    const bool read = pdfguard::attempt(ctx, [&] {
        proc = static_cast<Processor*>(pdf_new_processor(ctx, sizeof(Processor)));
        proc->state = state;
        proc->super.op_m = opMoveTo;
        proc->super.op_l = opLineTo;
        proc->super.op_c = opCurveTo;
        proc->super.op_v = opCurveToShort;
        proc->super.op_y = opCurveToShort;
        proc->super.op_h = opClosePath;
        proc->super.op_re = opRectangle;
        proc->super.op_cm = opConcat;
        proc->super.op_q = opSave;
        proc->super.op_Q = opRestore;
        proc->super.op_Do_form = opDoForm;
        pdf_obj* resources = inheritedResources(ctx, page);
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        pdf_process_contents(ctx, &proc->super, doc, resources, contents, &state->cookie);
        pdf_close_processor(ctx, &proc->super);
    });
    if (proc)
        pdfguard::attempt(ctx, [&] { pdf_drop_processor(ctx, &proc->super); });
    return (read || handler.stopRequested()) && !s.failed;
}

} // namespace

bool PdfContentScanner::scan(const PdfPage& page, Handler& handler)
{
    if (page.isNull())
        return false;
    return run(PdfContext::current().raw(), page.document().raw(), page.object().raw(), handler);
}

bool PdfContentScanner::scan(const PdfContext& context, const QByteArray& pdf, int pageIndex, Handler& handler)
{
    if (pdf.isEmpty() || pageIndex < 0)
        return false;
    fz_context* ctx = context.raw();
    const unsigned char* data = reinterpret_cast<const unsigned char*>(pdf.constData());
    const std::size_t size = std::size_t(pdf.size());
    pdf_document* doc = nullptr;
    fz_stream* stream = nullptr;
    pdf_obj* page = nullptr;
    const bool opened = pdfguard::attempt(ctx, [&] {
        stream = fz_open_memory(ctx, data, size);
        fz_try(ctx)
        {
            doc = pdf_open_document_with_stream(ctx, stream);
        }
        fz_always(ctx)
        {
            fz_drop_stream(ctx, stream);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
        if (pdf_needs_password(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document needs a password");
        if (pageIndex >= pdf_count_pages(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no such page");
        page = pdf_lookup_page_obj(ctx, doc, pageIndex);
    });
    const bool scanned = opened && page && run(ctx, doc, page, handler);
    if (doc)
        pdfguard::attempt(ctx, [&] { pdf_drop_document(ctx, doc); });
    return scanned;
}
