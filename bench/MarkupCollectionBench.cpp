// Opening a drawing into the live document model against MuPDF alone walking every page's
// /Annots and reading each "/MarkupData" string: a 100-sheet A1 drawing carrying 10,000
// markups of mixed kinds, made here once and written to a temporary file. Both sides open
// the file afresh on every iteration.

#include "BenchRatio.h"
#include "BlankPdf.h"

#include "MarkupModel/Markup.h"
#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// walkWithMupdf must find kSheets × kMarkupsPerSheet = 10,000 strings, and openCollection checks
// for kMarkupsPerSheet markups on the last sheet.
constexpr int kSheets = 100;
constexpr int kMarkupsPerSheet = 100;

// The kind cycles through the 12 entries by n. Of a sheet's 100 markups, the first four kinds get
// 9 each and the rest 8 (100 = 12 × 8 + 4). Colour, width and anchor come from random, so the
// result depends on the order of calls.
Markup mixedMarkup(int sheet, int n, QRandomGenerator& random)
{
    static const MarkupKind kinds[] = {
        MarkupKind::rectangle, MarkupKind::line,    MarkupKind::arrow,         MarkupKind::pen,
        MarkupKind::polyline,  MarkupKind::polygon, MarkupKind::text,          MarkupKind::callout,
        MarkupKind::cloud,     MarkupKind::ellipse, MarkupKind::textHighlight, MarkupKind::measurement,
    };
    Markup m;
    m.pageIndex = sheet;
    m.kind = kinds[n % std::size(kinds)];
    m.style.color = {random.bounded(1.0), random.bounded(1.0), random.bounded(1.0), 1};
    m.style.lineWidth = 0.5 + random.bounded(3.0);
    // The anchor lies in [50, 2250) by [50, 1550). Each near() call draws fresh values up to 120
    // by 80 beyond it, staying inside the 2384 by 1684 sheet.
    const double x = 50 + random.bounded(2200.0), y = 50 + random.bounded(1500.0);
    const auto near = [&] { return PagePoint{x + random.bounded(120.0), y + random.bounded(80.0)}; };
    switch (m.kind) {
    case MarkupKind::pen:
        // A pen gets 60 points on a sine wave: x steps by 1.5 (88.5 points in all) and y swings
        // ±10.
        for (int i = 0; i < 60; ++i)
            m.points.append({x + i * 1.5, y + 10 * std::sin(i * 0.3)});
        break;
    case MarkupKind::polyline:
    case MarkupKind::polygon:
    case MarkupKind::cloud:
        for (int i = 0; i < 6; ++i)
            m.points.append(near());
        break;
    case MarkupKind::callout:
        // Two fixed corners followed by two random nearby points; the markup's index becomes its
        // number.
        m.points = {{x, y}, {x + 120, y + 40}, near(), near()};
        m.text = QStringLiteral("Check anchor bolts — see detail 4/S-501");
        m.number = n;
        break;
    case MarkupKind::text:
        m.points = {{x, y}, {x + 160, y + 30}};
        m.text = QStringLiteral("Bewehrung prüfen, Ø12 @ 150");
        m.fontSize = 12;
        break;
    case MarkupKind::textHighlight:
        m.points = {{x, y}, {x + 80, y + 10}, {x, y - 14}, {x + 60, y - 4}};
        m.text = QStringLiteral("GENERAL NOTES");
        break;
    case MarkupKind::measurement:
        m.points = {near(), near()};
        m.measurement = MeasurementInfo();
        m.label = QStringLiteral("Span %1").arg(n);
        break;
    // The remaining kinds (rectangle, line, arrow, ellipse) get two points: the anchor and one
    // near it.
    default:
        m.points = {{x, y}, near()};
        break;
    }
    return m;
}

// The collection lives only in the inner block, so it is destroyed before doc.save writes the
// file.
QString makeDrawing(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("hundred-sheets.pdf"));
    PdfDocument doc = PdfDocument::openBytes(blankPdf(kSheets, QRectF(0, 0, 2384, 1684)), "hundred-sheets.pdf");
    {
        MarkupCollection collection(doc);
        // Fixed seed, so every run writes the same drawing.
        QRandomGenerator random(42);
        for (int sheet = 0; sheet < kSheets; ++sheet) {
            for (int n = 0; n < kMarkupsPerSheet; ++n)
                collection.add(mixedMarkup(sheet, n, random), QStringLiteral("Add markup"));
        }
    }
    doc.save(path, {});
    return path;
}

// Set by main before the benchmarks run; each benchmark opens this file afresh.
QString g_path;

// One open of the drawing into the live model; false when markups were lost.
bool openCollection()
{
    const PdfDocument doc = PdfDocument::open(g_path);
    MarkupCollection collection(doc);
    // Only the last sheet is counted, and it must hold exactly kMarkupsPerSheet markups; sheets 0
    // to 98 are not checked.
    return collection.markupsInDrawOrder(kSheets - 1).size() == kMarkupsPerSheet;
}

// MuPDF alone: open, walk every page's /Annots reading each "/MarkupData" string, close.
int walkWithMupdf(fz_context* ctx, const QByteArray& path)
{
    // The bytes are summed so the decoding of each string cannot be optimised away.
    size_t bytes = 0;
    int strings = 0;
    pdf_document* doc = pdf_open_document(ctx, path.constData());
    const int pages = pdf_count_pages(ctx, doc);
    for (int i = 0; i < pages; ++i) {
        pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, doc, i), PDF_NAME(Annots));
        // An /Annots entry that is missing or not an array gives a length of 0, so such pages are
        // skipped.
        const int n = pdf_array_len(ctx, annots);
        for (int k = 0; k < n; ++k) {
            pdf_obj* value = pdf_dict_gets(ctx, pdf_array_get(ctx, annots, k), "MarkupData");
            // Only string values count; annotations without the key, or with a value of another
            // type, are skipped.
            if (pdf_is_string(ctx, value)) {
                bytes += strlen(pdf_to_text_string(ctx, value));
                ++strings;
            }
        }
    }
    pdf_drop_document(ctx, doc);
    benchmark::DoNotOptimize(bytes);
    return strings;
}

void CollectionOpen(benchmark::State& state)
{
    for (auto _ : state) {
        if (!openCollection())
            state.SkipWithError("markups were lost");
    }
}

void MupdfWalk(benchmark::State& state)
{
    // One context is made before the loop and reused, so its creation and release are not timed.
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    const QByteArray path = QFile::encodeName(g_path);
    for (auto _ : state) {
        // Each walk must count all 10,000 strings, or the run is marked as failed.
        if (walkWithMupdf(ctx, path) != kSheets * kMarkupsPerSheet)
            state.SkipWithError("strings were missed");
    }
    fz_drop_context(ctx);
}

// The two sides one after the other in every iteration, so that both see the same load
// on a busy machine; the counter is the ratio of their summed times.
void OpenToWalkInterleaved(benchmark::State& state)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    const QByteArray path = QFile::encodeName(g_path);
    // The sums run over all iterations; unlike the two benchmarks above, this one does not check
    // either side's result.
    double open = 0, walk = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        openCollection();
        open += double(timer.nsecsElapsed());
        timer.restart();
        walkWithMupdf(ctx, path);
        walk += double(timer.nsecsElapsed());
    }
    fz_drop_context(ctx);
    // Ratio of the summed times: for example, 600 ms of opening against 200 ms of walking gives 3.
    // It is 0 when the walk took no measurable time.
    state.counters["openToWalk"] = walk > 0 ? open / walk : 0;
}

} // namespace

BENCHMARK(CollectionOpen)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(MupdfWalk)->Unit(benchmark::kMillisecond)->MinTime(3.0);
// Twice the others' minimum time, since each iteration runs both sides.
BENCHMARK(OpenToWalkInterleaved)->Unit(benchmark::kMillisecond)->MinTime(6.0);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // dir must outlive every benchmark, because g_path points into it; it is removed when main
    // returns.
    QTemporaryDir dir;
    g_path = makeDrawing(dir);
    std::printf("drawing: %d sheets, %d markups, %lld bytes\n", kSheets, kSheets * kMarkupsPerSheet,
                static_cast<long long>(QFileInfo(g_path).size()));
    return runWithRatios(argc, argv, {{"CollectionOpen", "MupdfWalk"}});
}
