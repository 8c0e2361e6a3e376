// Printing the densest shared sheet with 1,000 markups on it:
// - the print tab's preview of its first page (aim: 250 ms), drawn again whenever a choice
//   changes what it shows;
// - the sheet printed to a PDF file on A1, as the print dialog's "Print to File" writes it.

#include "BenchApplication.h"
#include "BenchRatio.h"

#include "Output/PrintOptionsTab.h"

#include "Export/PrintJob.h"
#include "Export/PrintSettings.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

namespace {

std::shared_ptr<MarkupCollection> denseSheet()
{
    // Built on the first call only and kept in a function-local static, so both benchmarks and
    // every call to sheetSettings share one collection of the sheet and its 1,000 markups.
    static std::shared_ptr<MarkupCollection> collection = [] {
        auto made = std::make_shared<MarkupCollection>(PdfDocument::open(
            QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf")));
        const QRectF box = made->document().page(0).mediaBox();
        for (int i = 0; i < 1000; ++i) {
            Markup markup;
            // Kinds cycle with i % 3 (rectangle, line, ellipse). The position takes a step of 37
            // and 61 hundredths of the box modulo 100, plus a small offset. For example, i = 3
            // gives a rectangle at x = left + 0.11 × width + 3, y = top + 0.83 × height + 3,
            // spanning 40 by 25.
            markup.kind = i % 3 == 0 ? MarkupKind::rectangle : (i % 3 == 1 ? MarkupKind::line : MarkupKind::ellipse);
            const double x = box.left() + box.width() * ((i * 37) % 100) / 100.0 + (i % 7);
            const double y = box.top() + box.height() * ((i * 61) % 100) / 100.0 + (i % 11);
            markup.points = {{x, y}, {x + 40, y + 25}};
            made->add(markup, QStringLiteral("Add"));
        }
        return made;
    }();
    return collection;
}

std::shared_ptr<PrintSettings> sheetSettings()
{
    auto settings = std::make_shared<PrintSettings>(1, 0, QStringLiteral("A10"), false);
    const PdfDocument document = denseSheet()->document();
    // The lambda holds its own copy of the document and reports each requested page's display
    // size.
    settings->sheetSize = [document](int index) { return std::optional<QSizeF>(document.page(index).displaySize()); };
    return settings;
}

void TabPreview(benchmark::State& state)
{
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The tab is built once, outside the timed loop, so each iteration measures only the preview
    // render.
    PrintOptionsTab tab(sheetSettings(), denseSheet(), printer, [] { return QString(); });
    for (auto _ : state)
        benchmark::DoNotOptimize(tab.renderPreview(200));
}

void PrintToA1File(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("A10 printed.pdf"));
    const std::shared_ptr<PrintSettings> settings = sheetSettings();
    // A1's size in points is portrait; transposing it gives the landscape sheet.
    const QSizeF a1 = QPageSize(QPageSize::A1).sizePoints().transposed();
    for (auto _ : state)
        PrintJob::writeTo(*denseSheet(), *settings, a1, QRectF(QPointF(0, 0), a1), path);
}

} // namespace

BENCHMARK(TabPreview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PrintToA1File)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    // No pairs are given, so no ratio lines are printed after the console report.
    return runWithRatios(argc, argv, {});
}
