// Pointer moves of the line tool while it waits for the far end of a line, across the
// densest shared sheet with 1,000 markups on it, snapping on: the time per move from the
// overlay point to the updated draft (snapped to linework and markups, angle lock on).
// Target: under 1 ms per move, so that the draft never lags the pointer.
#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "SheetView/DrawingView.h"
#include "Tools/ShapeTool.h"

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const QString densest = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");

void BM_ShapeToolPointerMoves(benchmark::State& state)
{
    AppSettings::instance().setValue(AppSettings::snapToLineworkKey, true);
    AppSettings::instance().setValue(AppSettings::angleLockKey, state.range(0) != 0);
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(densest));
    DrawingView view;
    view.resize(1600, 1000);
    view.configure(collection->document());
    view.show();
    auto* overlay = new MarkupOverlayView(&view);
    CanvasController canvas(collection);
    canvas.attach(&view, overlay);
    QCoreApplication::processEvents();
    view.fitPage();

    const QRectF box = collection->document().page(0).mediaBox();
    for (int i = 0; i < 1000; ++i) {
        Markup markup;
        markup.kind = i % 3 == 0 ? MarkupKind::rectangle : (i % 3 == 1 ? MarkupKind::line : MarkupKind::ellipse);
        const double x = box.left() + box.width() * ((i * 37) % 100) / 100.0 + (i % 7);
        const double y = box.top() + box.height() * ((i * 61) % 100) / 100.0 + (i % 11);
        markup.points = {{x, y}, {x + 40, y + 25}};
        collection->add(markup, QStringLiteral("Add"));
    }
    canvas.snapIndex(0);

    // The first point in the middle of the sheet, placed by a click.
    canvas.setActiveToolKind(ToolKind::line);
    const QRectF page = view.pageRectInView(0).intersected(QRectF(overlay->rect()));
    PointerEvent press;
    press.button = Qt::LeftButton;
    canvas.mouseDown(page.center(), press);
    canvas.mouseUp(page.center(), press);
    auto* tool = static_cast<ShapeTool*>(canvas.activeTool());

    std::vector<QPointF> path;
    for (int i = 0; i < 4000; ++i) {
        const double t = i / 4000.0;
        path.emplace_back(page.left() + page.width() * t, page.top() + page.height() * (0.5 + 0.45 * std::sin(t * 40)));
    }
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The benchmark never touches the user's settings.
    QTemporaryDir settingsDir;
    AppSettings::instance().useStore(settingsDir.filePath(QStringLiteral("settings.json")));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
