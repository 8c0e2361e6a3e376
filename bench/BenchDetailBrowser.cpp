// The detail library window over 2,000 details (400 of them with 200 KB snips, each with 2 KB
// of search text, in 20 folders): a search keystroke until the window has repainted its cards;
// one frame of scrolling the card grid by a screen with every preview already drawn (aim:
// 16 ms); and the same frame while no preview has been drawn yet, which must not wait for any
// (the previews are drawn in the background, grey until then).
#include "BenchApplication.h"

#include "Details/DetailBrowserGrid.h"
#include "Details/DetailBrowserWindow.h"
#include "Widgets/FilterField.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchSettings : public DetailLibrarySettings
{
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QVariantMap values;
};

struct BrowserOverLibrary
{
    QTemporaryDir dir;
    BenchSettings settings;
    std::unique_ptr<DetailLibraryController> controller;
    std::unique_ptr<DetailBrowserWindow> window;
    bool ready = false;

    BrowserOverLibrary()
    {
        DetailLibraryStore store(dir.path());
        QByteArray snip(200 * 1024, Qt::Uninitialized);
        QRandomGenerator random(11);
        random.fillRange(reinterpret_cast<quint32*>(snip.data()), snip.size() / 4);
        const QString text = QStringLiteral("Beam B1 grid 3 steel connection eaves ridge ").repeated(46).left(2048);
        for (int i = 0; i < 2000; ++i) {
            DetailRecord record;
            record.name = QStringLiteral("Detail %1").arg(i);
            record.extractedText = text + QStringLiteral(" item%1").arg(i);
            record.capturedAt = 700000000 + i;
            Markup line;
            line.kind = MarkupKind::line;
            line.points = {PagePoint{0, 0}, PagePoint{120, 60}};
            record.markups = {line};
            if (i % 5 == 0) {
                Markup markup;
                markup.kind = MarkupKind::snip;
                markup.points = {PagePoint{-100, -50}, PagePoint{100, 50}};
                markup.snipData = snip;
                record.markups = {markup};
            }
            store.add(record, QDir(dir.path()).filePath(QStringLiteral("Folder %1").arg(i % 20)));
        }
        controller = std::make_unique<DetailLibraryController>(settings, store);
        QEventLoop loop;
        QObject::connect(controller.get(), &DetailLibraryController::rootChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!controller->root())
            loop.exec();
        ready = controller->root().has_value();
        window = std::make_unique<DetailBrowserWindow>(*controller);
        window->resize(920, 560);
        window->show();
        QCoreApplication::processEvents();
    }
};

BrowserOverLibrary& shared()
{
    static BrowserOverLibrary instance;
    return instance;
}

void SearchKeystroke(benchmark::State& state)
{
    BrowserOverLibrary& b = shared();
    if (!b.ready) {
        state.SkipWithError("the library did not load");
        return;
    }
    // Typing "item1", one keystroke per iteration, then erasing it again.
    const QString word = QStringLiteral("item1");
    int step = 0;
    for (auto _ : state) {
        const int at = step++ % (2 * word.size());
        const int length = at < word.size() ? at + 1 : 2 * word.size() - at - 1;
        b.window->searchField()->setText(word.left(length));
        b.window->grid()->viewport()->repaint();
    }
    b.window->searchField()->setText(QString());
    state.counters["shown"] = b.window->entries().rowCount();
}

void scrollFrames(benchmark::State& state, BrowserOverLibrary& b)
{
    DetailBrowserGrid* grid = b.window->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    grid->doItemsLayout();
    int value = 0;
    for (auto _ : state) {
        value += grid->viewport()->height();
        if (value > bar->maximum())
            value = 0;
        bar->setValue(value);
        grid->viewport()->repaint();
    }
}

void GridScrollFrameCached(benchmark::State& state)
{
    BrowserOverLibrary& b = shared();
    if (!b.ready) {
        state.SkipWithError("the library did not load");
        return;
    }
    b.window->thumbSlider()->setValue(168);
    // Every preview drawn beforehand, into the cache the window reads.
    for (int row = 0; row < b.window->entries().rowCount(); ++row)
        b.controller->browserPreview(b.window->entries().entry(row)->record, 168);
    scrollFrames(state, b);
}

void GridScrollFrameUncached(benchmark::State& state)
{
    BrowserOverLibrary& b = shared();
    if (!b.ready) {
        state.SkipWithError("the library did not load");
        return;
    }
    // A card size no preview was drawn for yet: every frame shows cards whose previews are not
    // in the cache, and asks for them without waiting.
    b.window->thumbSlider()->setValue(int(state.range(0)));
    scrollFrames(state, b);
}

} // namespace

BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(GridScrollFrameCached)->Unit(benchmark::kMillisecond);
BENCHMARK(GridScrollFrameUncached)->Arg(240)->Arg(288)->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
