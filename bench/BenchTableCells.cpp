// Typing through a table: Tab from cell to cell of a 40 × 10 table with text in every
// cell, on a real sheet in a 1600 × 1000 view. One iteration types a letter, presses Tab
// (the cell is committed as one step, its rows refitted) and runs until the next cell's
// editor shows and the pane has repainted. Target: under 16 ms, one frame.
#include "BenchApplication.h"
#include "BenchPane.h"
#include "BenchRatio.h"
#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "SheetView/DrawingView.h"
#include "Tools/TextEditingSession.h"

#include "Pdf/PdfDocument.h"
#include "Pdf/PdfPage.h"
#include "Persistence/MarkupCollection.h"
#include "Persistence/UndoManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_TabThroughTableCells(benchmark::State& state)
{
    UndoManager undo;
    BenchPane pane(QStringLiteral(AMBRELITH_TESTDATA "/drawings/schematic_A10-MICRO_RevB_A2_notext_dense.pdf"), &undo);
    pane.view.fitPage();

    // 10 columns of 60 points by 40 rows of 14 points, from the sheet's top-left corner.
    const QRectF box = pane.collection->document().page(0).mediaBox();
    Markup table;
    table.kind = MarkupKind::table;
    table.points = {{box.left() + 40, box.bottom() - 40}, {box.left() + 640, box.bottom() - 600}};
    table.fontSize = 9;
    table.table = TableGrid::uniform(10, 40, 1);
    for (qsizetype i = 0; i < table.table->cells.size(); ++i)
        table.table->cells[i].text = QStringLiteral("Cell %1").arg(i);
    pane.collection->add(table, QStringLiteral("Add table"));
    QCoreApplication::processEvents();

    const auto editor = [&] { return pane.canvas->textSession() ? pane.canvas->textSession()->editor() : nullptr; };
    const auto key = [&](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(editor(), &press);
    };
    pane.canvas->beginCellEdit(table.id, TableCellRef{0, 0});
    QCoreApplication::processEvents();
    qint64 steps = 0;
    for (auto _ : state) {
        if (!editor()) {
            state.PauseTiming();
            pane.canvas->beginCellEdit(table.id, TableCellRef{0, 0});
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        key(Qt::Key_X, QStringLiteral("x"));
        key(Qt::Key_Tab, QStringLiteral("\t"));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor());
        ++steps;
    }
    state.counters["steps"] = double(undo.stack()->count());
    state.counters["cells"] = double(steps);
}
BENCHMARK(BM_TabThroughTableCells)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    return runWithRatios(argc, argv, {});
}
