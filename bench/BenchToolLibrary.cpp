// The tool library's two costs on the main thread: building the six built-in sets at start-up
// (symbols read and parsed from the resources, rebar and section drawings, the architectural
// stamps' texts measured; target under 20 ms), and saving the whole library after every
// change (100 tools, 10 of them carrying 500 KB snips; target under 100 ms).
#include "Symbols/BuiltinSymbols.h"
#include "ToolLibrary/BuiltinToolSets.h"
#include "ToolLibrary/ToolLibraryStore.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

double firstBuildMs = 0;

void BM_BuildBuiltinSets(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuiltinToolSets::make(BuiltinSymbols::load(BuiltinSymbols::resourceFolder())));
    state.counters["first_build_ms"] = firstBuildMs;
}

ToolLibrary largeLibrary()
{
    QByteArray snip(500 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(snip.data()), snip.size() / 4);
    ToolLibrary library = ToolLibrary::makeDefault();
    const ToolSet architectural = BuiltinToolSets::architecturalSet();
    for (int i = 0; i < 100; ++i) {
        SavedTool tool = architectural.tools[i % architectural.tools.size()];
        tool.id = QUuid::createUuid();
        if (i % 10 == 0) {
            Markup markup;
            markup.kind = MarkupKind::snip;
            markup.points = {PagePoint{-100, -50}, PagePoint{100, 50}};
            markup.snipData = snip;
            tool.markups = {markup};
        }
        library.sets.first().tools.append(tool);
    }
    return library;
}

void BM_Save100ToolsWithSnips(benchmark::State& state)
{
    const ToolLibrary library = largeLibrary();
    QTemporaryDir dir;
    ToolLibraryStore store(dir.path());
    for (auto _ : state)
        store.save(library);
}

BENCHMARK(BM_BuildBuiltinSets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save100ToolsWithSnips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    const qsizetype sets = BuiltinToolSets::all().size();
    firstBuildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("Building the %lld built-in tool sets at first use: %.2f ms (target < 20 ms)\n",
                static_cast<long long>(sets), firstBuildMs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
