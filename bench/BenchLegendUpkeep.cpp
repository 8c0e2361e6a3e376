// The upkeep of a legend after one change on a sheet with 1,000 measurements: the change
// through the drawing's collection, the legend's new text, its box fitted to it and stored
// again, as a pane does after every edit. Target: under 10 ms per change, so that editing
// a measured sheet never waits on its legend.
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Measurement/MeasurementLegend.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString sheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-elevations_A201_A1.pdf");

Markup measurement(MeasurementType type, const QList<PagePoint>& points, MeasurementUnit unit)
{
    Markup markup;
    markup.kind = MarkupKind::measurement;
    markup.points = points;
    markup.fontSize = 10;
    markup.measurement = MeasurementInfo::make(type, 100 * 25.4 / 72, unit);
    return markup;
}

void BM_LegendUpkeepAfterOneChange(benchmark::State& state)
{
    BenchPane pane(sheet);

    const QRectF box = pane.collection->document().page(0).mediaBox();
    for (int i = 0; i < 1000; ++i) {
        const double x = box.left() + box.width() * ((i * 37) % 100) / 100.0;
        const double y = box.top() + box.height() * ((i * 61) % 100) / 100.0;
        Markup markup;
        switch (i % 4) {
        case 0:
            markup = measurement(MeasurementType::length, {{x, y}, {x + 80, y + 10}}, MeasurementUnit::millimetres);
            break;
        case 1:
            markup = measurement(MeasurementType::path, {{x, y}, {x + 40, y}, {x + 40, y + 30}},
                                 MeasurementUnit::millimetres);
            break;
        case 2:
            markup = measurement(MeasurementType::area, {{x, y}, {x + 60, y}, {x + 60, y + 40}, {x, y + 40}},
                                 MeasurementUnit::metres);
            break;
        default:
            markup =
                measurement(MeasurementType::count, {{x, y}, {x + 10, y}, {x + 20, y}}, MeasurementUnit::millimetres);
            break;
        }
        pane.collection->add(markup, QStringLiteral("Add"));
    }
    Markup legend = measurement(MeasurementType::legend,
                                {{box.center().x(), box.center().y()}, {box.center().x(), box.center().y()}},
                                MeasurementUnit::millimetres);
    legend.text = MeasurementLegend::text(pane.collection->markups(0));
    pane.collection->add(legend, QStringLiteral("Place legend"));

    // One length is stretched and shrunk in turn: every change alters one legend line.
    const Markup first = pane.collection->markups(0).first();
    Markup longer = first;
    longer.points[1].x += 25;
    bool stretched = false;
    for (auto _ : state) {
        if (stretched)
            pane.collection->update(first, longer, QStringLiteral("Move"));
        else
            pane.collection->update(longer, first, QStringLiteral("Move"));
        stretched = !stretched;
        benchmark::DoNotOptimize(pane.collection->markup(legend.id));
    }
    state.counters["legendLines"] = double(pane.collection->markup(legend.id)->text->count(QLatin1Char('\n')) + 1);
}
BENCHMARK(BM_LegendUpkeepAfterOneChange)->Unit(benchmark::kMillisecond);

// The parts of the upkeep on their own: reading the sheet's markups, the legend's text,
// and fitting its box to that text.
void BM_LegendUpkeepParts(benchmark::State& state)
{
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(sheet));
    for (int i = 0; i < 1000; ++i) {
        const double x = (i * 37) % 1000, y = (i * 61) % 700;
        collection->add(measurement(i % 2 ? MeasurementType::length : MeasurementType::area,
                                    {{x, y}, {x + 60, y}, {x + 60, y + 40}}, MeasurementUnit::millimetres),
                        QStringLiteral("Add"));
    }
    Markup legend = measurement(MeasurementType::legend, {{100, 100}, {100, 100}}, MeasurementUnit::millimetres);
    legend.text = MeasurementLegend::text(collection->markups(0));
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(collection->markups(0));
            break;
        case 1:
            benchmark::DoNotOptimize(MeasurementLegend::text(collection->markups(0)));
            break;
        default:
            benchmark::DoNotOptimize(legend.fittingBoxToText(0));
            break;
        }
    }
}
BENCHMARK(BM_LegendUpkeepParts)->Arg(0)->Arg(1)->Arg(2)->ArgName("markupsTextFit")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
