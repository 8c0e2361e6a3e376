// The first view of the densest shared sheet, fitted in a 1600 x 1000 pane: through the
// drawing view's tile path (display list on the main thread, tiles on worker threads,
// composed in the viewport) against MuPDF rendering the same area in one piece. Both start
// from a freshly opened document each time, so neither profits from the other's caches.
// Target: the tile path takes at most 1.2 times as long.
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const QString densest = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");
const QSize pane(1600, 1000);

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The view's first picture: configure, paint (which makes the display list and asks for
// the tiles), wait for every tile, and paint them on screen. Negative when no tile was
// asked for, that is when the view did not paint at all.
double tilePath(DrawingView& view, const PdfDocument& document)
{
    const auto start = std::chrono::steady_clock::now();
    view.configure(document);
    view.viewport()->repaint();
    if (view.pendingTileCount() == 0)
        return -1;
    while (view.pendingTileCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    view.viewport()->repaint();
    return seconds(std::chrono::steady_clock::now() - start);
}

// The same pixels rendered by MuPDF in one piece.
double onePiece(const PdfDocument& document, double scale, const QRect& clip)
{
    const auto start = std::chrono::steady_clock::now();
    const QImage image = document.page(0).render(scale, clip);
    benchmark::DoNotOptimize(image);
    return seconds(std::chrono::steady_clock::now() - start);
}

void BM_FirstViewTilesAgainstOnePiece(benchmark::State& state)
{
    DrawingView view;
    view.resize(pane);
    view.show();
    QCoreApplication::processEvents();

    double tilesTotal = 0;
    double onePieceTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double tiles = tilePath(view, PdfDocument::open(densest));
        if (tiles < 0) {
            state.SkipWithError("the view did not paint");
            return;
        }
        const QRectF page = view.pageRectInView(0);
        const QRect visible = page.toAlignedRect().intersected(view.viewport()->rect());
        const QRect clip = visible.translated(-page.topLeft().toPoint());
        const double piece = onePiece(PdfDocument::open(densest), view.scaleFactor(), clip);
        tilesTotal += tiles;
        onePieceTotal += piece;
        ratios.push_back(tiles / piece);
        state.SetIterationTime(tiles);
    }
    const double n = double(state.iterations());
    state.counters["tiles_ms"] = 1000 * tilesTotal / n;
    state.counters["one_piece_ms"] = 1000 * onePieceTotal / n;
    state.counters["ratio"] = tilesTotal / onePieceTotal;
    // The median of the runs' own ratios is steadier on a busy machine than the ratio of sums.
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["median_ratio"] = median;
    std::printf("first view of the densest sheet: tile path %.1f ms, one piece %.1f ms, ratio %.2f, median ratio %.2f "
                "(target <= 1.2)\n",
                1000 * tilesTotal / n, 1000 * onePieceTotal / n, tilesTotal / onePieceTotal, median);
}
BENCHMARK(BM_FirstViewTilesAgainstOnePiece)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
