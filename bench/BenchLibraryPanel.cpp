// The library panel over 200 user tools and the built-in sets: a keystroke in the filter
// with the column laid out again, one rename saved and shown, and a scroll frame of rows
// once the previews are cached (counted: a frame should draw no new preview).

#include "BenchApplication.h"
#include "ListFrames.h"

#include "Library/LibraryController.h"
#include "Library/LibraryListView.h"
#include "Library/LibraryModel.h"
#include "Library/LibraryPanel.h"

#include "MarkupModel/Markup.h"

#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

Markup box(double width, double height)
{
    Markup markup;
    markup.kind = MarkupKind::rectangle;
    markup.points = {PagePoint{0, 0}, PagePoint{width, height}};
    markup.style.lineWidth = 1;
    markup.style.opacity = 1;
    return markup;
}

struct PanelOverLibrary
{
    QTemporaryDir dir;
    LibraryController library{dir.path()};
    LibraryPanel panel{library};

    PanelOverLibrary()
    {
        ToolSet set;
        set.name = QStringLiteral("Mine");
        for (int i = 0; i < 200; ++i) {
            Markup text = box(40, 10);
            text.kind = MarkupKind::text;
            text.text = QStringLiteral("Tag %1").arg(i);
            set.tools.append(SavedTool::capturing(QStringLiteral("Tool %1").arg(i), ToolPlacementMode::stamp,
                                                  {box(60 + i % 7, 40), text}, 0));
        }
        library.replaceLibrary(ToolLibrary{1, {set}, set.id});
        panel.resize(260, 900);
        panel.show();
        QCoreApplication::processEvents();
    }
};

PanelOverLibrary& shared()
{
    static PanelOverLibrary panel;
    return panel;
}

void FilterKeystroke(benchmark::State& state)
{
    PanelOverLibrary& p = shared();
    timeFilterKeystrokes(state, *p.panel.view(),
                         {QStringLiteral("t"), QStringLiteral("to"), QStringLiteral("too"), QString()},
                         [&p](const QString& query) { p.panel.model()->setQuery(query); });
}

void RenameSavedAndShown(benchmark::State& state)
{
    PanelOverLibrary& p = shared();
    p.panel.model()->setQuery(QString());
    const QUuid id = p.library.userSets().first().tools.at(100).id;
    int i = 0;
    for (auto _ : state) {
        p.library.renameTool(id, QStringLiteral("Renamed %1").arg(i++));
        p.panel.view()->viewport()->repaint();
    }
}

void ScrollFrameRows(benchmark::State& state)
{
    PanelOverLibrary& p = shared();
    p.panel.model()->setQuery(QString());
    QScrollBar* bar = p.panel.view()->verticalScrollBar();
    // Every row once, so that the previews are cached before the frames are timed.
    for (int value = 0; value <= bar->maximum(); value += 200) {
        bar->setValue(value);
        p.panel.view()->viewport()->repaint();
    }
    const qint64 drawnBefore = p.library.previewsDrawn();
    timeScrollFrames(state, *p.panel.view());
    state.counters["previewsDrawn"] = double(p.library.previewsDrawn() - drawnBefore);
}

} // namespace

BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(RenameSavedAndShown)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollFrameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
