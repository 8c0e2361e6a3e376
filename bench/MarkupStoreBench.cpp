// Saving a 100-sheet drawing with 10,000 markups: our save (appearance streams drawn by the
// kit's renderer where a record changed, written through a scratch file, the compacted copy
// tried) against MuPDF writing the same document as it is. Two saves: after one markup
// changed (its appearance alone is drawn again), and one that must draw every appearance.

#include "BenchMarkups.h"
#include "BenchRatio.h"
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfObject.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int sheetCount = 100;
constexpr int markupsPerSheet = 100;

struct Drawing
{
    PdfDocument document;
    std::unique_ptr<MarkupCollection> collection;
};

// Leaves the collection hiding annotations, so every save below wraps saveSmallest in
// withAnnotationsDisplayed.
Drawing makeDrawing()
{
    Drawing d;
    d.document = PdfDocument::openBytes(blankPdf(sheetCount, QRectF(0, 0, 2384, 1684)), "Plan.pdf");
    d.collection = std::make_unique<MarkupCollection>(d.document);
    for (int page = 0; page < sheetCount; ++page) {
        for (int k = 0; k < markupsPerSheet; ++k)
            d.collection->add(benchMarkupAt(page, k), QString());
    }
    d.collection->setHidesAnnotations(true);
    return d;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Saved once, so that every markup has its appearance.
Drawing& savedDrawing()
{
    static Drawing drawing = [] {
        Drawing d = makeDrawing();
        d.collection->withAnnotationsDisplayed(
            [&] { MarkupStore::saveSmallest(d.document, folder().filePath(QStringLiteral("Saved.pdf"))); });
        return d;
    }();
    return drawing;
}

// Each iteration sets the first markup of sheet 50 to a new width. For turn 1, 2, 3, 4 the value
// is 3, 4, 5, 2, then it repeats, so it always differs from the previous iteration's width.
void SaveAfterOneChange(benchmark::State& state)
{
    Drawing& drawing = savedDrawing();
    const QString path = folder().filePath(QStringLiteral("Plan.pdf"));
    int turn = 0;
    for (auto _ : state) {
        // A copy of the current record, so update receives both the old and the new versions.
        const Markup before = drawing.collection->markups(50).first();
        Markup after = before;
        after.style.lineWidth = 2 + (++turn % 4);
        drawing.collection->update(after, before, QStringLiteral("Line Width"));
        drawing.collection->withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(drawing.document, path); });
        // Marks the collection saved after each save, so the next iteration again starts with one
        // changed markup.
        drawing.collection->noteSavedToDisk();
    }
}

void SaveDrawingEveryAppearance(benchmark::State& state)
{
    Drawing& drawing = savedDrawing();
    const QString path = folder().filePath(QStringLiteral("Plan.pdf"));
    for (auto _ : state) {
        // Removing /AP from every annotation is not timed, so the timed save must draw every
        // appearance again.
        state.PauseTiming();
        for (const PdfPage& page : drawing.document.pages()) {
            for (PdfObject annotation : page.annotations())
                annotation.remove("AP");
        }
        state.ResumeTiming();
        drawing.collection->withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(drawing.document, path); });
        // Resets the saved mark here as well, so each iteration starts from the same state.
        drawing.collection->noteSavedToDisk();
    }
}

void MupdfWrite(benchmark::State& state)
{
    Drawing& drawing = savedDrawing();
    const QString path = folder().filePath(QStringLiteral("Baseline.pdf"));
    // Baseline: the same document written as it is, with nothing drawn.
    for (auto _ : state)
        drawing.document.save(path, PdfDocument::WriteOptions{1, true});
}

} // namespace

// Explicit iteration counts, because each save of 10,000 markups is slow; the full redraw gets 3.
BENCHMARK(SaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveDrawingEveryAppearance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MupdfWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both saves are paired with the same baseline.
    return runWithRatios(argc, argv,
                         {{"SaveAfterOneChange", "MupdfWrite"}, {"SaveDrawingEveryAppearance", "MupdfWrite"}});
}
