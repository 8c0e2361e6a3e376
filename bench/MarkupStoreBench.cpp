// Saving a 100-sheet drawing with 10,000 markups: our save (appearance streams drawn by the
// kit's renderer, written through a scratch file, the compacted copy tried) against MuPDF
// writing the same document without appearances.

#include "BenchMarkups.h"
#include "BenchRatio.h"
#include "BlankPdf.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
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

void SaveDrawing(benchmark::State& state)
{
    static Drawing drawing = makeDrawing();
    const QString path = folder().filePath(QStringLiteral("Plan.pdf"));
    for (auto _ : state) {
        drawing.collection->withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(drawing.document, path); });
        drawing.collection->noteSavedToDisk();
    }
}

void MupdfWrite(benchmark::State& state)
{
    static Drawing drawing = makeDrawing();
    const QString path = folder().filePath(QStringLiteral("Baseline.pdf"));
    for (auto _ : state)
        drawing.document.save(path, PdfDocument::WriteOptions{1, true});
}

} // namespace

BENCHMARK(SaveDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MupdfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runWithRatios(argc, argv, {{"SaveDrawing", "MupdfWrite"}});
}
