// Drag events of the drawing tools, per event from the overlay point to the updated draft:
// - a pen stroke across the densest shared sheet with 1,000 markups on it (target: under
//   1 ms per event);
// - a text highlight drag over the first sheet of a schematic with 5,369 characters, the
//   page's text read at the press (target: under 2 ms per event after the first).
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "SheetView/DrawingView.h"
#include "Tools/FreehandTool.h"
#include "Tools/TextHighlightTool.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const QString densest = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");
const QString schematic = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_STMP157-LIME2_RevB1_5p.pdf");

// A pane over a drawing, the first sheet fitted.
struct FittedPane : BenchPane
{
    explicit FittedPane(const QString& path) : BenchPane(path)
    {
        view.fitPage();
        QCoreApplication::processEvents();
    }
};

void BM_PenDragEvents(benchmark::State& state)
{
    AppSettings::instance().setValue(AppSettings::snapToLineworkKey, true);
    FittedPane pane(densest);
    const QRectF box = pane.collection->document().page(0).mediaBox();
    for (int i = 0; i < 1000; ++i) {
        Markup markup;
        markup.kind = i % 2 == 0 ? MarkupKind::rectangle : MarkupKind::pen;
        const double x = box.left() + box.width() * ((i * 37) % 100) / 100.0 + (i % 7);
        const double y = box.top() + box.height() * ((i * 61) % 100) / 100.0 + (i % 11);
        markup.points = {{x, y}, {x + 40, y + 25}, {x + 60, y + 5}};
        pane.collection->add(markup, QStringLiteral("Add"));
    }
    pane.canvas->setActiveToolKind(ToolKind::pen);
    auto* tool = static_cast<FreehandTool*>(pane.canvas->activeTool());
    const QRectF page = pane.pageInView();
    std::vector<QPointF> path;
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 2000.0;
        path.emplace_back(page.left() + page.width() * t, page.top() + page.height() * (0.5 + 0.4 * std::sin(t * 30)));
    }
    PointerEvent press;
    press.button = Qt::LeftButton;
    PointerEvent drag;
    drag.clickCount = 0;
    std::size_t next = 0;
    pane.canvas->mouseDown(path[0], press);
    for (auto _ : state) {
        pane.canvas->mouseDragged(path[next], drag);
        benchmark::DoNotOptimize(tool->draft());
        if (++next == path.size()) {
            // A new stroke, so the draft does not grow without end.
            state.PauseTiming();
            tool->cancel();
            pane.canvas->mouseDown(path[0], press);
            next = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PenDragEvents)->Unit(benchmark::kMicrosecond);

void BM_TextHighlightDragEvents(benchmark::State& state)
{
    FittedPane pane(schematic);
    const PdfPage page = pane.collection->document().page(0);
    const QList<PdfTextChar> chars = page.textChars();
    state.counters["characters"] = double(chars.size());
    pane.canvas->setActiveToolKind(ToolKind::textHighlight);
    auto* tool = static_cast<TextHighlightTool*>(pane.canvas->activeTool());
    const QPointF anchor =
        *pane.canvas->overlayPoint(PagePoint::fromQPointF(chars.value(chars.size() / 3).box.center()), 0);
    const QRectF shown = pane.pageInView();
    std::vector<QPointF> path;
    for (int i = 0; i < 500; ++i) {
        const double t = i / 500.0;
        path.emplace_back(anchor.x() + (shown.right() - anchor.x()) * t,
                          anchor.y() + (shown.bottom() - anchor.y()) * t * (0.5 + 0.5 * std::sin(t * 12)));
    }
    PointerEvent press;
    press.button = Qt::LeftButton;
    PointerEvent drag;
    drag.clickCount = 0;
    pane.canvas->mouseDown(anchor, press);
    pane.canvas->mouseDragged(path[1], drag); // the first event builds the first draft
    std::size_t next = 0;
    for (auto _ : state) {
        pane.canvas->mouseDragged(path[next], drag);
        benchmark::DoNotOptimize(tool->draft());
        next = (next + 1) % path.size();
    }
    state.counters["pressed"] = tool->hasWorkInProgress() ? 1 : 0;
}
BENCHMARK(BM_TextHighlightDragEvents)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
