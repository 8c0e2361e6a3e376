// The canvas overlay over a busy sheet: an A1 drawing from the shared set with 1,000 mixed
// markups in a 1600 x 1000 pane, drawn through the committed-markup layer (tiles) and markup
// by markup, in one run.
//  - Pan: the overlay's paint per frame while the view scrolls by 40 px steps, after the
//    first view (target under 8 ms on one thread), fitted to the width and at 100 %; and
//    fitted, through the layer, with a snip of the sheet on it too.
//  - Pointer: a pointer move with the line tool armed and snapping on, handled and the
//    area it changed repainted (target under 2 ms per event).
//  - First view: configure, paint, and run the events until a paint shows every sheet tile;
//    with the 1,000 markups against the bare sheet (target at most 1.3 times). As the
//    running program has its workers (their threads kept, with their fonts); busy and bare
//    taken in turn, the ratio of their medians; and right after the program starts, each
//    view in a process of its own, taken in turn.
#include "BenchApplication.h"
#include "MixedMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/CanvasMarkupLayer.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "Snapping/VectorSnapIndex.h"
#include "SnipEngine/SnipEngine.h"

#include "BenchRatio.h"
#include "WholePicture.h"

#include "Persistence/MarkupStore.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString a1Sheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-elevations_A201_A1.pdf");
const QSize paneSize(1600, 1000);

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// With a snip too: a part of the sheet cut out and laid over another part, as a reviewer
// brings a detail next to what it explains.
std::shared_ptr<MarkupCollection> sheetWithMarkups(int count, bool withSnip = false)
{
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(a1Sheet));
    const QRectF box = collection->document().page(0).mediaBox();
    for (const Markup& markup : mixedMarkups(count, box))
        collection->add(markup, QStringLiteral("Add"));
    if (withSnip) {
        const PagePoint corner{box.left(), box.top()};
        Markup snip;
        snip.kind = MarkupKind::snip;
        snip.snipData =
            SnipEngine::extract(collection->document().page(0), PageRect::fromCorners({corner.x + 300, corner.y + 300},
                                                                                      {corner.x + 700, corner.y + 600}))
                .value_or(QByteArray());
        snip.points = {{corner.x + 900, corner.y + 500}, {corner.x + 1300, corner.y + 800}};
        collection->add(snip, QStringLiteral("Add"));
    }
    return collection;
}

struct Pane
{
    std::shared_ptr<MarkupCollection> collection;
    std::unique_ptr<DrawingView> view;
    MarkupOverlayView* overlay = nullptr;
    std::unique_ptr<CanvasController> canvas;

    explicit Pane(std::shared_ptr<MarkupCollection> over, bool configure = true) : collection(std::move(over))
    {
        view = std::make_unique<DrawingView>();
        view->resize(paneSize + QSize(view->frameWidth() * 2, view->frameWidth() * 2));
        if (configure)
            view->configure(collection->document());
        view->show();
        overlay = new MarkupOverlayView(view.get());
        canvas = std::make_unique<CanvasController>(collection);
        canvas->attach(view.get(), overlay);
        QCoreApplication::processEvents();
    }

    void waitForSheetTiles()
    {
        view->viewport()->repaint();
        while (view->pendingTileCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    // One overlay frame into an image, timed.
    double frame(QImage& image, const QRegion& exposed = QRegion())
    {
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (exposed.isEmpty()) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(image.rect(), Qt::transparent);
        } else {
            painter.setClipRegion(exposed);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(exposed.boundingRect(), Qt::transparent);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas->drawOverlayContent(painter, exposed);
        painter.end();
        return seconds(std::chrono::steady_clock::now() - start);
    }
};

// Made on first use and gone before the application.
std::unique_ptr<Pane> busyPane;
std::unique_ptr<Pane> snipPane;

Pane& sharedPane(bool withSnip = false)
{
    std::unique_ptr<Pane>& pane = withSnip ? snipPane : busyPane;
    if (!pane)
        pane = std::make_unique<Pane>(sheetWithMarkups(1000, withSnip));
    return *pane;
}

// zoom 0: fitted to the width; else view points per page point.
void pan(benchmark::State& state, bool layer, double zoom, bool withSnip = false)
{
    Pane& pane = sharedPane(withSnip);
    pane.canvas->setUsesMarkupLayer(layer);
    if (zoom > 0)
        pane.view->setScaleFactor(zoom);
    else
        pane.view->fitWidth();
    pane.waitForSheetTiles();
    QImage image(pane.overlay->size(), QImage::Format_ARGB32_Premultiplied);
    pane.frame(image); // the first view
    const QRectF page = pane.view->pageRectInView(0);
    // Sideways at 100 %, up and down when fitted to the width; back at each end.
    const bool sideways = zoom > 0;
    const double travel = sideways ? page.width() - image.width() : page.height() - image.height();
    double moved = 0;
    double direction = 1;
    double total = 0;
    for (auto _ : state) {
        if (moved + 40 * direction > travel || moved + 40 * direction < 0)
            direction = -direction;
        moved += 40 * direction;
        pane.view->scrollContent(sideways ? QPointF(40 * direction, 0) : QPointF(0, 40 * direction));
        const double time = pane.frame(image);
        total += time;
        state.SetIterationTime(time);
    }
    std::printf("pan %s%s, %s: %.2f ms per overlay frame (target < 8 ms)\n", zoom > 0 ? "at 100 %" : "fitted to width",
                withSnip ? " with a snip" : "", layer ? "through the layer" : "markup by markup",
                1000 * total / double(state.iterations()));
}

void BM_PanFittedLayer(benchmark::State& state)
{
    pan(state, true, 0);
}
void BM_PanFittedDirect(benchmark::State& state)
{
    pan(state, false, 0);
}
void BM_PanFittedLayerWithSnip(benchmark::State& state)
{
    pan(state, true, 0, true);
}
void BM_Pan100Layer(benchmark::State& state)
{
    pan(state, true, 1);
}
void BM_Pan100Direct(benchmark::State& state)
{
    pan(state, false, 1);
}

// Each event: the pointer handled (snapped, given to the line tool), then the part of the
// overlay the canvas asked to repaint drawn; markup by markup, the whole overlay, as a
// pointer move repainted it before.
void pointer(benchmark::State& state, bool layer)
{
    Pane& pane = sharedPane();
    pane.canvas->setUsesMarkupLayer(layer);
    pane.view->fitPage();
    pane.waitForSheetTiles();
    pane.canvas->setActiveToolKind(ToolKind::line);
    pane.canvas->snapIndex(0);
    QImage image(pane.overlay->size(), QImage::Format_ARGB32_Premultiplied);
    pane.frame(image);
    const QRectF page = pane.view->pageRectInView(0).intersected(QRectF(pane.overlay->rect()));
    std::vector<QPointF> path;
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 2000.0;
        path.emplace_back(page.left() + page.width() * t, page.top() + page.height() * (0.5 + 0.45 * std::sin(t * 40)));
    }
    PointerEvent event;
    event.clickCount = 0;
    std::size_t next = 0;
    double total = 0;
    int snapped = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pane.canvas->mouseMoved(path[next], event);
        QRegion exposed;
        for (const QRect& rect : pane.canvas->lastPointerRepaint())
            exposed += rect;
        if (!layer)
            pane.frame(image);
        else if (!exposed.isEmpty())
            pane.frame(image, exposed);
        const double time = seconds(std::chrono::steady_clock::now() - start);
        snapped += pane.canvas->currentSnapTarget().has_value();
        total += time;
        state.SetIterationTime(time);
        next = (next + 1) % path.size();
    }
    pane.canvas->setActiveToolKind(ToolKind::select);
    std::printf("pointer, %s: %.3f ms per event, %.0f %% snapped (target < 2 ms)\n",
                layer ? "changed area through the layer" : "whole overlay markup by markup",
                1000 * total / double(state.iterations()), 100.0 * snapped / double(state.iterations()));
}

void BM_PointerLayer(benchmark::State& state)
{
    pointer(state, true);
}
void BM_PointerDirect(benchmark::State& state)
{
    pointer(state, false);
}

// Configures the pane's view on its drawing and times it until its picture is whole.
double timeFirstView(Pane& pane)
{
    const auto start = std::chrono::steady_clock::now();
    pane.view->configure(pane.collection->document());
    paintUntilWhole(*pane.view);
    return seconds(std::chrono::steady_clock::now() - start);
}

// The first picture of a freshly opened sheet: configure, paint the viewport with the
// overlay over it, and run the event loop until a paint shows every sheet tile (the
// layer's tiles are always whole when painted).
double openAndShow(int markups, bool layer)
{
    auto collection =
        markups ? sheetWithMarkups(markups) : std::make_shared<MarkupCollection>(PdfDocument::open(a1Sheet));
    Pane pane(collection, false);
    pane.canvas->setUsesMarkupLayer(layer);
    // Each view starts on an idle pool: the snap index and tiles of the run before (or of
    // another benchmark) would otherwise still be drawing.
    waitForIdlePool();
    return timeFirstView(pane);
}

void firstView(benchmark::State& state, int markups, bool layer = true)
{
    // The running program's workers have drawn sheets before: two views, untimed, bring
    // them up (after one, a thread still meets glyphs its bands had not drawn yet).
    openAndShow(markups, layer);
    openAndShow(markups, layer);
    double total = 0;
    for (auto _ : state) {
        const double time = openAndShow(markups, layer);
        total += time;
        state.SetIterationTime(time);
    }
    std::printf("first view, %s: %.0f ms\n",
                markups ? (layer ? "1,000 markups through the layer" : "1,000 markups markup by markup") : "bare sheet",
                1000 * total / double(state.iterations()));
}

// Busy and bare views taken in turn; the ratio of the medians is printed.
void BM_FirstViewInterleaved(benchmark::State& state)
{
    for (int warm = 0; warm < 2; ++warm) {
        openAndShow(1000, true);
        openAndShow(0, true);
    }
    const auto [busyMedian, bareMedian] = mediansTakenInTurn(
        state, [] { return openAndShow(1000, true); }, [] { return openAndShow(0, true); });
    std::printf("first view, taken in turn over %lld pairs: 1,000 markups %.1f ms, bare sheet %.1f ms (medians)\n"
                "ratio of medians, first view with 1,000 markups / bare sheet = %.3f (target at most 1.3)\n",
                static_cast<long long>(state.iterations()), 1000 * busyMedian, 1000 * bareMedian,
                busyMedian / bareMedian);
}

// Right after the program starts: each view in a process of its own, which opens the saved
// drawing (with its 1,000 markups, or the bare sheet) and shows it, so that no cache of
// Qt's or MuPDF's is warm for either. The process prints its time; see coldViewMain.
constexpr const char* coldViewOption = "--cold-view";

// The seconds the view took; 0 when its process failed (its errors are passed on).
double coldView(const QString& path)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(coldViewOption), path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return 0;
    bool ok = false;
    const double milliseconds = QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok && milliseconds > 0 ? milliseconds / 1000 : 0;
}

void BM_FirstViewColdInterleaved(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString busy = folder.filePath(QStringLiteral("Busy.pdf"));
    {
        const auto collection = sheetWithMarkups(1000);
        collection->withAnnotationsDisplayed([&] { MarkupStore::save(collection->document(), busy); });
    }
    // The files read once, as a drawing just opened has been.
    if (coldView(busy) == 0 || coldView(a1Sheet) == 0) {
        state.SkipWithError("a view's process failed");
        return;
    }
    bool failed = false;
    const auto timed = [&failed](const QString& path) {
        const double time = coldView(path);
        failed = failed || time == 0;
        return time;
    };
    const auto [busyMedian, bareMedian] = mediansTakenInTurn(
        state, [&] { return timed(busy); }, [&] { return timed(a1Sheet); });
    if (failed) {
        state.SkipWithError("a view's process failed");
        return;
    }
    std::printf("first view right after the program starts, taken in turn over %lld pairs: 1,000 markups %.1f ms, "
                "bare sheet %.1f ms (medians)\n"
                "ratio of medians, first view after start with 1,000 markups / bare sheet = %.3f\n",
                static_cast<long long>(state.iterations()), 1000 * busyMedian, 1000 * bareMedian,
                busyMedian / bareMedian);
}

void BM_FirstViewMarkups(benchmark::State& state)
{
    firstView(state, 1000);
}
void BM_FirstViewMarkupsDirect(benchmark::State& state)
{
    firstView(state, 1000, false);
}
void BM_FirstViewBare(benchmark::State& state)
{
    firstView(state, 0);
}

BENCHMARK(BM_PanFittedLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PanFittedDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PanFittedLayerWithSnip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Pan100Layer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Pan100Direct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PointerLayer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PointerDirect)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(BM_FirstViewMarkups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstViewMarkupsDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstViewBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstViewInterleaved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_FirstViewColdInterleaved)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// One view in this process, started as the program starts: the workers are prepared, the
// drawing at path opened and shown in the pane at once. Prints the milliseconds from the
// view's configuring to its whole picture.
int coldViewMain(const QString& path)
{
    CanvasMarkupLayer::prepareWorkers();
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
    Pane pane(collection, false);
    std::printf("%.3f\n", 1000 * timeFirstView(pane));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], coldViewOption) == 0)
        return coldViewMain(QString::fromLocal8Bit(argv[2]));
    const int result = runWithRatios(argc, argv,
                                     {{"BM_PanFittedLayer", "BM_PanFittedDirect"},
                                      {"BM_PanFittedLayerWithSnip", "BM_PanFittedDirect"},
                                      {"BM_Pan100Layer", "BM_Pan100Direct"},
                                      {"BM_PointerLayer", "BM_PointerDirect"},
                                      {"BM_FirstViewMarkups", "BM_FirstViewBare"},
                                      {"BM_FirstViewMarkupsDirect", "BM_FirstViewBare"}});
    busyPane.reset();
    snipPane.reset();
    return result;
}
