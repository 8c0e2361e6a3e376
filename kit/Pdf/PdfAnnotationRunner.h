#pragma once

// Internal to the PDF layer: draws annotations from their own appearance streams.
//
// Drawing an annotation through MuPDF needs its page loaded with every annotation, which
// also makes an appearance for each one that has none: on a sheet with thousands of
// markups not yet saved, that costs more on every repaint than the few annotations of
// other programs being drawn. An annotation that carries its own appearance (a stream, or
// the state of one that /AS names) is drawn here from it, on a contents page, the way
// MuPDF's page draws it: its flags and optional content decide whether it shows, and its
// appearance is fitted to its rectangle; links and pop-ups, which MuPDF's page never
// draws, draw nothing. Form fields and annotations that stay upright as the page turns
// are left to MuPDF's own page.

#include <mupdf/pdf.h>

#include <cstddef>

// Whether every one of the annotations can be drawn from its own appearance.
bool pdfAnnotationsRunAlone(fz_context* ctx, pdf_obj* const* annotations, std::size_t count);

// Runs those of the wanted annotations that are on page into dev, in the order of the
// page's /Annots (later ones on top). page may be a contents page; ctm follows the page's
// own transform, as for pdf_run_annot. Throws (MuPDF) on failure.
void pdfRunAnnotationsAlone(fz_context* ctx, pdf_page* page, pdf_obj* const* wanted, std::size_t count, fz_device* dev,
                            fz_matrix ctm);
