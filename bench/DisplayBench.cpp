// Benchmarks of the landscapes and of drawing the whole grid.
#include "BenchSupport.hpp"
#include "display/GridDisplay.hpp"
#include "landscapes/ResourceGenerators.hpp"

namespace morvale::bench {
namespace {

// Arguments: reference (0) or fast (1) forms, landscape index.
void BM_Landscape(benchmark::State& state)
{
    // Only the first argument is passed, so wideCode stays true and the fast form here runs as
    // form 2 does elsewhere, not form 1.
    HeadlessForm session(FastForm(state));
    const auto& entry = ResourceGenerators[static_cast<std::size_t>(state.range(1))];
    for (auto _ : state) {
        entry.generate(*session.world, LandscapeSettings{});
        benchmark::DoNotOptimize(session.world->ResourceGrid[200][200]);
    }
    state.SetLabel(std::string(FastForm(state) ? "fast " : "reference ") +
                   std::string(entry.cliName));
}
// Two forms times ten landscapes make 20 benchmarks; index 9 is not among them.
BENCHMARK(BM_Landscape)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}})
    ->ArgNames({"fast", "landscape"})
    ->Unit(benchmark::kMicrosecond);

// The cone is laid once before the loop, so the time covers only PlotResource redrawing an
// unchanged grid, in the fast forms that HeadlessForm defaults to.
void BM_PlotResource(benchmark::State& state)
{
    HeadlessForm session;
    FillCone(*session.world, LandscapeSettings{});
    for (auto _ : state) {
        PlotResource(*session.world, session.form);
        benchmark::DoNotOptimize(session.form.ClientCanvas().Data());
    }
}
BENCHMARK(BM_PlotResource)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace morvale::bench
