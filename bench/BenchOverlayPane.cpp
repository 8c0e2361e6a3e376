// The overlay comparison as the pane shows it: the densest shared schematic as the base
// and a turned copy of it as a layer, in a 1600 x 1000 pane zoomed a little past fitting.
// One frame of a 40 px pan (the kept composite drawn again), and one step of a layer's
// opacity slider (the kept renders composed again). Target: each at most 16 ms.

#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"

#include "Overlay/OverlayCompositeCache.h"
#include "Overlay/OverlaySession.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>

namespace {

const QString kDense = QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf");

struct OverlayPane : BenchPane
{
    OverlaySession* session = nullptr;

    OverlayPane() : BenchPane(kDense)
    {
        view.fitPage();
        view.setScaleFactor(view.scaleFactor() * 1.5);
        QCoreApplication::processEvents();
        session = OverlaySession::begin(*canvas);
        OverlaySessionModel& model = session->model();
        model.setPending(OverlaySessionModel::PendingLayer::of(collection->document(), 0, QStringLiteral("this set")));
        model.commitPending(OverlayCompositor::layerColors[0]);
        // Turned by matching two pairs of points.
        model.beginAlignment(model.layers()[0].id);
        for (const PagePoint& point :
             {PagePoint{100, 100}, PagePoint{104, 96}, PagePoint{900, 500}, PagePoint{910, 480}})
            model.recordAlignmentClick(point);
        model.finishAlignment();
        waitForComposite();
    }

    void waitForComposite()
    {
        QElapsedTimer timer;
        timer.start();
        do {
            overlay->repaint();
            QCoreApplication::processEvents();
            if (session->compositeCache()->lastDrawWasCurrent())
                return;
            QThread::msleep(5);
        } while (timer.elapsed() < 120000);
    }
};

void BM_PanFrame(benchmark::State& state)
{
    OverlayPane pane;
    QScrollBar* bar = pane.view.horizontalScrollBar();
    int step = 40;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < bar->minimum())
            step = -step;
        bar->setValue(bar->value() + step);
        pane.overlay->repaint();
    }
    state.counters["renders"] = pane.session->compositeCache()->rendersStarted();
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

void BM_OpacityStep(benchmark::State& state)
{
    OverlayPane pane;
    OverlaySessionModel& model = pane.session->model();
    const QUuid id = model.layers()[0].id;
    int i = 0;
    for (auto _ : state) {
        model.setLayerOpacity(id, 0.5 + 0.01 * (i++ % 40));
        pane.overlay->repaint();
    }
    state.counters["compositions"] = pane.session->compositeCache()->compositions();
}
BENCHMARK(BM_OpacityStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
