// Snip captures from real sheets: a 600 × 400 point region of the densest shared sheet as a
// vector payload (target under 300 ms), the same through the default path (which may fall
// back to a raster), and the raster fallback of a whole A1 sheet (target under 3 s).
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfError.h"
#include "SnipEngine/SnipEngine.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString denseSheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");
const QString a1Sheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-elevations_A201_A1.pdf");

void capture(benchmark::State& state, const QString& file, bool wholeSheet, qsizetype ceiling)
{
    PdfDocument document;
    try {
        document = PdfDocument::open(file);
    } catch (const PdfError& error) {
        state.SkipWithError(qPrintable(error.message()));
        return;
    }
    const PdfPage page = document.page(0);
    const QRectF crop = page.cropBox();
    const PageRect region =
        wholeSheet ? PageRect::fromQRectF(crop) : PageRect{crop.center().x() - 300, crop.center().y() - 200, 600, 400};
    SnipEngine::Limits limits;
    limits.vectorCeiling = ceiling;
    SnipEngine::setLimits(limits);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> payload = SnipEngine::extract(page, region);
        if (!payload) {
            state.SkipWithError("no payload");
            break;
        }
        bytes = payload->size();
    }
    state.counters["payload bytes"] = double(bytes);
    SnipEngine::setLimits({});
}

void BM_VectorCapture600x400(benchmark::State& state)
{
    capture(state, denseSheet, false, qsizetype(1) << 40);
}

void BM_DefaultCapture600x400(benchmark::State& state)
{
    capture(state, denseSheet, false, SnipEngine::vectorPayloadCeiling);
}

void BM_RasterFallbackA1(benchmark::State& state)
{
    capture(state, a1Sheet, true, 0);
}

BENCHMARK(BM_VectorCapture600x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultCapture600x400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterFallbackA1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
