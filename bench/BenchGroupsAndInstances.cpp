// Groups and linked copies on a busy sheet:
// - the synchronisation after one member of one copy is restyled, with 20 copies of 10
//   members among 5,000 markups: the edit, the 19 siblings rewritten in the same step and
//   the step closed, as after a user's click. Target: under 16 ms, one frame.
// - the scale that governs a point, with 1,000 markups and 50 scaled groups, as the
//   measuring tools and the typed sizes ask it on every pointer move. Target: under 1 ms.
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"

#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString sheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-elevations_A201_A1.pdf");

Markup box(double x, double y, double w, double h)
{
    Markup markup;
    markup.kind = MarkupKind::rectangle;
    markup.points = {{x, y}, {x + w, y + h}};
    return markup;
}

// The undo manager comes first: it outlives the pane whose drawing records into it.
struct Recorded
{
    UndoManager undo;
};

struct Pane : Recorded, BenchPane
{
    Pane() : BenchPane(sheet, &undo) {}
};

void BM_InstanceSyncAfterEditingOneCopy(benchmark::State& state)
{
    Pane pane;
    MarkupCollection& collection = *pane.collection;
    const QRectF page = collection.document().page(0).mediaBox();
    // 20 copies of one family, 10 members each, anchored on a grid.
    const QUuid family = QUuid::createUuid();
    QList<QUuid> members;
    for (int m = 0; m < 10; ++m)
        members.append(QUuid::createUuid());
    QList<Markup> edited;
    for (int c = 0; c < 20; ++c) {
        const QUuid group = QUuid::createUuid();
        const double ax = page.left() + 60 + (c % 5) * 200, ay = page.top() + 60 + (c / 5) * 150;
        for (int m = 0; m < 10; ++m) {
            Markup markup = box(ax + (m % 5) * 25, ay + (m / 5) * 25, 20, 20);
            markup.groupID = group;
            markup.groupName = QStringLiteral("Door");
            markup.instanceID = family;
            markup.instanceMemberID = members[m];
            markup.instanceFrame = InstanceFrame{{ax, ay}, 0, std::nullopt};
            collection.add(markup, QStringLiteral("Add"));
            if (c == 0)
                edited.append(markup);
        }
    }
    // The rest of the sheet: plain markups up to 5,000.
    for (int i = 200; i < 5000; ++i) {
        const double x = page.left() + page.width() * ((i * 37) % 1000) / 1000.0;
        const double y = page.top() + page.height() * ((i * 61) % 1000) / 1000.0;
        collection.add(box(x, y, 12, 8), QStringLiteral("Add"));
    }
    pane.undo.closeGroup();
    QCoreApplication::processEvents();

    // Arg 1: a plain markup is edited instead, for the cost of one edit without siblings.
    const Markup first = state.range(0) ? collection.markups(0).last() : edited.first();
    Markup red = first;
    red.style.color = MarkupColor{1, 0, 0, 1};
    bool isRed = false;
    for (auto _ : state) {
        if (isRed)
            collection.update(first, red, QStringLiteral("Change colour"));
        else
            collection.update(red, first, QStringLiteral("Change colour"));
        isRed = !isRed;
        pane.undo.closeGroup(); // the synchronisation runs as the step closes
    }
    state.counters["siblingsInStep"] = 19;
    state.counters["syncs"] = pane.canvas->instanceSyncCount();
}
BENCHMARK(BM_InstanceSyncAfterEditingOneCopy)->Arg(0)->Arg(1)->ArgName("plainEdit")->Unit(benchmark::kMillisecond);

void BM_EffectiveCalibration(benchmark::State& state)
{
    Pane pane;
    MarkupCollection& collection = *pane.collection;
    PageMetadata metadata;
    metadata.calibrations = {PageCalibration{100 * 25.4 / 72}};
    collection.setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
    const QRectF page = collection.document().page(0).mediaBox();
    // 50 scaled groups of 4 members, and 800 plain markups.
    for (int g = 0; g < 50; ++g) {
        const QUuid group = QUuid::createUuid();
        const double x = page.left() + 40 + (g % 10) * 120, y = page.top() + 40 + (g / 10) * 120;
        for (int m = 0; m < 4; ++m) {
            Markup markup = box(x + (m % 2) * 50, y + (m / 2) * 50, 40, 40);
            markup.groupID = group;
            markup.groupMMPerPoint = (1 + g % 5) * 10 * 25.4 / 72;
            collection.add(markup, QStringLiteral("Add"));
        }
    }
    for (int i = 200; i < 1000; ++i) {
        const double x = page.left() + page.width() * ((i * 37) % 1000) / 1000.0;
        const double y = page.top() + page.height() * ((i * 61) % 1000) / 1000.0;
        collection.add(box(x, y, 12, 8), QStringLiteral("Add"));
    }
    pane.undo.closeGroup();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const PagePoint point{page.left() + (i * 13) % 1200, page.top() + (i * 7) % 700};
        benchmark::DoNotOptimize(pane.canvas->effectiveCalibration(point, 0));
        ++i;
    }
}
BENCHMARK(BM_EffectiveCalibration)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
