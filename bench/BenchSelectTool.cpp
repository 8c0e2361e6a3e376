// Pointer events of the selection tool on the densest shared sheet with 1,000 markups on
// it: hovering (the link and markup tests under the pointer), and dragging 100 selected
// markups by their body (every event turns the originals into the live copies anew). The
// time per event from the overlay point to the tool's updated state, painting aside.
// Target: under 1 ms per event.
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DenseSheetPane.h"

#include "Foundation/AppSettings.h"
#include "Tools/SelectTool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void BM_SelectToolHover(benchmark::State& state)
{
    DenseSheetPane sheet;
    const std::vector<QPointF> path = sheet.path();
    PointerEvent move;
    move.clickCount = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        sheet.canvas->mouseMoved(path[next], move);
        next = (next + 1) % path.size();
    }
}
BENCHMARK(BM_SelectToolHover)->Unit(benchmark::kMicrosecond);

void BM_SelectToolBodyDrag(benchmark::State& state)
{
    DenseSheetPane sheet;
    // 100 markups selected, pressed on the first of them.
    sheet.canvas->select(QSet<QUuid>(sheet.ids.begin(), sheet.ids.begin() + 100));
    const Markup first = *sheet.collection->markup(sheet.ids.first());
    const QPointF start = *sheet.canvas->overlayPoint(first.points[0], 0);
    PointerEvent press;
    press.button = Qt::LeftButton;
    sheet.canvas->mouseDown(start, press);
    auto* tool = static_cast<SelectTool*>(sheet.canvas->activeTool());
    std::vector<QPointF> path;
    for (int i = 0; i < 4000; ++i)
        path.emplace_back(start + QPointF(20 + 200 * std::sin(i / 300.0), 20 + 100 * std::cos(i / 200.0)));
    PointerEvent drag;
    std::size_t next = 0;
    for (auto _ : state) {
        sheet.canvas->mouseDragged(path[next], drag);
        next = (next + 1) % path.size();
    }
    state.counters["working"] = tool->hasWorkInProgress() ? 1 : 0;
    state.counters["selected"] = double(sheet.canvas->selectedIDs().size());
    tool->cancel();
}
BENCHMARK(BM_SelectToolBodyDrag)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    return runWithRatios(argc, argv, {});
}
