// The Patches landscape in its plain long double form (form:0) beside the fast one (form:1) at
// a few counts and widths, with how many deviates in a million the fast form recomputes in
// long double. Run with: build/release/bench/morvale_bench --benchmark_filter=Patches
#include "BenchSupport.hpp"
#include "landscapes/Patches.hpp"

namespace morvale::bench {
namespace {

// Arguments: form, patch count, width.
void BM_PatchesLandscape(benchmark::State& state)
{
    auto world = MakeWorld();
    FixedClock clock(5);
    world->SeedClock = &clock;
    world->Policy.referenceForms = !FastForm(state);
    const LandscapeSettings settings{static_cast<std::int32_t>(state.range(1)),
                                     static_cast<std::int32_t>(state.range(2))};
    double deviates = 0;
    double recomputed = 0;
    for (auto _ : state) {
        // Patches add to the grid: start each landscape from an empty one, as cells would
        // otherwise grow without bound.
        for (auto& column : world->ResourceGrid) {
            column.fill(0);
        }
        const PatchDrawCounts counts = FillPatchesCounted(*world, settings).counts;
        deviates += static_cast<double>(counts.deviates);
        recomputed += static_cast<double>(counts.recomputed);
        benchmark::DoNotOptimize(world->ResourceGrid[200][200]);
    }
    state.SetLabel(FastForm(state) ? "fast" : "reference");
    if (deviates > 0) {
        state.counters["recomputed_per_million"] = recomputed / deviates * 1e6;
    }
}
BENCHMARK(BM_PatchesLandscape)
    ->ArgsProduct({{0, 1}, {1, 7}, {15}})
    ->Args({0, 100, 40})
    ->Args({1, 100, 40})
    ->Args({0, 7, 0})
    ->Args({1, 7, 0})
    ->Args({0, 5, 3000})
    ->Args({1, 5, 3000})
    ->ArgNames({"form", "patches", "width"})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvale::bench
