// Flattening a 100-sheet drawing with 10,000 markups to a file (every sheet drawn as a
// form, every markup drawn by the kit's renderer into the page content, written through a
// scratch file) against MuPDF writing the same document as it is.

#include "BenchMarkups.h"
#include "BenchRatio.h"
#include "BlankPdf.h"
#include "Export/Flattener.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// Together with markupsPerSheet, this gives 100 × 100 = 10,000 markups, matching the benchmark's
// description.
constexpr int sheetCount = 100;
constexpr int markupsPerSheet = 100;

// Keeps the document and the collection constructed from it together; the collection is built only
// after the document is assigned.
struct Drawing
{
    PdfDocument document;
    std::unique_ptr<MarkupCollection> collection;
};

Drawing& drawing()
{
    // Built on first use inside a function-local static, so both benchmarks share one drawing and
    // the 10,000 additions are never timed.
    static Drawing d = [] {
        Drawing made;
        // A blank PDF of sheetCount pages, each 2384 by 1684 points, opened from memory.
        made.document = PdfDocument::openBytes(blankPdf(sheetCount, QRectF(0, 0, 2384, 1684)), "Plan.pdf");
        made.collection = std::make_unique<MarkupCollection>(made.document);
        for (int page = 0; page < sheetCount; ++page) {
            for (int k = 0; k < markupsPerSheet; ++k)
                made.collection->add(benchMarkupAt(page, k), QString());
        }
        return made;
    }();
    return d;
}

QTemporaryDir& folder()
{
    // One scratch directory for the whole process; QTemporaryDir removes it when the static is
    // destroyed at exit.
    static QTemporaryDir dir;
    return dir;
}

// Every index from 0 to sheetCount − 1, so the export flattens the whole drawing.
QList<int> allSheets()
{
    QList<int> indices;
    for (int i = 0; i < sheetCount; ++i)
        indices.append(i);
    return indices;
}

void FlattenDrawing(benchmark::State& state)
{
    Drawing& d = drawing();
    const QString path = folder().filePath(QStringLiteral("Plan flattened.pdf"));
    // Path and sheet list are made before the loop, so each of the 3 iterations times only the
    // export, which rewrites the same file.
    const QList<int> sheets = allSheets();
    for (auto _ : state)
        Flattener::exportFlattened(*d.collection, sheets, path);
}

void MupdfWrite(benchmark::State& state)
{
    Drawing& d = drawing();
    const QString path = folder().filePath(QStringLiteral("Baseline.pdf"));
    // Writes to its own file, so the two outputs never overwrite each other.
    for (auto _ : state)
        d.document.save(path, PdfDocument::WriteOptions{1, true});
}

} // namespace

BENCHMARK(FlattenDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MupdfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when none is set, so the run needs no display; the
    // application must exist before the first benchmark builds the drawing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runWithRatios(argc, argv, {{"FlattenDrawing", "MupdfWrite"}});
}
