// Stored markups no person draws (a pen stroke of a million points, a cloud round a square
// ten million points wide, a hatched polygon of a million points, …) drawn into a 1600 x 1000
// pane at fit and at 800 % (the middle of an A1 sheet), in bands as the markup tiles draw them, and
// decoded from their stored records, and hit tested and measured as a pointer move does. Each reports its process's
// peak resident memory during the run ("peakMB"). Aim: under one frame (16 ms) per paint and under 200 MB for the
// process.
#include "MarkupModel/Markup.h"
#include "PathologicalMarkups.h"
#include "Persistence/MarkupCarrier.h"
#include "Rendering/MarkupRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const QRectF sheet(0, 0, 2384, 1684); // A1 landscape, points
const QSize pane(1600, 1000);

// Peak resident memory since the last reset, in megabytes (Linux).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void resetPeak()
{
    // Memory freed by the setup (the encoded record's parsed form) goes back to the system
    // first, so that the peak is this benchmark's own.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Page space to the pane: the sheet fitted (zoom 0) or at zoom times 100 % round its centre.
QTransform view(double zoom)
{
    const double scale = zoom > 0 ? zoom : std::min(pane.width() / sheet.width(), pane.height() / sheet.height());
    QTransform t;
    t.translate(pane.width() / 2.0, pane.height() / 2.0);
    t.scale(scale, -scale);
    t.translate(-sheet.center().x(), -sheet.center().y());
    return t;
}

const QList<PathologicalMarkup>& cases()
{
    static const QList<PathologicalMarkup> table = pathologicalMarkups(sheet);
    return table;
}

void drawing(benchmark::State& state, qsizetype index, double zoom)
{
    const Markup& markup = cases()[index].markup;
    QImage image(pane, QImage::Format_ARGB32_Premultiplied);
    resetPeak();
    // As the markup tiles draw it: in bands 512 pixels wide and 128 high, one after another
    // (the pane's total; the tiles share the bands out over the workers).
    constexpr int bandWidth = 512, bandHeight = 128;
    const auto paint = [&] {
        image.fill(Qt::transparent);
        for (int top = 0; top < pane.height(); top += bandHeight) {
            for (int left = 0; left < pane.width(); left += bandWidth) {
                QImage band = image.copy(left, top, bandWidth, bandHeight);
                QPainter painter(&band);
                painter.setTransform(view(zoom) * QTransform::fromTranslate(-left, -top));
                MarkupRenderer::draw(painter, markup, 0);
            }
        }
    };
    // The first paint of a markup at a scale also indexes it for that scale (kept while the
    // markup is unchanged): measured apart ("firstMs").
    QElapsedTimer first;
    first.start();
    paint();
    state.counters["firstMs"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        paint();
    state.counters["peakMB"] = peakMegabytes();
}

void decoding(benchmark::State& state, qsizetype index)
{
    const QByteArray record = cases()[index].markup.encodedJSON();
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkupCarrier::decodeStored(record));
    state.counters["peakMB"] = peakMegabytes();
    state.counters["recordMB"] = double(record.size()) / (1024 * 1024);
}

// What a pointer move over the markup costs the model: a hit test near the sheet's centre
// and the markup's drawn bounds.
void measuring(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    const PagePoint at{sheet.center().x() + 37, sheet.center().y() + 11};
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(markup.hitTest(at, 4));
        benchmark::DoNotOptimize(markup.renderBounds());
    }
    state.counters["peakMB"] = peakMegabytes();
}

void registerAll()
{
    for (qsizetype i = 0; i < cases().size(); ++i) {
        const std::string name = cases()[i].name.toStdString();
        benchmark::RegisterBenchmark(("Draw at fit/" + name).c_str(), drawing, i, 0.0)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(("Draw at 800 %/" + name).c_str(), drawing, i, 8.0)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(("Decode/" + name).c_str(), decoding, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Hit test and bounds/" + name).c_str(), measuring, i)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
