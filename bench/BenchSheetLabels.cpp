// Opening a large sheet set: how long the sheet list takes on the main thread before the
// window can show, for a 300-sheet set built from the shared schematics against a
// one-sheet drawing, and against reading every label (title blocks included) on the spot;
// and how long until the first sheet is drawn: the file opened, its sheet list made and
// the sheet shown in a pane, for the 300-sheet set against the one-sheet drawing.

#include "BenchApplication.h"
#include "BenchRatio.h"

#include "Navigation/SheetIndexer.h"
#include "Panels/SheetSidebarModel.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "SheetView/DrawingView.h"


#include <chrono>

namespace {

PdfDocument sheetSet(int sheets)
{
    const PdfDocument source =
        PdfDocument::open(QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_STMP157-LIME2_RevB1_5p.pdf"));
    PdfDocument set = PdfDocument::create();
    for (int i = 0; i < sheets; ++i)
        set.insertPage(set.pageCount(), set.graftPage(source.page(i % source.pageCount())));
    return PdfDocument::openBytes(set.toBytes(PdfDocument::WriteOptions{}), QStringLiteral("Set.pdf"));
}

void showList(benchmark::State& state, const PdfDocument& document)
{
    for (auto _ : state) {
        SheetSidebarModel model(document);
        benchmark::DoNotOptimize(model.sheets().size());
    }
}

void SheetListShown300(benchmark::State& state)
{
    static const PdfDocument set = sheetSet(300);
    showList(state, set);
}

void SheetListShown1(benchmark::State& state)
{
    static const PdfDocument one = sheetSet(1);
    showList(state, one);
}

void EveryLabelOnTheSpot300(benchmark::State& state)
{
    static const PdfDocument set = sheetSet(300);
    for (auto _ : state)
        benchmark::DoNotOptimize(SheetIndexer::sheets(set).size());
}

void firstSheetDrawn(benchmark::State& state, int sheets)
{
    const QByteArray bytes = sheetSet(sheets).toBytes(PdfDocument::WriteOptions{});
    for (auto _ : state) {
        DrawingView view;
        view.resize(1600, 1000);
        view.show();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        const PdfDocument document = PdfDocument::openBytes(bytes, QStringLiteral("Set.pdf"));
        SheetSidebarModel model(document);
        view.configure(document);
        view.viewport()->repaint();
        while (view.pendingTileCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        view.viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void FirstSheetDrawn300(benchmark::State& state)
{
    firstSheetDrawn(state, 300);
}

void FirstSheetDrawn1(benchmark::State& state)
{
    firstSheetDrawn(state, 1);
}

} // namespace

BENCHMARK(SheetListShown300)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SheetListShown1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EveryLabelOnTheSpot300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FirstSheetDrawn300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FirstSheetDrawn1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv,
                         {{"SheetListShown300", "SheetListShown1"},
                          {"SheetListShown300", "EveryLabelOnTheSpot300"},
                          {"FirstSheetDrawn300", "FirstSheetDrawn1"}});
}
