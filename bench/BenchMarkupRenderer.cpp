// One frame of the canvas overlay: 1,000 mixed markups of every kind over an A1 sheet drawn
// through the markup renderer, at 100 % (the whole sheet, 2384 x 1684 pixels) and at 400 %
// (a 1600 x 1000 pane in the middle of the sheet), on one thread and in four bands on four.
// Snips are left out: the canvas caches their renderings. A second set of 1,000 markups
// holds only catalogue drawings: steel and timber sections (bolts in elevation following
// their boxes) and rebar shapes with their labels. Target: under 16 ms per frame at 100 %.
// Last, one hostile text box: a huge word in a small box.
#include "MarkupModel/Markup.h"
#include "MixedMarkups.h"
#include "Rendering/MarkupRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

const QRectF sheet(0, 0, 2384, 1684); // A1 landscape, points

// Sections of every family, every rebar shape (some edited, turned or mirrored), in boxes
// of the drawings' proportions.
QList<Markup> catalogueMarkups(int count)
{
    std::mt19937 rng(20240612);
    std::uniform_real_distribution<double> x(40, sheet.width() - 200);
    std::uniform_real_distribution<double> y(40, sheet.height() - 200);
    std::uniform_real_distribution<double> size(15, 120);
    const QList<SteelProfiles::Section>& sections = SteelProfiles::all();
    const QList<RebarShapes::Shape>& shapes = RebarShapes::all();
    QList<Markup> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Markup m;
        m.style.color = mixedMarkupColour(rng);
        m.style.lineWidth = 1;
        const PagePoint a{x(rng), y(rng)};
        const double side = size(rng);
        if (i % 2 == 0) {
            const SteelProfiles::Section& section = sections[(i / 2) % sections.size()];
            const QSizeF e = SteelProfiles::envelope(section.outline);
            m.kind = MarkupKind::steelProfile;
            m.profileDesignation = section.designation;
            m.points = {a, {a.x + side * e.width() / e.height(), a.y + side}};
            if (i % 6 == 0)
                m.style.fill = MarkupColor{0.8, 0.85, 0.95, 1};
        } else {
            const RebarShapes::Shape& shape = shapes[(i / 2) % shapes.size()];
            m.kind = MarkupKind::rebar;
            m.rebarShape = shape.code;
            m.points = {a, {a.x + side * 1.5, a.y + side}};
            m.symbolTurns = i % 7 == 1 ? std::optional<qint64>(1) : std::nullopt;
            m.symbolFlipped = i % 5 == 1 ? std::optional<bool>(true) : std::nullopt;
            if (i % 3 == 1)
                m = m.settingRebarDimension(shape.dimensions.first().key, 750);
        }
        list.append(m);
    }
    return list;
}

// The overlay's part of one frame: every markup whose drawn bounds meet the pixels of the
// band is drawn, in order. The bounds are the model's (the canvas keeps them with its
// markups), so they are worked out once, outside the timing.
void paintBand(QImage& image, int top, int height, const QTransform& view, const QList<Markup>& markups,
               const QList<QRectF>& deviceBounds)
{
    QImage band(image.bits() + qsizetype(top) * image.bytesPerLine(), image.width(), height, image.bytesPerLine(),
                image.format());
    const QRectF area(0, top, image.width(), height);
    QPainter painter(&band);
    painter.setTransform(view * QTransform::fromTranslate(0, -top));
    for (qsizetype i = 0; i < markups.size(); ++i) {
        if (deviceBounds[i].intersects(area))
            MarkupRenderer::draw(painter, markups[i], 0);
    }
}

// zoom: pixels per point; pane: the view in pixels, centred on the sheet; bands: the
// horizontal bands painted at once on as many threads (the renderer keeps no state, so a
// canvas may split its frame so).
void frame(benchmark::State& state, double zoom, QSize pane, int bands, const QList<Markup>& markups, const char* label)
{
    QImage image(pane, QImage::Format_ARGB32_Premultiplied);
    const QPointF centre = sheet.center();
    QTransform view;
    view.translate(pane.width() / 2.0, pane.height() / 2.0);
    view.scale(zoom, -zoom);
    view.translate(-centre.x(), -centre.y());
    QList<QRectF> deviceBounds;
    int shown = 0;
    for (const Markup& m : markups) {
        deviceBounds.append(view.mapRect(m.renderBounds().qRectF()).adjusted(-1, -1, 1, 1));
        shown += deviceBounds.last().intersects(QRectF(QPointF(0, 0), QSizeF(pane)));
    }
    double total = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        const auto start = std::chrono::steady_clock::now();
        if (bands <= 1) {
            paintBand(image, 0, pane.height(), view, markups, deviceBounds);
        } else {
            std::vector<std::thread> workers;
            const int step = (pane.height() + bands - 1) / bands;
            for (int top = 0; top < pane.height(); top += step) {
                const int height = std::min(step, pane.height() - top);
                workers.emplace_back([&, top, height] { paintBand(image, top, height, view, markups, deviceBounds); });
            }
            for (std::thread& worker : workers)
                worker.join();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double ms = 1000 * total / double(state.iterations());
    state.counters["ms_per_frame"] = ms;
    state.counters["markups_shown"] = shown;
    std::printf("1,000 %s markups (%d in view) at %.0f %% in %d x %d pixels on %d thread%s: %.2f ms per frame%s\n",
                label, shown, zoom * 100, pane.width(), pane.height(), bands, bands == 1 ? "" : "s", ms,
                zoom == 1 ? " (target < 16 ms)" : "");
}

void BM_MarkupFrame100(benchmark::State& state)
{
    frame(state, 1, sheet.size().toSize(), int(state.range(0)), mixedMarkups(1000, sheet), "mixed");
}
void BM_MarkupFrame400(benchmark::State& state)
{
    frame(state, 4, QSize(1600, 1000), int(state.range(0)), mixedMarkups(1000, sheet), "mixed");
}
void BM_CatalogueFrame100(benchmark::State& state)
{
    frame(state, 1, sheet.size().toSize(), int(state.range(0)), catalogueMarkups(1000), "section and rebar");
}

// A stored text box holding one word of two million characters at 144 pt in a 40 x 20 pt
// box: drawn as the canvas draws it, only what the box can show is laid out.
void BM_HugeWordInASmallBox(benchmark::State& state)
{
    Markup huge;
    huge.kind = MarkupKind::text;
    huge.points = {{100, 100}, {140, 120}};
    huge.text = QString(2'000'000, QLatin1Char('W'));
    huge.fontSize = 144;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        MarkupRenderer::draw(painter, huge, 0);
    }
}

BENCHMARK(BM_HugeWordInASmallBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkupFrame100)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CatalogueFrame100)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MarkupFrame400)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
