// A repaired save of the densest shared drawing holding 1,000 markups (every sheet copied
// into a new PDF, written, read back and its markups checked against the drawing's) against
// the normal save of the same drawing. Both start from drawn appearances, as a save after an
// edit does.

#include "BenchMarkups.h"
#include "BenchRatio.h"
#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int markupCount = 1000;

struct Drawing
{
    PdfDocument document;
    std::unique_ptr<MarkupCollection> collection;
};

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

Drawing& drawing()
{
    static Drawing d = [] {
        Drawing made;
        made.document = PdfDocument::open(
            QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf"));
        made.collection = std::make_unique<MarkupCollection>(made.document);
        for (int k = 0; k < markupCount; ++k)
            made.collection->add(benchMarkupAt(0, k % 60), QString());
        made.collection->setHidesAnnotations(true);
        made.collection->withAnnotationsDisplayed(
            [&] { MarkupStore::saveSmallest(made.document, folder().filePath(QStringLiteral("First.pdf"))); });
        return made;
    }();
    return d;
}

void RepairedSave(benchmark::State& state)
{
    Drawing& d = drawing();
    const QString path = folder().filePath(QStringLiteral("Repaired.pdf"));
    for (auto _ : state)
        d.collection->withAnnotationsDisplayed([&] { MarkupStore::saveRepaired(d.document, path); });
}

void NormalSave(benchmark::State& state)
{
    Drawing& d = drawing();
    const QString path = folder().filePath(QStringLiteral("Saved.pdf"));
    for (auto _ : state)
        d.collection->withAnnotationsDisplayed([&] { MarkupStore::saveSmallest(d.document, path); });
}

} // namespace

BENCHMARK(RepairedSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NormalSave)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runWithRatios(argc, argv, {{"RepairedSave", "NormalSave"}});
}
