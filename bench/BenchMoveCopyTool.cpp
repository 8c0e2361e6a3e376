// The move, copy, rotate and scale instrument's preview on a sheet with 1,000 mixed
// markups, 200 of them acted on: one pointer move with the repaint of what the preview
// covered before and after it (the acted-on markups transformed anew and drawn as ghosts
// each time). Target: under 8 ms per move.
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "MixedMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Foundation/AppSettings.h"
#include "SheetView/DrawingView.h"
#include "Tools/MoveCopySession.h"
#include "Tools/MoveCopyTool.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Mode = CanvasController::MoveCopyMode;

struct InstrumentSheet : BenchPane
{
    QList<QUuid> ids;

    explicit InstrumentSheet(Mode mode)
        : BenchPane(QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-plan_A101_A2.pdf"))
    {
        view.fitPage();
        const QRectF box = collection->document().page(0).mediaBox();
        for (const Markup& markup : mixedMarkups(1000, box)) {
            collection->add(markup, QStringLiteral("Add"));
            ids.append(markup.id);
        }
        QCoreApplication::processEvents();
        canvas->select(QSet<QUuid>(ids.begin(), ids.begin() + 200));
        MoveCopySession::begin(*canvas, mode);
        const QPointF centre = overlay->rect().center();
        PointerEvent press;
        press.button = Qt::LeftButton;
        canvas->mouseDown(centre, press);
        if (mode == Mode::rotate || mode == Mode::scale)
            canvas->mouseDown(centre + QPointF(120, 0), press);
        QCoreApplication::processEvents();
    }

    std::vector<QPointF> path() const
    {
        const QPointF centre = overlay->rect().center();
        std::vector<QPointF> points;
        for (int i = 0; i < 2000; ++i)
            points.emplace_back(centre + QPointF(150 * std::cos(i / 90.0), 100 * std::sin(i / 70.0)));
        return points;
    }
};

void moveWithRepaint(benchmark::State& state, Mode mode)
{
    InstrumentSheet sheet(mode);
    const std::vector<QPointF> path = sheet.path();
    PointerEvent move;
    move.clickCount = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        sheet.canvas->mouseMoved(path[next], move);
        // The repaint the move asked for, done now.
        QCoreApplication::processEvents();
        next = (next + 1) % path.size();
    }
    state.counters["acted"] = double(sheet.canvas->session<MoveCopySession>()->markups().size());
    state.counters["previewing"] = sheet.canvas->session<MoveCopySession>()->tool()->hasWorkInProgress() ? 1 : 0;
}

// The pointer move alone, without painting: what the tool and the canvas do per event.
void BM_MoveCopyPointerOnly(benchmark::State& state)
{
    InstrumentSheet sheet(Mode::move);
    const std::vector<QPointF> path = sheet.path();
    PointerEvent move;
    move.clickCount = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        sheet.canvas->mouseMoved(path[next], move);
        next = (next + 1) % path.size();
    }
}
BENCHMARK(BM_MoveCopyPointerOnly)->Unit(benchmark::kMillisecond);

// Drawing the ghosts alone into an image the size of the view.
void BM_MoveCopyGhostsOnly(benchmark::State& state)
{
    InstrumentSheet sheet(Mode::move);
    PointerEvent move;
    sheet.canvas->mouseMoved(sheet.overlay->rect().center() + QPointF(40, 30), move);
    QImage image(sheet.overlay->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        sheet.canvas->session<MoveCopySession>()->tool()->drawOverlay(painter);
    }
}
BENCHMARK(BM_MoveCopyGhostsOnly)->Unit(benchmark::kMillisecond);

void BM_MoveCopyPreviewMove(benchmark::State& state)
{
    moveWithRepaint(state, Mode::move);
}
BENCHMARK(BM_MoveCopyPreviewMove)->Unit(benchmark::kMillisecond);

void BM_MoveCopyPreviewRotate(benchmark::State& state)
{
    moveWithRepaint(state, Mode::rotate);
}
BENCHMARK(BM_MoveCopyPreviewRotate)->Unit(benchmark::kMillisecond);

void BM_MoveCopyPreviewScale(benchmark::State& state)
{
    moveWithRepaint(state, Mode::scale);
}
BENCHMARK(BM_MoveCopyPreviewScale)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    return runWithRatios(argc, argv, {});
}
