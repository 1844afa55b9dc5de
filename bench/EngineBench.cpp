// Benchmarks of whole runs, the fixed work every run does before its first step, one agent
// step for every move rule and the 20-million-step run (also with a series recorder), each in
// today's reference form beside the fast one (without and with its AVX2 paths); the sweeps are in
// WorkloadBench.cpp. Run with:
// build/release/bench/morvale_bench
#include "BenchSupport.hpp"
#include "engine/FastStep.hpp"
#include "engine/MoveRules.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "engine/SeriesRecorder.hpp"
#include "engine/TieBreaks.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/NullWindow.hpp"

namespace morvale::bench {
namespace {

constexpr std::int32_t Cone = 7;

// Arguments: reference (0) or fast (1) forms, ration.
void BM_SingleRunCone(benchmark::State& state)
{
    HeadlessForm session(FastForm(state), WideForm(state));
    // As morvale-cli runs it: nobody sees the canvas (the reference form draws regardless).
    session.host.SetCanvasSeen(false);
    session.form.SelectItem(ComboBoxId::Resource, Cone);
    World& world = *session.world;
    world.Ration = static_cast<std::int32_t>(state.range(1));
    for (auto _ : state) {
        SingleRun(world, session.form);
        benchmark::DoNotOptimize(world.Efficiency);
    }
    LabelForm(state);
    state.counters["iterations"] = world.Iterations;
    // Every agent steps once per iteration up to and including the one it dies in.
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(world.SurvivalSum),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SingleRunCone)
    ->ArgsProduct({Forms, {1, 30}})
    ->ArgNames({"form", "ration"})
    ->Unit(benchmark::kMillisecond);

// What every run of a sweep does besides its agent steps: landscape, clears, placement, food
// scans and the tie-break values.
void BM_FixedPerRunWork(benchmark::State& state)
{
    HeadlessForm session(FastForm(state));
    World& world = *session.world;
    for (auto _ : state) {
        FillCone(world, LandscapeSettings{});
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

// Drawing a run's whole tie-break table at once, as a sweep's long runs do (the fast form's only
// per-run cost that grows with the grid rather than with the run).
void BM_CompleteTieBreaks(benchmark::State& state)
{
    auto world = MakeWorld();
    world->Policy.wideCode = WideForm(state);
    world->Generator.Seed(1);
    for (auto _ : state) {
        RandomizeTieBreaksAtOnce(*world);
        benchmark::DoNotOptimize(world->TieBreakGrid[399][399]);
    }
    LabelForm(state);
}
BENCHMARK(BM_CompleteTieBreaks)->Arg(1)->Arg(2)->ArgName("form")->Unit(benchmark::kMicrosecond);

// One maximum-food step in the middle of the grid; crowded: every neighbour marked by another
// agent, empty: all neighbours free and equally rich, so every tie-break is compared.
void BM_MaximumFoodStep(benchmark::State& state)
{
    HeadlessForm session(FastForm(state));
    World& world = *session.world;
    FillUniform(world, LandscapeSettings{});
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

// 20 million agent steps: Cone, maximum food, ration 0 (nobody starves), population 50, stopped
// after iteration 400,000 as `morvale-cli run --max-iterations 400000` stops it.
void BM_TwentyMillionSteps(benchmark::State& state)
{
    for (auto _ : state) {
        HeadlessForm session(FastForm(state), WideForm(state));
        session.host.SetCanvasSeen(false);
        World& world = *session.world;
        session.form.SelectItem(ComboBoxId::Resource, Cone);
        // As morvale-cli sets them: the ration track bar does not go down to 0.
        world.Population = 50;
        world.Ration = 0;
        session.host.EveryPump([&world](TForm1&, int) {
            if (world.Iterations > 400000) {
                world.StopRequested = 1;
            }
        });
        session.form.ButtonStartClick();
        benchmark::DoNotOptimize(world.TotalFood);
        state.counters["iterations"] = world.Iterations;
    }
    state.counters["per_step"] =
        benchmark::Counter(2e7 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    LabelForm(state);
}
BENCHMARK(BM_TwentyMillionSteps)
    ->ArgsProduct({Forms})
    ->ArgName("form")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The 20-million-step run in the fast form with AVX2, observed by a series recorder. Arguments:
// a row every this many iterations (0 with no agent records: no recorder at all, the run as
// above), and agent records (1) or not (0).
void BM_TwentyMillionStepsRecorded(benchmark::State& state)
{
    const auto every = static_cast<std::int32_t>(state.range(0));
    const bool agents = state.range(1) != 0;
    for (auto _ : state) {
        HeadlessForm session(true, true);
        session.host.SetCanvasSeen(false);
        World& world = *session.world;
        session.form.SelectItem(ComboBoxId::Resource, Cone);
        world.Population = 50;
        world.Ration = 0;
        session.host.EveryPump([&world](TForm1&, int) {
            if (world.Iterations > 400000) {
                world.StopRequested = 1;
            }
        });
        SeriesRecorder recorder(RecordSettings{every, agents});
        if (every > 0 || agents) {
            world.Recorder = &recorder;
        }
        session.form.ButtonStartClick();
        benchmark::DoNotOptimize(world.TotalFood);
        state.counters["rows"] = static_cast<double>(recorder.Rows().size());
    }
    state.counters["per_step"] =
        benchmark::Counter(2e7 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwentyMillionStepsRecorded)
    ->Args({0, 0})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({1, 0})
    ->ArgNames({"every", "agents"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One agent step of each move rule at (150, 150) on Uniform with ration 0, in the state of a long
// run (every tie-break value drawn). Crowded: the eight neighbours carry another agent's mark;
// free: all nine cells are free and equally rich, so every tie-break is compared. The agent is
// put back after each step, identically for both forms. The fast form steps a whole iteration
// at a time, so here it also pays its once-per-iteration choice of rule for this one agent
// (several nanoseconds), which a run shares among all its agents; whole runs show the per-step
// cost in a population.
// Arguments: form (reference 0, fast without AVX2 1, fast with it 2), move rule, crowded.
void BM_AgentStep(benchmark::State& state)
{
    constexpr std::int32_t Home = 150;
    constexpr std::int32_t Neighbour = 7;
    auto world = MakeWorld();
    NullWindow window;
    world->Policy.referenceForms = !FastForm(state);
    world->Policy.wideCode = WideForm(state);
    world->MoveChoice = static_cast<std::int32_t>(state.range(1));
    const bool crowded = state.range(2) != 0;
    FillUniform(*world, LandscapeSettings{});
    ClearOccupancy(*world);
    world->Generator.Seed(1);
    world->Ration = 0;
    if (FastForm(state)) {
        RandomizeTieBreaksOnDemand(*world);
        CompleteTieBreaks(*world);
        CheckFoodForWideSearch(*world);
    } else {
        RandomizeTieBreaks(*world);
    }
    world->Population = 1;
    world->Living = 1;
    Agent& agent = world->Agents[0];
    agent = Agent{Home, Home, 1, 0};
    auto mark = [&world](std::int32_t x, std::int32_t y) -> std::int32_t& {
        return world->OccupancyGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    };
    for (std::int32_t i = Home - 1; i <= Home + 1; ++i) {
        for (std::int32_t j = Home - 1; j <= Home + 1; ++j) {
            mark(i, j) = crowded ? Neighbour : -1;
        }
    }
    mark(Home, Home) = 0;
    for (auto _ : state) {
        world->DirectedTurn = world->DirectedTurn == 0 ? 1 : 0;
        world->OutwardPhase = world->DirectedTurn;
        if (FastForm(state)) {
            StepAgentsFast(*world, window, 1, false);
        } else {
            world->CurrentAgent = 0;
            StepAgent(*world, window);
        }
        const bool home = agent.x == Home && agent.y == Home;
        mark(agent.x, agent.y) = crowded && !home ? Neighbour : -1;
        agent.x = Home;
        agent.y = Home;
        mark(Home, Home) = 0;
    }
    const char* forms[] = {"reference ", "fast, plain ", "fast, AVX2 "};
    state.SetLabel(std::string(forms[state.range(0)]) +
                   std::string(MoveRules[static_cast<std::size_t>(state.range(1))].cliName) +
                   (crowded ? " crowded" : " free"));
}
BENCHMARK(BM_AgentStep)
    ->ArgsProduct({Forms, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->ArgNames({"form", "rule", "crowded"});

} // namespace
} // namespace morvale::bench
