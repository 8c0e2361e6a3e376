#pragma once

// Internal to the PDF layer: a page set up only for running its contents.
//
// pdf_load_page also loads every annotation of the page and makes an appearance for each
// one that has none; on a sheet with a thousand markups that costs more than the sheet
// itself, and the sheet's own pictures never show annotations. A contents page carries
// what running the contents needs of the page: its dictionary, and whether the contents
// call for a transparency group around the page: a blend mode or a transparency group in
// the page or in any resource its contents can reach, found by the rules MuPDF's own page
// follows for its contents.
//
// The page is an ordinary MuPDF page for pdf_run_page_contents and pdf_page_transform;
// it has no annotations, links or widgets. Drop it with fz_drop_page.

#include <mupdf/pdf.h>

// The contents page of page index of doc. Throws (MuPDF) when the page cannot be found.
pdf_page* pdfLoadContentsPage(fz_context* ctx, pdf_document* doc, int index);
