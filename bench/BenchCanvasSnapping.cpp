// Pointer moves across the densest shared sheet, fitted in a 1600 x 1000 pane, each one
// snapped by the canvas to the sheet's linework and to 300 markups on it: the time per
// snapped pointer event, from the overlay point to the point the tool receives. The
// sheet's linework index is built before the moves (its build time is printed apart).
// Target: under 1 ms per event, so that snapping never lags the pointer.
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Snapping/VectorSnapIndex.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString densest = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");

// A drawing tool's view of the events: it wants linework snapping and keeps the point.
class SnappedTool : public ToolController
{
public:
    using ToolController::ToolController;
    PagePoint last;
    int events = 0;
    int snapped = 0;
    void mouseDown(const PagePoint& p, const PointerEvent&) override { last = p; }
    void mouseMoved(const PagePoint& p, const PointerEvent&) override
    {
        last = p;
        ++events;
        if (canvas()->currentSnapTarget())
            ++snapped;
    }
    bool wantsLineworkSnapping() const override { return true; }
};

void BM_SnappedPointerMoves(benchmark::State& state)
{
    BenchPane pane(densest);
    pane.view.fitPage();
    auto owned = std::make_unique<SnappedTool>(pane.canvas.get());
    SnappedTool* tool = owned.get();
    pane.canvas->replaceTool(ToolKind::select, std::move(owned));

    const QRectF box = pane.collection->document().page(0).mediaBox();
    for (int i = 0; i < 300; ++i) {
        Markup markup;
        markup.kind = i % 3 == 0 ? MarkupKind::rectangle : (i % 3 == 1 ? MarkupKind::line : MarkupKind::ellipse);
        const double x = box.left() + box.width() * ((i * 37) % 100) / 100.0;
        const double y = box.top() + box.height() * ((i * 61) % 100) / 100.0;
        markup.points = {{x, y}, {x + 40, y + 25}};
        pane.collection->add(markup, QStringLiteral("Add"));
    }

    const auto buildStart = std::chrono::steady_clock::now();
    const std::shared_ptr<const VectorSnapIndex> index = pane.canvas->snapIndex(0);
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();

    // A sweep across the sheet on screen, 4000 pointer positions along a zig-zag.
    const QRectF page = pane.pageInView();
    std::vector<QPointF> path;
    for (int i = 0; i < 4000; ++i) {
        const double t = i / 4000.0;
        const double x = page.left() + page.width() * t;
        const double y = page.top() + page.height() * (0.5 + 0.45 * std::sin(t * 40));
        path.emplace_back(x, y);
    }
    PointerEvent event;
    event.clickCount = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        pane.canvas->mouseMoved(path[next], event);
        benchmark::DoNotOptimize(tool->last);
        next = (next + 1) % path.size();
    }
    state.counters["index_points"] = index ? index->count() : 0;
    state.counters["snapped_share"] = tool->events ? double(tool->snapped) / tool->events : 0;
    std::printf("densest sheet: linework index of %d points built in %.0f ms; %.0f %% of the moves snapped\n",
                index ? index->count() : 0, buildMs, tool->events ? 100.0 * tool->snapped / tool->events : 0.0);
}
BENCHMARK(BM_SnappedPointerMoves)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
