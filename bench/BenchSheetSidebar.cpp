// The sheet sidebar over a set of 300 copies of the densest shared drawing: the first 20
// thumbnails rendered on the four render threads; the sidebar listed again (the model
// refreshed and the list laid out) in main-thread time; a frame of the thumbnail grid
// scrolled; and moving 10 sheets, which must render no thumbnail (the "renders" counter).

#include "BenchApplication.h"
#include "WholePicture.h"

#include "Panels/SheetListView.h"
#include "Panels/SheetSidebar.h"
#include "Panels/SheetSidebarModel.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "SheetView/ViewerStatus.h"

#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSheets = 300;

// Every sheet a page object of its own, all sharing the one drawing's content, as a set
// made of one sheet copied many times is stored.
QByteArray denseSet()
{
    const PdfDocument source =
        PdfDocument::open(QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf"));
    PdfDocument set = PdfDocument::create();
    set.insertPage(0, set.graftPage(source.page(0)));
    for (int i = 1; i < kSheets; ++i)
        set.insertPage(set.pageCount(), set.graftPage(set.page(0)));
    const QByteArray bytes = set.toBytes(PdfDocument::WriteOptions{});
    std::printf("set of %d sheets: %.1f MB\n", kSheets, bytes.size() / 1e6);
    return bytes;
}

const QByteArray& denseSetBytes()
{
    static const QByteArray bytes = denseSet();
    return bytes;
}

void FirstTwentyThumbnails(benchmark::State& state)
{
    for (auto _ : state) {
        if (!waitForIdlePool()) {
            state.SkipWithError("the pool did not go idle in time");
            return;
        }
        const PdfDocument document = PdfDocument::openBytes(denseSetBytes(), QStringLiteral("Set.pdf"));
        SheetSidebarModel model(document);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            model.requestThumbnail(i);
        if (!runEventsUntil([&model] { return model.thumbnails().size() >= 20; })) {
            state.SkipWithError("the thumbnails did not come in time");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// A drawing window's sidebar over the set, every thumbnail rendered.
struct SidebarOverSet
{
    std::shared_ptr<MarkupCollection> collection =
        std::make_shared<MarkupCollection>(PdfDocument::openBytes(denseSetBytes(), QStringLiteral("Set.pdf")));
    SheetSidebarModel model{collection->document()};
    SheetSidebar sidebar;
    bool ready = false;

    SidebarOverSet()
    {
        sidebar.setModel(&model);
        sidebar.resize(200, 1000);
        sidebar.show();
        QCoreApplication::processEvents();
        for (int i = 0; i < kSheets; ++i)
            model.requestThumbnail(i);
        ready = runEventsUntil([this] { return model.thumbnails().size() >= kSheets; });
    }
};

// Made on first use and freed by main while the application still stands: widgets and the
// thumbnail workers cannot outlive it.
std::unique_ptr<SidebarOverSet> sharedSet;

SidebarOverSet& shared()
{
    if (!sharedSet)
        sharedSet = std::make_unique<SidebarOverSet>();
    return *sharedSet;
}

void SidebarListed(benchmark::State& state)
{
    SidebarOverSet& set = shared();
    if (!set.ready) {
        state.SkipWithError("the thumbnails did not come in time");
        return;
    }
    for (auto _ : state) {
        set.model.refresh();
        set.sidebar.list()->doItemsLayout();
        benchmark::DoNotOptimize(set.sidebar.list()->verticalScrollBar()->maximum());
    }
}

void GridScrollFrame(benchmark::State& state)
{
    SidebarOverSet& set = shared();
    if (!set.ready) {
        state.SkipWithError("the thumbnails did not come in time");
        return;
    }
    QScrollBar* bar = set.sidebar.list()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 157) % std::max(1, bar->maximum()));
        set.sidebar.list()->viewport()->repaint();
    }
    const int renders = set.model.renderCount();
    state.counters["renders"] = renders - kSheets;
}

// Ten sheets spread over the set moved to its start, listed and the grid painted there.
void MoveTenSheets(benchmark::State& state)
{
    SidebarOverSet& set = shared();
    if (!set.ready) {
        state.SkipWithError("the thumbnails did not come in time");
        return;
    }
    const int before = set.model.renderCount();
    const QList<int> spread{3, 31, 62, 95, 120, 151, 188, 210, 247, 299};
    set.sidebar.list()->verticalScrollBar()->setValue(0);
    for (auto _ : state) {
        set.collection->movePages(spread, 0, QStringLiteral("Move sheets"));
        set.model.refresh();
        set.sidebar.list()->doItemsLayout();
        set.sidebar.list()->viewport()->repaint();
    }
    QCoreApplication::processEvents();
    state.counters["renders"] = set.model.renderCount() - before;
}

} // namespace

BENCHMARK(FirstTwentyThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SidebarListed)->Unit(benchmark::kMillisecond);
BENCHMARK(GridScrollFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveTenSheets)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedSet.reset();
    return 0;
}
