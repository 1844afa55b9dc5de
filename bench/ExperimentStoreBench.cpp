// What the run store adds to an experiment of short runs: the same runs on one thread, their
// rows thrown away (first argument 0) or committed to an SQLite store on disk (1); the second
// argument is the number of runs.
#include "runs/Experiment.hpp"
#include "store/RunStore.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace morvale::bench {
namespace {

std::string PlanText(std::int64_t runs)
{
    return "[experiment]\nseed = 5\nreplicates = " + std::to_string(runs) +
           "\n[factors]\nlandscape = 'cone'\nration = 60\npopulation = 10\n";
}

class DiscardingSink final : public ExperimentSink {
public:
    void Record(const RunRecord& row) override { benchmark::DoNotOptimize(row.outcome); }
};

void BM_ExperimentOfShortRuns(benchmark::State& state)
{
    const bool stored = state.range(0) != 0;
    state.SetLabel(stored ? "SQLite store" : "no store");
    const std::string planText = PlanText(state.range(1));
    const PreparedExperiment experiment(ParsePlan(planText, "bench.toml"), {});
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("morvale-bench-" + std::to_string(::getpid()) + ".sqlite"))
                                 .string();
    ExperimentOptions options;
    options.jobs = 1;
    for (auto _ : state) {
        if (stored) {
            state.PauseTiming();
            MoveStoreAside(path);
            std::filesystem::remove(path);
            state.ResumeTiming();
            RunStore store(path, experiment.GetPlan(), planText, 1);
            RunExperiment(experiment, store.DoneRuns(), store, options);
            store.Finish(true);
        } else {
            DiscardingSink sink;
            RunExperiment(experiment, {}, sink, options);
        }
    }
    state.SetItemsProcessed(state.iterations() * experiment.RunCount());
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
}
BENCHMARK(BM_ExperimentOfShortRuns)
    ->Args({0, 200})
    ->Args({1, 200})
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace morvale::bench
