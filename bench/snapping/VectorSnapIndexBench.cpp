// Building the snap index of the densest shared drawing against a bare MuPDF content pass
// whose callbacks do nothing (target: at most 2 times), and nearest-point queries
// (target: under a microsecond each).

#include "BenchRatio.h"

#include "Pdf/PdfContext.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Snapping/VectorSnapIndex.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <random>

namespace {

const char* kDense = AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf";

// The document is opened once and held in a static for the whole process, so no benchmark times
// the open.
PdfPage densePage()
{
    static PdfDocument doc = PdfDocument::open(QString::fromUtf8(kDense));
    return doc.page(0);
}

// Do-nothing callbacks whose signatures match the processor slots set below.
void nothing(fz_context*, pdf_processor*) {}
void nothingXY(fz_context*, pdf_processor*, float, float) {}
void nothing4(fz_context*, pdf_processor*, float, float, float, float) {}
void nothing6(fz_context*, pdf_processor*, float, float, float, float, float, float) {}
void nothingForm(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*) {}

// The same operators the index listens to, with callbacks that do nothing.
void BareContentPass(benchmark::State& state)
{
    const PdfPage page = densePage();
    // Uses the same context as the PDF layer, so both sides parse within one MuPDF context.
    fz_context* ctx = PdfContext::main().raw();
    pdf_document* doc = page.document().raw();
    pdf_obj* pageObj = page.object().raw();
    for (auto _ : state) {
        // The processor is made and dropped inside the loop, so its setup is counted in the bare
        // pass too.
        pdf_processor* proc = static_cast<pdf_processor*>(pdf_new_processor(ctx, sizeof(pdf_processor)));
        proc->op_m = nothingXY;
        proc->op_l = nothingXY;
        proc->op_c = nothing6;
        proc->op_v = nothing4;
        proc->op_y = nothing4;
        proc->op_h = nothing;
        proc->op_re = nothing4;
        proc->op_cm = nothing6;
        proc->op_q = nothing;
        proc->op_Q = nothing;
        proc->op_Do_form = nothingForm;
        // Resources are looked up with inheritance, since a page may take them from its parents in
        // the page tree.
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        pdf_process_contents(ctx, proc, doc, resources, pdf_dict_get(ctx, pageObj, PDF_NAME(Contents)), nullptr);
        // Closed before it is dropped.
        pdf_close_processor(ctx, proc);
        pdf_drop_processor(ctx, proc);
    }
}

void BuildSnapIndex(benchmark::State& state)
{
    const PdfPage page = densePage();
    int count = 0;
    for (auto _ : state) {
        // A new index is built in each iteration; the count of the last build becomes the points
        // counter.
        const VectorSnapIndex index(page);
        count = index.count();
        benchmark::DoNotOptimize(count);
    }
    state.counters["points"] = count;
}

void NearestPoint(benchmark::State& state)
{
    const VectorSnapIndex index(densePage());
    // Half the queries near indexed points (a snap), half anywhere on the sheet.
    std::mt19937 random(7);
    // Jitter of ±6 stays within the 10-point snap radius used below; the other queries fall
    // anywhere in 0–1191 by 0–1684.
    std::uniform_real_distribution<double> jitter(-6, 6), x(0, 1191), y(0, 1684);
    std::uniform_int_distribution<int> which(0, std::max(0, index.count() - 1));
    std::vector<QPointF> queries;
    // 4096 queries are made in advance, so random number generation is kept out of the timed loop.
    for (int i = 0; i < 4096; ++i) {
        if (i % 2 == 0 && index.count() > 0) {
            const QPointF p = index.points()[which(random)];
            queries.push_back(QPointF(p.x() + jitter(random), p.y() + jitter(random)));
        } else {
            queries.push_back(QPointF(x(random), y(random)));
        }
    }
    std::size_t i = 0;
    int hits = 0;
    // i & 4095 wraps around the 4096 queries, since 4096 is a power of two.
    for (auto _ : state) {
        // 10 view points at 100%, the default snap radius.
        const auto found = index.nearestPoint(queries[i++ & 4095], 10.0);
        hits += found.has_value();
        benchmark::DoNotOptimize(found);
    }
    // The fraction of queries that found a point: for example, 2048 hits over 4096 iterations
    // gives 0.5.
    state.counters["hit rate"] = double(hits) / double(state.iterations());
}

} // namespace

BENCHMARK(BareContentPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BuildSnapIndex)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Queries are reported in nanoseconds, since their target is under a microsecond.
BENCHMARK(NearestPoint)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    // Only the index build is paired with a baseline; the query benchmark has none.
    return runWithRatios(argc, argv, {{"BuildSnapIndex", "BareContentPass"}});
}
