// Stored markups no person draws (a pen stroke of a million points, a cloud round a square
// ten million points wide, a hatched polygon of a million points, …) drawn into a 1600 x 1000
// pane at fit and at 800 % (the middle of an A1 sheet), in bands as the markup tiles draw them, and
// decoded from their stored records, and hit tested and measured as a pointer move does. Each reports its process's
// peak resident memory during the run ("peakMB"). Aim: under one frame (16 ms) per paint and under 200 MB for the
// process.
#include "Export/Flattener.h"
#include "MarkupModel/Markup.h"
#include "PathologicalMarkups.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCarrier.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/MarkupStore.h"
#include "Rendering/MarkupRenderer.h"
#include "Snapping/MarkupSnapPoints.h"
#include "TestPdfs.h"
#include "ToolLibrary/SavedTool.h"
#include "ToolLibrary/ToolPreview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const QRectF sheet(0, 0, 2384, 1684); // A1 landscape, points
const QSize pane(1600, 1000);

// Peak resident memory since the last reset, in megabytes (Linux).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void resetPeak()
{
    // Memory freed by the setup (the encoded record's parsed form) goes back to the system
    // first, so that the peak is this benchmark's own.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Page space to the pane: the sheet fitted (zoom 0) or at zoom times 100 % round its centre.
QTransform view(double zoom)
{
    const double scale = zoom > 0 ? zoom : std::min(pane.width() / sheet.width(), pane.height() / sheet.height());
    QTransform t;
    t.translate(pane.width() / 2.0, pane.height() / 2.0);
    t.scale(scale, -scale);
    t.translate(-sheet.center().x(), -sheet.center().y());
    return t;
}

const QList<PathologicalMarkup>& cases()
{
    static const QList<PathologicalMarkup> table = pathologicalMarkups(sheet);
    return table;
}

void drawing(benchmark::State& state, qsizetype index, double zoom)
{
    const Markup& markup = cases()[index].markup;
    QImage image(pane, QImage::Format_ARGB32_Premultiplied);
    resetPeak();
    // As the markup tiles draw it: in bands 512 pixels wide and 128 high, one after another
    // (the pane's total; the tiles share the bands out over the workers).
    constexpr int bandWidth = 512, bandHeight = 128;
    const auto paint = [&] {
        image.fill(Qt::transparent);
        for (int top = 0; top < pane.height(); top += bandHeight) {
            for (int left = 0; left < pane.width(); left += bandWidth) {
                QImage band = image.copy(left, top, bandWidth, bandHeight);
                QPainter painter(&band);
                painter.setTransform(view(zoom) * QTransform::fromTranslate(-left, -top));
                MarkupRenderer::draw(painter, markup, 0);
            }
        }
    };
    // The first paint of a markup at a scale also indexes it for that scale (kept while the
    // markup is unchanged): measured apart ("firstMs").
    QElapsedTimer first;
    first.start();
    paint();
    state.counters["firstMs"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        paint();
    state.counters["peakMB"] = peakMegabytes();
}

void decoding(benchmark::State& state, qsizetype index)
{
    const QByteArray record = cases()[index].markup.encodedJSON();
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkupCarrier::decodeStored(record));
    state.counters["peakMB"] = peakMegabytes();
    state.counters["recordMB"] = double(record.size()) / (1024 * 1024);
}

// What a pointer move over the markup costs the model: a hit test near the sheet's centre
// and the markup's drawn bounds.
void measuring(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    const PagePoint at{sheet.center().x() + 37, sheet.center().y() + 11};
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(markup.hitTest(at, 4));
        benchmark::DoNotOptimize(markup.renderBounds());
    }
    state.counters["peakMB"] = peakMegabytes();
}

// What a pointer move near the markup costs snapping: the markup's nearest snap point within
// a few points of a spot on the sheet (the canvas asks every markup whose bounds reach the
// pointer).
void snapping(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    const PagePoint at{sheet.center().x() + 37, sheet.center().y() + 11};
    resetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkupSnapPoints::nearest(markup, at, 6));
    state.counters["peakMB"] = peakMegabytes();
}

// What the markups list works out for the markup once, when it is added or changed: its
// row's texts, value and number, and the text its filter looks in.
void listEntry(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(markup.listTypeName());
        benchmark::DoNotOptimize(markup.listTextShown());
        benchmark::DoNotOptimize(markup.listLabel());
        benchmark::DoNotOptimize(markup.listValue());
        benchmark::DoNotOptimize(markup.listNumber());
        benchmark::DoNotOptimize(markup.matchesListFilter(QStringLiteral("gas")));
    }
    state.counters["peakMB"] = peakMegabytes();
}

// What a paint of the markup's row in the markups list costs: its text drawn as the list
// draws it, two lines at most.
void listRow(benchmark::State& state, qsizetype index)
{
    const std::optional<QString> text = cases()[index].markup.listTextShown();
    QImage row(360, 40, QImage::Format_ARGB32_Premultiplied);
    resetPeak();
    for (auto _ : state) {
        if (!text)
            continue;
        QPainter painter(&row);
        const QFontMetrics metrics(painter.font());
        benchmark::DoNotOptimize(metrics.horizontalAdvance(*text));
        painter.drawText(QRect(0, 0, row.width(), row.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         *text);
    }
    state.counters["peakMB"] = peakMegabytes();
}

// The markup's thumbnail as the markups list and the tool library draw it: the markup taken
// as a tool and drawn into a 48 x 32 point picture at two pixels a point.
void thumbnail(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    resetPeak();
    for (auto _ : state) {
        const SavedTool tool = SavedTool::capturing(QString(), ToolPlacementMode::stamp, {markup}, 0);
        benchmark::DoNotOptimize(ToolPreview::image(tool, QSizeF(48, 32), 2));
    }
    state.counters["peakMB"] = peakMegabytes();
}

// A one-sheet drawing holding the markup, made anew for each run so that its appearance is
// drawn each time.
struct OneSheet
{
    PdfDocument document;
    std::unique_ptr<MarkupCollection> collection;
};

OneSheet oneSheet(const Markup& markup)
{
    OneSheet made;
    made.document = PdfDocument::openBytes(blankPdf(1, sheet), "Plan.pdf");
    made.collection = std::make_unique<MarkupCollection>(made.document);
    made.collection->add(markup, QString());
    return made;
}

// Saving the drawing with the markup: its appearance stream drawn and the file written,
// read back and checked. Reports the file's size ("fileMB"; the record is "recordMB").
void saving(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Plan.pdf"));
    resetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        OneSheet drawing = oneSheet(markup);
        state.ResumeTiming();
        MarkupStore::save(drawing.document, path);
        state.PauseTiming();
        drawing = OneSheet();
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peakMegabytes();
    state.counters["fileMB"] = double(QFileInfo(path).size()) / (1024 * 1024);
    state.counters["recordMB"] = double(markup.encodedJSON().size()) / (1024 * 1024);
}

// Flattening the sheet with the markup drawn into its content, written to a file.
void flattening(benchmark::State& state, qsizetype index)
{
    const Markup& markup = cases()[index].markup;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Plan flattened.pdf"));
    OneSheet drawing = oneSheet(markup);
    resetPeak();
    for (auto _ : state)
        Flattener::exportFlattened(*drawing.collection, {0}, path);
    state.counters["peakMB"] = peakMegabytes();
    state.counters["fileMB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}

void registerAll()
{
    for (qsizetype i = 0; i < cases().size(); ++i) {
        const std::string name = cases()[i].name.toStdString();
        benchmark::RegisterBenchmark(("Draw at fit/" + name).c_str(), drawing, i, 0.0)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(("Draw at 800 %/" + name).c_str(), drawing, i, 8.0)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(("Decode/" + name).c_str(), decoding, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Hit test and bounds/" + name).c_str(), measuring, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Snap near/" + name).c_str(), snapping, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("List entry/" + name).c_str(), listEntry, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("List row/" + name).c_str(), listRow, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Thumbnail/" + name).c_str(), thumbnail, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Save/" + name).c_str(), saving, i)->Unit(benchmark::kMillisecond)->Iterations(2);
        benchmark::RegisterBenchmark(("Flatten/" + name).c_str(), flattening, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
