// The work users run, each in the reference form (form:0) and the fast forms (form:1 without the
// AVX2 paths, form:2 with them), in one process: the window's increment-9 sweep on Cone and on
// Patches, and an experiment of short and long runs on one core. Each reports `ns_per_step`
// (wall time over agent steps, the run's set-up included) and, for the fast forms,
// `vs_reference`: the reference form's ns_per_step measured earlier in the same process over
// its own. Run with: build/release/bench/morvale_bench --benchmark_filter='Sweep|Experiment'
#include "BenchSupport.hpp"
#include "engine/StateHash.hpp"
#include "plans/Plan.hpp"
#include "runs/Experiment.hpp"
#include "runs/FreshRun.hpp"
#include "world/StrToInt.hpp"

#include <chrono>
#include <ctime>
#include <map>
#include <string>

namespace morvale::bench {
namespace {

constexpr std::int32_t Cone = 7;
constexpr std::int32_t Patches = 9;

// The steps a run made: every agent steps once per iteration up to and including the one it
// dies in (or to the run's last iteration if it lives); iterations counted after `start`.
double AgentStepsSince(const World& world, std::int32_t start)
{
    double steps = 0;
    for (std::int32_t i = 0; i < std::min(world.Population, MaxAgents); ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        const std::int32_t last = agent.alive == 0 ? agent.deathIteration : world.Iterations;
        if (last > start) {
            steps += last - start;
        }
    }
    return steps;
}

// The reference form's ns_per_step by workload, from this process's earlier benchmarks.
std::map<std::string, double>& ReferencePerStep()
{
    static std::map<std::string, double> figures;
    return figures;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times `work` (which returns the agent steps it made) once per benchmark iteration and reports
// ns_per_step, remembering the reference form's figure for the fast forms' ratio.
template <typename Work>
void ReportPerStep(benchmark::State& state, const std::string& workload, Work work)
{
    double steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double started = ThreadSeconds();
        steps += work();
        seconds += ThreadSeconds() - started;
    }
    const double perStep = steps > 0 ? seconds * 1e9 / steps : 0;
    state.counters["agent_steps"] = steps / static_cast<double>(state.iterations());
    state.counters["ns_per_step"] = perStep;
    if (!FastForm(state)) {
        ReferencePerStep()[workload] = perStep;
    } else if (const auto found = ReferencePerStep().find(workload);
               found != ReferencePerStep().end() && perStep > 0) {
        state.counters["vs_reference"] = found->second / perStep;
    }
    LabelForm(state);
}

// The window's sweep on one core (population 10, fixed seed) as `morvale-cli sweep` runs it, on
// the landscape given as argument 1: Cone at increment 9; Patches at increment 1, since its
// patches pile up run after run and its increment-9 sweep makes over 400 million agent steps.
void BM_Sweep(benchmark::State& state)
{
    const auto landscape = static_cast<std::int32_t>(state.range(1));
    ReportPerStep(state, "sweep " + std::to_string(landscape), [&state, landscape] {
        HeadlessForm session(FastForm(state), WideForm(state));
        World& world = *session.world;
        session.form.SelectItem(ComboBoxId::Resource, landscape);
        session.form.SetTrackBarPosition(TrackBarId::InitialPopulation, 10);
        session.form.SetEditText(EditId::Increment, IntToStr(landscape == Patches ? 1 : 9));
        double steps = 0;
        session.form.SetSweepRunObserver([&world, &steps](const RunRecord& record) {
            steps += AgentStepsSince(world, world.Iterations - record.outcome.iterations);
        });
        session.form.ButtonMultipleRunsStartClick();
        state.counters["runs"] = world.Runs;
        return steps;
    });
}
BENCHMARK(BM_Sweep)
    ->ArgsProduct({Forms, {Cone, Patches}})
    ->ArgNames({"form", "landscape"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The window's increment-9 Cone sweep with its next runs computed ahead on `workers` threads
// (argument 0; 1 makes every run in turn), timed on the wall clock since several threads work:
// `ns_per_step` is wall time over agent steps, `vs_one_worker` one worker's figure from earlier in
// the same process over this one, and `vs_reference` the reference form's one-core figure
// (BM_Sweep/form:0/landscape:7) over this one when that ran first. Run with
// --benchmark_filter='Sweep/form:0/landscape:7|SweepAhead', on the cores to be compared
// (taskset -c 1,2 for two).
void BM_SweepAhead(benchmark::State& state)
{
    const auto workers = static_cast<int>(state.range(0));
    static double oneWorkerPerStep = 0;
    double steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        HeadlessForm session;
        World& world = *session.world;
        session.form.SelectItem(ComboBoxId::Resource, Cone);
        session.form.SetTrackBarPosition(TrackBarId::InitialPopulation, 10);
        session.form.SetEditText(EditId::Increment, "9");
        session.form.SetSweepWorkers(workers);
        session.form.SetSweepRunObserver([&world, &steps](const RunRecord& record) {
            steps += AgentStepsSince(world, world.Iterations - record.outcome.iterations);
        });
        const auto started = std::chrono::steady_clock::now();
        session.form.ButtonMultipleRunsStartClick();
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.counters["runs"] = world.Runs;
        state.counters["state_hash"] = static_cast<double>(StateHash(world) % 1000000007U);
    }
    const double perStep = steps > 0 ? seconds * 1e9 / steps : 0;
    state.counters["agent_steps"] = steps / static_cast<double>(state.iterations());
    state.counters["ns_per_step"] = perStep;
    if (workers == 1) {
        oneWorkerPerStep = perStep;
    } else if (oneWorkerPerStep > 0 && perStep > 0) {
        state.counters["vs_one_worker"] = oneWorkerPerStep / perStep;
    }
    // The same sweep in the reference form on one core (BM_Sweep/form:0/landscape:7), when it
    // ran earlier in this process.
    if (const auto found = ReferencePerStep().find("sweep " + std::to_string(Cone));
        found != ReferencePerStep().end() && perStep > 0) {
        state.counters["vs_reference"] = found->second / perStep;
    }
}
BENCHMARK(BM_SweepAhead)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("workers")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// An experiment's runs on one core, each a fresh run: Cone, maximum food, population 10, rations
// from 1 (runs of thousands of iterations) to 100 (a few), four replicates. (A Patches run's
// time goes mostly to drawing its landscape; the Patches sweep shows it.)
constexpr const char* ExperimentPlan =
    "[experiment]\nseed = 5\nreplicates = 4\n"
    "[factors]\nlandscape = 'cone'\n"
    "population = 10\nration = { from = 1, to = 100, step = 3 }\n";

void BM_ExperimentRuns(benchmark::State& state)
{
    const PreparedExperiment experiment(ParsePlan(ExperimentPlan, "bench.toml"), {});
    ReportPerStep(state, "experiment", [&state, &experiment] {
        FreshRunner runner;
        double steps = 0;
        for (std::int64_t run = 0; run < experiment.RunCount(); ++run) {
            FreshRunSettings settings = experiment.SettingsOf(run);
            settings.policy.referenceForms = !FastForm(state);
            settings.policy.wideCode = WideForm(state);
            benchmark::DoNotOptimize(runner.Run(settings).efficiency);
            steps += AgentStepsSince(runner.LastWorld(), 0);
        }
        state.counters["runs"] = static_cast<double>(experiment.RunCount());
        return steps;
    });
}
BENCHMARK(BM_ExperimentRuns)
    ->ArgsProduct({Forms})
    ->ArgName("form")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvale::bench
