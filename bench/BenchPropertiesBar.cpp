// A selection change on a sheet holding 1,000 mixed markups, with the properties bar
// rebuilt for the new markup and its panel placed over it: select() runs the chrome
// refresh that syncs the bar and places the panel. The markups are visited in turn, every
// kind among them. Target: under 8 ms per change with the menu pictures drawn already
// (the warm runs); the first build of each kind, pictures drawn on the spot, is reported
// as the cold counters.
#include "BenchApplication.h"
#include "BenchRatio.h"
#include "DenseSheetPane.h"
#include "MixedMarkups.h"

#include "Foundation/AppSettings.h"
#include "Properties/MenuIcons.h"
#include "Properties/PropertiesBar.h"

#include <QElapsedTimer>
#include <QHash>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// What the event loop does after a change, short of painting: layouts, polish, queued calls
// (new controls shown) and the deletion of replaced controls. Painting the sheet under the
// panel is the canvas's cost and is left out.
void settleBar()
{
    for (QEvent::Type type : {QEvent::MetaCall, QEvent::PolishRequest, QEvent::LayoutRequest, QEvent::DeferredDelete})
        QCoreApplication::sendPostedEvents(nullptr, type);
}

struct MixedSheet
{
    DenseSheetPane pane;
    QList<QUuid> ids;

    MixedSheet()
    {
        // The dense pane's own markups go; the mix takes their place.
        for (const QUuid& id : std::as_const(pane.ids))
            pane.collection->remove(id, QStringLiteral("Delete"));
        const QRectF box = pane.collection->document().page(0).mediaBox();
        for (const Markup& markup : mixedMarkups(1000, box)) {
            pane.collection->add(markup, QStringLiteral("Add"));
            ids.append(markup.id);
        }
        QCoreApplication::processEvents();
    }
};

void BM_PropertiesBarSelectionChange(benchmark::State& state)
{
    MixedSheet sheet;
    CanvasController& canvas = *sheet.pane.canvas;
    // Cold: the first markup of each kind, before any of its pictures exist.
    QHash<int, double> coldByKind;
    QElapsedTimer timer;
    for (const QUuid& id : std::as_const(sheet.ids)) {
        const std::optional<Markup> markup = sheet.pane.collection->markup(id);
        if (!markup || coldByKind.contains(int(markup->kind)))
            continue;
        timer.start();
        canvas.select({id});
        settleBar();
        coldByKind.insert(int(markup->kind), timer.nsecsElapsed() / 1e6);
    }
    double coldMax = 0;
    double coldSum = 0;
    for (double ms : std::as_const(coldByKind)) {
        coldMax = std::max(coldMax, ms);
        coldSum += ms;
    }
    const int picturesBefore = MenuIcons::renders();
    std::size_t next = 0;
    for (auto _ : state) {
        canvas.select({sheet.ids[int(next)]});
        settleBar();
        next = (next + 1) % std::size_t(sheet.ids.size());
    }
    state.counters["coldMaxMs"] = coldMax;
    state.counters["coldMeanMs"] = coldByKind.isEmpty() ? 0 : coldSum / coldByKind.size();
    state.counters["picturesDrawnWarm"] = MenuIcons::renders() - picturesBefore;
    const PropertiesBar* shown = PropertiesBar::of(*sheet.pane.overlay);
    state.counters["builds"] = shown ? shown->builds() : 0;
    canvas.select({});
}
BENCHMARK(BM_PropertiesBarSelectionChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The bar's own share: a rebuild for a selected rectangle with corners, fill and hatch (the
// fullest main and detail rows), the selection unchanged.
void BM_PropertiesBarRebuild(benchmark::State& state)
{
    MixedSheet sheet;
    const QRectF box = sheet.pane.collection->document().page(0).mediaBox();
    Markup rectangle;
    rectangle.kind = MarkupKind::rectangle;
    rectangle.points = {{box.center().x(), box.center().y()}, {box.center().x() + 80, box.center().y() + 50}};
    rectangle.style.fill = MarkupColor{0.85, 0.1, 0.1, 0.3};
    rectangle.style.hatch = Hatch{HatchKind::cross, 6, std::nullopt};
    rectangle.style.corner = CornerStyle{CornerTreatment::fillet, 6};
    sheet.pane.collection->add(rectangle, QStringLiteral("Add"));
    sheet.pane.canvas->select({rectangle.id});
    PropertiesBar* bar = PropertiesBar::of(*sheet.pane.overlay);
    for (auto _ : state) {
        bar->rebuild();
        settleBar();
    }
    state.counters["widgets"] = double(bar->findChildren<QWidget*>().size());
}
BENCHMARK(BM_PropertiesBarRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    AppSettings::instance().setValue(AppSettings::snapToLineworkKey, false);
    return runWithRatios(argc, argv, {});
}
