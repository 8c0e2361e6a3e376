// Building the structural catalogues: the first reader pays for the section tables with the
// properties computed from each steel outline (once per run, on any thread). Target: under
// 20 ms. The first build is timed once; the property computation over every steel outline
// is then timed repeatedly, since the tables themselves are built only once per process.
#include "Symbols/RebarShapes.h"
#include "Symbols/SectionProperties.h"
#include "Symbols/SteelProfiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

double firstBuildMs = 0;

void BM_SectionPropertiesOfEverySteelRow(benchmark::State& state)
{
    QList<SteelProfiles::Outline> outlines;
    for (const SteelProfiles::Section& s : SteelProfiles::all()) {
        if (SteelProfiles::steelFamilies().contains(s.family) && s.family != SteelProfiles::Family::structuralBolt)
            outlines.append(s.outline);
    }
    for (auto _ : state) {
        for (const SteelProfiles::Outline& o : outlines)
            benchmark::DoNotOptimize(SectionProperties::of(o));
    }
    state.counters["outlines"] = double(outlines.size());
    state.counters["first_build_ms"] = firstBuildMs;
}

void BM_EveryDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        for (const SteelProfiles::Section& s : SteelProfiles::all())
            benchmark::DoNotOptimize(SteelProfiles::drawing(s));
        for (const RebarShapes::Shape& shape : RebarShapes::all())
            benchmark::DoNotOptimize(RebarShapes::drawing(shape.code, std::nullopt));
    }
}

BENCHMARK(BM_SectionPropertiesOfEverySteelRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryDrawing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    const qsizetype count = SteelProfiles::all().size();
    firstBuildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("Building the catalogue of %lld sections with their computed properties: %.2f ms (target < 20 ms)\n",
                static_cast<long long>(count), firstBuildMs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
