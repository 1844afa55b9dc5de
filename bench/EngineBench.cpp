// Benchmarks of whole runs, the fixed work every run does before its first step, one agent
// step, and a short sweep. Run with: build/release/bench/morvale_bench
#include "BenchSupport.hpp"
#include "engine/MoveRules.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "engine/TieBreaks.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/StrToInt.hpp"

namespace morvale::bench {
namespace {

constexpr std::int32_t Cone = 7;

// Arguments: reference (0) or fast (1) forms, ration.
void BM_SingleRunCone(benchmark::State& state)
{
    HeadlessForm session(FastForm(state));
    session.form.SelectItem(ComboBoxId::Resource, Cone);
    World& world = *session.world;
    world.Ration = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        SingleRun(world, session.form);
        benchmark::DoNotOptimize(world.Efficiency);
    }
    LabelForm(state);
    state.counters["iterations"] = world.Iterations;
}
BENCHMARK(BM_SingleRunCone)
    ->ArgsProduct({{0, 1}, {1, 30}})
    ->ArgNames({"fast", "ration"})
    ->Unit(benchmark::kMillisecond);

// What every run of a sweep does besides its agent steps: landscape, clears, placement, food
// scans and the tie-break values.
void BM_FixedPerRunWork(benchmark::State& state)
{
    HeadlessForm session(FastForm(state));
    World& world = *session.world;
    for (auto _ : state) {
        FillCone(world, session.form);
        ClearOccupancy(world);
        ClearAgents(world);
        PlaceAgents(world);
        ComputeTotalFood(world);
        if (FastForm(state)) {
            RandomizeTieBreaksOnDemand(world);
            // A short run asks for a few dozen cells.
            for (std::int32_t i = 0; i < 40; ++i) {
                benchmark::DoNotOptimize(TieBreakAt(world, 200 + i % 5, 200 + i / 5));
            }
        } else {
            RandomizeTieBreaks(world);
        }
        ComputeTotalFood(world);
        benchmark::DoNotOptimize(world.TotalFood);
    }
    LabelForm(state);
}
BENCHMARK(BM_FixedPerRunWork)->Arg(0)->Arg(1)->ArgName("fast")->Unit(benchmark::kMicrosecond);

// One maximum-food step in the middle of the grid; crowded: every neighbour marked by another
// agent, empty: all neighbours free and equally rich, so every tie-break is compared.
void BM_MaximumFoodStep(benchmark::State& state)
{
    HeadlessForm session(FastForm(state));
    World& world = *session.world;
    FillUniform(world, session.form);
    ClearOccupancy(world);
    if (FastForm(state)) {
        RandomizeTieBreaksOnDemand(world);
    } else {
        RandomizeTieBreaks(world);
    }
    const bool crowded = state.range(1) != 0;
    for (std::int32_t i = 199; i <= 201; ++i) {
        for (std::int32_t j = 199; j <= 201; ++j) {
            world.OccupancyGrid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                crowded ? 7 : -1;
        }
    }
    world.CurrentAgent = 0;
    for (auto _ : state) {
        MoveMaximumFood(world, 200, 200);
        benchmark::DoNotOptimize(world.TargetX);
    }
    LabelForm(state);
}
BENCHMARK(BM_MaximumFoodStep)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"fast", "crowded"});

// Cone, maximum food, population 10, increment 3, fixed seed.
void BM_SweepCone(benchmark::State& state)
{
    for (auto _ : state) {
        HeadlessForm session(FastForm(state));
        session.form.SelectItem(ComboBoxId::Resource, Cone);
        session.form.SetTrackBarPosition(TrackBarId::InitialPopulation, 10);
        session.form.SetEditText(EditId::Increment, IntToStr(3));
        session.form.ButtonMultipleRunsStartClick();
        benchmark::DoNotOptimize(session.world->Runs);
        state.counters["runs"] = session.world->Runs;
    }
    LabelForm(state);
}
BENCHMARK(BM_SweepCone)->Arg(0)->Arg(1)->ArgName("fast")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvale::bench
