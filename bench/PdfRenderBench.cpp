// Rendering a page through the PDF layer against MuPDF called directly, on the densest
// shared drawing at 150 dpi.

#include "BenchRatio.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace {

const char* kDense = AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf";
constexpr double kScale = 150.0 / 72.0;

void LayerRender(benchmark::State& state)
{
    PdfDocument doc = PdfDocument::open(QString::fromUtf8(kDense));
    PdfPage page = doc.page(0);
    for (auto _ : state) {
        QImage image = page.render(kScale);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void MupdfRender(benchmark::State& state)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    pdf_document* doc = pdf_open_document(ctx, kDense);
    for (auto _ : state) {
        // The same work as the layer: load the page, draw its content without annotations.
        pdf_page* page = pdf_load_page(ctx, doc, 0);
        fz_pixmap* pix = pdf_new_pixmap_from_page_contents_with_usage(ctx, page, fz_scale(kScale, kScale),
                                                                      fz_device_bgr(ctx), 1, "View");
        benchmark::DoNotOptimize(pix->samples);
        fz_drop_pixmap(ctx, pix);
        fz_drop_page(ctx, &page->super);
    }
    pdf_drop_document(ctx, doc);
    fz_drop_context(ctx);
}

} // namespace

BENCHMARK(LayerRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(MupdfRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return runWithRatios(argc, argv, {{"LayerRender", "MupdfRender"}});
}
