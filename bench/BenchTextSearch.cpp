// Text search over a 300-sheet document of plain text (about 3,500 characters a sheet in
// Helvetica): the first find of a word (every sheet's text read), a later query over the
// kept text, what a keystroke in the search field costs the main thread while a find runs,
// and the longest turn of the main thread while 50,000 matches arrive at the bar and the
// sheet's tints.

#include "BenchApplication.h"

#include "Canvas/CanvasController.h"
#include "Canvas/MarkupOverlayView.h"
#include "Navigation/TextSearchEngine.h"
#include "Panels/SearchBar.h"
#include "Panels/SearchSession.h"
#include "Pdf/PdfDocument.h"
#include "Persistence/MarkupCollection.h"
#include "SheetView/DrawingView.h"
#include "Widgets/ChromePanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// A PDF of pages of text lines: lines × words per line, the words taken in turn.
QByteArray textDocument(int pages, int lines, const QList<QByteArray>& words, int wordsPerLine)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    QByteArray kids;
    int next = 0;
    for (int p = 0; p < pages; ++p) {
        QByteArray content = "BT /F1 7 Tf 20 810 Td 8.4 TL\n";
        for (int l = 0; l < lines; ++l) {
            QByteArray line;
            for (int w = 0; w < wordsPerLine; ++w)
                line += words[next++ % words.size()] + ' ';
            content += "(" + line + ") Tj T*\n";
        }
        content += "ET\n";
        const int page = int(objects.size()) + 1;
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 842] /Contents " +
                       QByteArray::number(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += QByteArray::number(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

const QList<QByteArray> notes{
    "GENERAL", "NOTES",         "ALL", "DIMENSIONS", "IN",   "MILLIMETRES", "UNLESS", "NOTED", "CONCRETE",   "GRADE",
    "C32/40",  "REINFORCEMENT", "TO",  "BS",         "4449", "BEAM",        "COLUMN", "SLAB",  "FOUNDATION", "DETAIL"};

// 300 sheets, 50 lines of 10 words: about 3,500 characters a sheet.
const QByteArray& document300()
{
    static const QByteArray bytes = textDocument(300, 50, notes, 10);
    return bytes;
}

void FirstFind300(benchmark::State& state)
{
    for (auto _ : state) {
        TextSearchEngine engine(document300(), QStringLiteral("notes.pdf"));
        benchmark::DoNotOptimize(engine.find(QStringLiteral("foundation"))->size());
    }
}

void NextQuery300(benchmark::State& state)
{
    TextSearchEngine engine(document300(), QStringLiteral("notes.pdf"));
    engine.find(QStringLiteral("foundation"));
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.find(QStringLiteral("reinforcement to"))->size());
}

// A pane over a drawing with its search open; the bar's field.
struct SearchPane
{
    explicit SearchPane(const QByteArray& pdf)
        : collection(std::make_shared<MarkupCollection>(PdfDocument::openBytes(pdf, QStringLiteral("notes.pdf"))))
    {
        view = std::make_unique<DrawingView>();
        view->resize(1000, 800);
        view->configure(collection->document());
        view->show();
        overlay = new MarkupOverlayView(view.get());
        canvas = std::make_unique<CanvasController>(collection);
        canvas->attach(view.get(), overlay);
        QCoreApplication::processEvents();
        session = SearchSession::begin(*canvas);
        QCoreApplication::processEvents();
        bar = qobject_cast<SearchBar*>(overlay->sessionPanel(session)->content());
    }

    void type(QChar letter) const
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(bar->field(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(bar->field(), &release);
    }

    std::shared_ptr<MarkupCollection> collection;
    std::unique_ptr<DrawingView> view;
    MarkupOverlayView* overlay = nullptr;
    std::unique_ptr<CanvasController> canvas;
    SearchSession* session = nullptr;
    SearchBar* bar = nullptr;
};

// A keystroke while the first find over the 300 sheets runs on the worker: the keystroke
// alone, timed by hand, since the pane around it is made and torn down in every iteration.
void KeystrokeWhileFinding300(benchmark::State& state)
{
    for (auto _ : state) {
        SearchPane pane(document300());
        bool started = false;
        QObject::connect(pane.session, &SearchSession::findStarted, [&] { started = true; });
        pane.type('b');
        pane.type('e');
        while (!started)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QElapsedTimer keystroke;
        keystroke.start();
        pane.type('a');
        state.SetIterationTime(double(keystroke.nsecsElapsed()) / 1e9);
        pane.canvas->endSession(pane.session);
        QCoreApplication::processEvents();
    }
}

// The longest single turn of the main thread from the find's start until its 50,000
// matches are shown (count, list model, tints), once the sheet itself is drawn.
void Deliver50000Matches(benchmark::State& state)
{
    static const QByteArray crowded = textDocument(25, 100, {"WALL"}, 20);
    for (auto _ : state) {
        SearchPane pane(crowded);
        bool finished = false;
        QObject::connect(pane.session, &SearchSession::finished, [&] { finished = true; });
        pane.view->viewport()->repaint();
        while (pane.view->pendingTileCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        pane.view->viewport()->repaint();
        pane.session->setQuery(QStringLiteral("wall"));
        double longest = 0;
        while (!finished) {
            // Turns that never wait for an event: each one's time is work of the main thread.
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, turn.nsecsElapsed() / 1e9);
            QThread::usleep(200);
        }
        pane.view->viewport()->repaint();
        state.counters["matches"] = double(pane.session->matches().size());
        state.SetIterationTime(longest);
    }
}

} // namespace

BENCHMARK(FirstFind300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NextQuery300)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(KeystrokeWhileFinding300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Deliver50000Matches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
