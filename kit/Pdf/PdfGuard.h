#pragma once

// Internal to the PDF layer: runs a block of MuPDF calls inside fz_try/fz_catch and turns
// a MuPDF error into a PdfError. The block must only call C functions and assign plain
// values: a C++ object with a destructor inside it would be skipped by MuPDF's longjmp.

#include "PdfContext.h"
#include "PdfError.h"
#include "PdfFaults.h"

#include <mupdf/fitz.h>

#include <QRectF>

#include <cstdio>

namespace pdfguard {

// The calling thread's MuPDF context.
inline fz_context* ctx()
{
    return PdfContext::current().raw();
}

inline fz_rect toFz(const QRectF& r)
{
    return fz_make_rect(float(r.left()), float(r.top()), float(r.right()), float(r.bottom()));
}

template <typename F>
void run(fz_context* ctx, PdfError::Kind kind, const QString& what, F&& block)
{
    if (PdfFaults::nextFails())
        throw PdfError(kind, what + QStringLiteral(" (injected failure)"));
    volatile bool failed = false;
    char message[512] = {0};
    fz_try(ctx) { block(); }
    fz_catch(ctx)
    {
        failed = true;
        std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
    }
    if (failed) {
        QString text = what;
        if (message[0])
            text += QStringLiteral(" (") + QString::fromUtf8(message) + QStringLiteral(")");
        throw PdfError(kind, text);
    }
}

// Same, but reports failure as a false return instead of throwing.
template <typename F>
bool attempt(fz_context* ctx, F&& block)
{
    volatile bool failed = false;
    fz_try(ctx) { block(); }
    fz_catch(ctx) { failed = true; }
    return !failed;
}

} // namespace pdfguard
