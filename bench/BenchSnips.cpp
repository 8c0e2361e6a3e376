// Snips over the densest shared sheet with 1,000 markups on it, a 600 × 400 point capture of
// its middle as the snip:
// - paste mode: a pointer move of the armed snip tool (target under 1 ms) and the move with
//   the frame that draws its ghost (under 16 ms);
// - cropping: a corner drag's move with its frame (under 33 ms);
// - three-point scale: the first snapped move over the snip, which reads the snip's own
//   linework (under 150 ms), and the moves after it (under 1 ms).
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DenseSheetPane.h"

#include "Foundation/AppSettings.h"
#include "Snips/SnipAlignSession.h"
#include "Snips/SnipCapture.h"
#include "Snips/SnipCropSession.h"
#include "Snips/SnipCropTool.h"
#include "Snips/SnipTool.h"

#include "SnipEngine/SnipEngine.h"
#include "SnipEngine/SnipMemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <vector>

namespace {

struct SnipSheet : DenseSheetPane
{
    SnipEntry entry;
    PageRect cut;

    SnipSheet()
    {
        AppSettings::instance().setValue(AppSettings::snapToLineworkKey, true);
        const QRectF box = collection->document().page(0).mediaBox();
        cut = PageRect{box.center().x() - 300, box.center().y() - 200, 600, 400};
        entry = *SnipCapture::cut(*canvas, 0, cut, std::nullopt);
        canvas->snapIndex(0);
    }

    // The capture placed back over the region it was cut from, unselected.
    QUuid place()
    {
        const PagePoint centre{cut.x + cut.width / 2, cut.y + cut.height / 2};
        const Markup snip = SnipMemory::placedMarkup(entry, centre, 1, SnipCapture::target(*canvas, 0));
        collection->add(snip, QStringLiteral("Paste snip"));
        QCoreApplication::processEvents();
        return snip.id;
    }

    QPointF at(const PagePoint& point) const { return *canvas->overlayPoint(point, 0); }

    // A path of n points over the cut region, inset by a tenth of it.
    std::vector<QPointF> overCut(int n) const
    {
        std::vector<QPointF> points;
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / n;
            points.push_back(
                at({cut.x + cut.width * (0.1 + 0.8 * t), cut.y + cut.height * (0.5 + 0.4 * std::sin(t * 30))}));
        }
        return points;
    }
};

PointerEvent moving()
{
    PointerEvent event;
    event.clickCount = 0;
    return event;
}

void pasteMode(benchmark::State& state, bool painting)
{
    SnipSheet sheet;
    sheet.canvas->armSnipPaste(sheet.entry);
    auto* tool = dynamic_cast<SnipTool*>(sheet.canvas->activeTool());
    const std::vector<QPointF> path = sheet.path();
    const PointerEvent move = moving();
    // The sheet, its markups and the ghost's picture drawn once before the timed frames.
    sheet.canvas->mouseMoved(path[0], move);
    sheet.overlay->repaint();
    std::size_t next = 1;
    for (auto _ : state) {
        sheet.canvas->mouseMoved(path[next], move);
        // The repaint the move asked for, done now.
        if (painting)
            QCoreApplication::processEvents();
        next = (next + 1) % path.size();
    }
    state.counters["armed"] = tool && tool->armedEntry() ? 1 : 0;
}

void BM_SnipPasteModeMove(benchmark::State& state)
{
    pasteMode(state, false);
}
BENCHMARK(BM_SnipPasteModeMove)->Unit(benchmark::kMicrosecond);

void BM_SnipPasteModeGhostFrame(benchmark::State& state)
{
    pasteMode(state, true);
}
BENCHMARK(BM_SnipPasteModeGhostFrame)->Unit(benchmark::kMillisecond);

// The far corner of the snip dragged in and out again, a frame after each move.
void BM_SnipCropDragFrame(benchmark::State& state)
{
    SnipSheet sheet;
    const QUuid id = sheet.place();
    SnipCropSession::begin(*sheet.canvas, id);
    const PageRect box = sheet.collection->markup(id)->geometryBounds();
    const PagePoint corner{box.x + box.width, box.y + box.height};
    PointerEvent press;
    press.button = Qt::LeftButton;
    sheet.canvas->mouseDown(sheet.at(corner), press);
    std::vector<QPointF> path;
    for (int i = 0; i < 400; ++i) {
        const double reach = 150 * std::sin(i / 25.0); // in by up to 150 points, out by as much
        path.push_back(sheet.at({corner.x + reach, corner.y + reach * 0.6}));
    }
    PointerEvent drag;
    drag.button = Qt::LeftButton;
    sheet.canvas->mouseDragged(path[0], drag);
    sheet.overlay->repaint();
    std::size_t next = 1;
    for (auto _ : state) {
        sheet.canvas->mouseDragged(path[next], drag);
        QCoreApplication::processEvents();
        next = (next + 1) % path.size();
    }
    state.counters["dragging"] = sheet.canvas->session<SnipCropSession>()->cropTool()->hasWorkInProgress() ? 1 : 0;
}
BENCHMARK(BM_SnipCropDragFrame)->Unit(benchmark::kMillisecond);

// A fresh three-point scale and its first move over the snip: the snip's linework is read
// then, its payload read anew.
void BM_SnipAlignFirstSnappedMove(benchmark::State& state)
{
    SnipSheet sheet;
    const QUuid id = sheet.place();
    const QPointF over = sheet.overCut(10).at(3);
    const PointerEvent move = moving();
    for (auto _ : state) {
        state.PauseTiming();
        if (SnipAlignSession* open = sheet.canvas->session<SnipAlignSession>())
            sheet.canvas->endSession(open);
        SnipEngine::clearPageCache();
        SnipAlignSession::begin(*sheet.canvas, id);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        sheet.canvas->mouseMoved(over, move);
    }
}
BENCHMARK(BM_SnipAlignFirstSnappedMove)->Unit(benchmark::kMillisecond);

void BM_SnipAlignLaterSnappedMoves(benchmark::State& state)
{
    SnipSheet sheet;
    const QUuid id = sheet.place();
    SnipAlignSession::begin(*sheet.canvas, id);
    const std::vector<QPointF> path = sheet.overCut(2000);
    const PointerEvent move = moving();
    sheet.canvas->mouseMoved(path.front(), move);
    std::size_t next = 1;
    for (auto _ : state) {
        sheet.canvas->mouseMoved(path[next], move);
        next = (next + 1) % path.size();
    }
    state.counters["aligning"] = sheet.canvas->session<SnipAlignSession>() ? 1 : 0;
}
BENCHMARK(BM_SnipAlignLaterSnappedMoves)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
