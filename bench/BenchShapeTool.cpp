// Pointer moves of the line tool while it waits for the far end of a line, across the
// densest shared sheet with 1,000 markups on it, snapping on: the time per move from the
// overlay point to the updated draft (snapped to linework and markups, angle lock on).
// Target: under 1 ms per move, so that the draft never lags the pointer.
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DenseSheetPane.h"

#include "Foundation/AppSettings.h"
#include "Tools/ShapeTool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void BM_ShapeToolPointerMoves(benchmark::State& state)
{
    AppSettings::instance().setValue(AppSettings::snapToLineworkKey, true);
    AppSettings::instance().setValue(AppSettings::angleLockKey, state.range(0) != 0);
    DenseSheetPane pane;
    CanvasController& canvas = *pane.canvas;
    canvas.snapIndex(0);

    // The first point in the middle of the sheet, placed by a click.
    canvas.setActiveToolKind(ToolKind::line);
    const QRectF page = pane.page;
    PointerEvent press;
    press.button = Qt::LeftButton;
    canvas.mouseDown(page.center(), press);
    canvas.mouseUp(page.center(), press);
    auto* tool = static_cast<ShapeTool*>(canvas.activeTool());

    const std::vector<QPointF> path = pane.path();
    PointerEvent move;
    move.clickCount = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        canvas.mouseMoved(path[next], move);
        benchmark::DoNotOptimize(tool->draft());
        next = (next + 1) % path.size();
    }
    state.counters["awaiting"] = tool->awaitingSecondPoint() ? 1 : 0;
}
BENCHMARK(BM_ShapeToolPointerMoves)->Arg(0)->Arg(1)->ArgName("angleLock")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
