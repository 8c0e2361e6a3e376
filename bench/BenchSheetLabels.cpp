// Opening a large sheet set: how long the sheet list takes on the main thread before the
// window can show, for a 300-sheet set built from the shared schematics against a
// one-sheet drawing, and against reading every label (title blocks included) on the spot;
// and how long until the first sheet is drawn: the file opened, its sheet list made and
// the sheet shown whole in a pane, for the 300-sheet set against the one-sheet drawing
// (each side in a run of its own, and the two taken in turn); and how soon the window answers
// a key to the next sheet while the set's labels are still being read.

#include "BenchApplication.h"
#include "BenchRatio.h"
#include "WholePicture.h"

#include "Navigation/SheetIndexer.h"
#include "Panels/SheetSidebarModel.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "SheetView/DrawingView.h"

#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <vector>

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

// The file opened, its sheet list made and its first sheet shown whole in a pane; a
// negative time when the pool did not go idle or the sheet was not shown whole in time.
double showFirstSheet(const QByteArray& bytes)
{
    // The label reader of the view before stops at its next sheet: each view starts on an
    // idle pool.
    if (!waitForIdlePool())
        return -1;
    DrawingView view;
    view.resize(1600, 1000);
    view.show();
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    const PdfDocument document = PdfDocument::openBytes(bytes, QStringLiteral("Set.pdf"));
    SheetSidebarModel model(document);
    view.configure(document);
    if (!paintUntilWhole(view))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void firstSheetDrawn(benchmark::State& state, int sheets)
{
    const QByteArray bytes = sheetSet(sheets).toBytes(PdfDocument::WriteOptions{});
    for (auto _ : state) {
        const double time = showFirstSheet(bytes);
        if (time < 0) {
            state.SkipWithError("the first sheet was not shown whole in time");
            return;
        }
        state.SetIterationTime(time);
    }
}

// The two taken in turn; the ratio of the medians is printed.
void FirstSheetDrawnInterleaved(benchmark::State& state)
{
    const QByteArray set = sheetSet(300).toBytes(PdfDocument::WriteOptions{});
    const QByteArray one = sheetSet(1).toBytes(PdfDocument::WriteOptions{});
    bool failed = showFirstSheet(set) < 0 || showFirstSheet(one) < 0;
    const auto timed = [&failed](const QByteArray& bytes) {
        const double time = failed ? 0 : showFirstSheet(bytes);
        failed = failed || time < 0;
        return std::max(time, 0.0);
    };
    const auto [largeMedian, singleMedian] = mediansTakenInTurn(
        state, [&] { return timed(set); }, [&] { return timed(one); });
    if (failed) {
        state.SkipWithError("a first sheet was not shown whole in time");
        return;
    }
    std::printf("first sheet drawn, taken in turn over %lld pairs: 300 sheets %.1f ms, one sheet %.1f ms (medians)\n"
                "ratio of medians, first sheet of 300 / of one = %.3f (target at most 1.5)\n",
                static_cast<long long>(state.iterations()), 1000 * largeMedian, 1000 * singleMedian,
                largeMedian / singleMedian);
}

// A user's key to the next sheet, posted as the window system would, until that sheet is
// shown whole; a negative time when it was not within the wait limit.
double nextSheetAfterKey(DrawingView& view)
{
    const int next = view.currentPageIndex() + 1;
    const auto start = std::chrono::steady_clock::now();
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
    if (!runEventsUntil([&view, next] { return view.currentPageIndex() == next; }) || !paintUntilWhole(view))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 300-sheet set's first sheet shown, the key to the next sheet while the labels are
// still being read, against the same key once every label is in.
void KeyWhileLabelsRead300(benchmark::State& state)
{
    const QByteArray bytes = sheetSet(300).toBytes(PdfDocument::WriteOptions{});
    std::vector<double> whileReading, afterReading;
    int answeredWhileReading = 0;
    for (auto _ : state) {
        if (!waitForIdlePool()) {
            state.SkipWithError("the pool did not go idle in time");
            return;
        }
        DrawingView view;
        view.resize(1600, 1000);
        view.show();
        QCoreApplication::processEvents();
        const PdfDocument document = PdfDocument::openBytes(bytes, QStringLiteral("Set.pdf"));
        SheetSidebarModel model(document);
        view.configure(document);
        if (!paintUntilWhole(view)) {
            state.SkipWithError("the first sheet was not shown whole in time");
            return;
        }
        const double reading = nextSheetAfterKey(view);
        if (model.isReadingLabels())
            ++answeredWhileReading;
        if (reading < 0 || !runEventsUntil([&model] { return !model.isReadingLabels(); })) {
            state.SkipWithError("the next sheet or the last label did not come in time");
            return;
        }
        whileReading.push_back(reading);
        state.SetIterationTime(reading);
        const double quiet = nextSheetAfterKey(view);
        if (quiet < 0) {
            state.SkipWithError("the next sheet did not come in time");
            return;
        }
        afterReading.push_back(quiet);
    }
    const double reading = medianOf(whileReading);
    const double quiet = medianOf(afterReading);
    std::printf("next sheet shown after its key: %.1f ms while the labels were read (%d of %lld keys answered "
                "before the last label came), %.1f ms once every label was in (medians)\n"
                "ratio of medians, key while labels are read / once they are in = %.3f\n",
                1000 * reading, answeredWhileReading, static_cast<long long>(state.iterations()), 1000 * quiet,
                reading / quiet);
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
BENCHMARK(FirstSheetDrawnInterleaved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(KeyWhileLabelsRead300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv,
                         {{"SheetListShown300", "SheetListShown1"},
                          {"SheetListShown300", "EveryLabelOnTheSpot300"},
                          {"FirstSheetDrawn300", "FirstSheetDrawn1"}});
}
