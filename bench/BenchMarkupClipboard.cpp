// Pasting 1,000 copied markups into another open drawing whose sheet has another scale (each
// copy a new markup read at that scale, one undo step), and undoing that paste, on panes as
// the program shows them. Target: each under 100 ms.
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "MixedMarkups.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Editing/MarkupClipboard.h"
#include "SheetView/DrawingView.h"

#include "Measurement/MeasurementInfo.h"
#include "Measurement/PageMetadata.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString planSheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-plan_A101_A2.pdf");
const QString elevationSheet = QStringLiteral(AMBRELITH_TESTDATA "/drawings/interior-elevations_A201_A1.pdf");

// The undo manager comes first: it outlives the pane whose drawing records into it.
struct Recorded
{
    UndoManager undo;
};

// A drawing calibrated to mmPerPoint before it is shown.
std::shared_ptr<MarkupCollection> calibrated(const QString& path, double mmPerPoint, UndoManager* undo)
{
    auto collection = std::make_shared<MarkupCollection>(PdfDocument::open(path));
    collection->setUndoManager(undo);
    PageMetadata metadata = collection->metadata(0);
    metadata.calibrations = {PageCalibration{mmPerPoint}};
    collection->setMetadata(metadata, 0, QStringLiteral("Calibrate"));
    return collection;
}

struct Pane : Recorded, BenchPane
{
    Pane(const QString& path, double mmPerPoint) : BenchPane(calibrated(path, mmPerPoint, &undo)) { undo.closeGroup(); }
};

// 1,000 markups of every kind, a quarter of them length, path and area measurements.
QList<Markup> copiedMarkups(const QRectF& sheet)
{
    QList<Markup> markups = mixedMarkups(1000, sheet);
    // A frame belongs to a group; the mix's loose frames would be taken off the sheet.
    for (Markup& m : markups) {
        if (m.kind == MarkupKind::groupFrame)
            m.kind = MarkupKind::rectangle;
    }
    for (int i = 0; i < markups.size(); i += 4) {
        Markup& m = markups[i];
        m.kind = MarkupKind::measurement;
        m.points = {m.points.first(), {m.points.first().x + 90, m.points.first().y + 20}};
        m.measurement = MeasurementInfo::make(i % 3 == 0 ? MeasurementType::length : MeasurementType::path, 1,
                                              MeasurementUnit::millimetres);
    }
    return markups;
}

void BM_PasteIntoAnotherDrawing(benchmark::State& state)
{
    Pane source(planSheet, 1);
    Pane target(elevationSheet, 2);
    const QList<Markup> markups = copiedMarkups(source.collection->document().page(0).mediaBox());
    for (const Markup& m : markups)
        source.collection->add(m, QStringLiteral("Add"));
    source.undo.closeGroup();
    QSet<QUuid> ids;
    for (const Markup& m : markups)
        ids.insert(m.id);
    source.canvas->select(ids);
    source.canvas->copySelection();
    const bool timesUndo = state.range(0) == 1;

    for (auto _ : state) {
        if (timesUndo)
            state.PauseTiming();
        target.canvas->pasteCopiedMarkups();
        target.undo.closeGroup();
        if (timesUndo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        target.undo.undo();
        if (!timesUndo)
            state.ResumeTiming();
    }
    target.canvas->pasteCopiedMarkups();
    state.counters["pasted"] = double(target.collection->markups(0).size());
}
BENCHMARK(BM_PasteIntoAnotherDrawing)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
