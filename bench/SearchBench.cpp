// What a search adds to the runs it makes (the goal: under 5% of its time): the test problem's
// search of 160 evaluations on the cone landscape into a fresh store (argument 0), and the very
// same runs through the plan driver into a fresh store, with no search (argument 1). Both on
// one thread, so that the difference is the search's own work: choosing candidates, handing the
// plan driver a generation at a time, scoring the runs and writing its tables.
#include "drive/Search.hpp"
#include "store/StoreReader.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace morvale::bench {
namespace {

const std::string SearchPlan =
    "[experiment]\nseed = 11\nmax_iterations = 20000\n[factors]\nlandscape = 'cone'\n"
    "ration = { from = 1, to = 20 }\npopulation = { from = 1, to = 50 }\n[search]\n"
    "maximise = 'efficiency'\nevaluations = 160\ngeneration_size = 16\nreplicates = 2\n"
    "recheck = 4\nrecheck_replicates = 8\nseed = 1\n";

std::string FreshStore(const std::string& name)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("morvale-bench-" + std::to_string(::getpid()) + "-" + name))
                                 .string();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    return path;
}

drive::StoredPlanRequest RequestFor(const std::string& store)
{
    drive::StoredPlanRequest request;
    request.plan = {SearchPlan, "search.toml"};
    request.storePath = store;
    request.jobs = 1;
    return request;
}

// The search's points and runs, from a store it filled: the plan they make without a search.
struct SameRuns {
    std::shared_ptr<const std::vector<PlanPoint>> points;
    std::vector<RunKey> keys;
};

SameRuns RunsOfASearch(const PreparedExperiment& experiment)
{
    const std::string store = FreshStore("reference.sqlite");
    drive::RunSearchIntoStore(RequestFor(store), experiment, {}, {});
    const SearchTables tables = *ReadSearchTables(store);
    auto points = std::make_shared<std::vector<PlanPoint>>();
    for (const SearchEvaluationRow& row : tables.evaluations) {
        if (row.point >= static_cast<std::int64_t>(points->size())) {
            points->resize(static_cast<std::size_t>(row.point) + 1);
        }
        (*points)[static_cast<std::size_t>(row.point)] = row.values;
    }
    return {points, StoreReader(store).RunKeys()};
}

void BM_SearchAgainstItsRunsAlone(benchmark::State& state)
{
    const bool search = state.range(0) == 0;
    state.SetLabel(search ? "search" : "the same runs, no search");
    const PreparedExperiment experiment = drive::PreparePlan({SearchPlan, "search.toml"}, {});
    const SameRuns same = RunsOfASearch(experiment);
    const PreparedExperiment listed = experiment.WithListedPoints(same.points);
    const std::int32_t slots = experiment.GetPlan().replicates;
    for (auto _ : state) {
        const std::string store = FreshStore("timed.sqlite");
        if (search) {
            benchmark::DoNotOptimize(
                drive::RunSearchIntoStore(RequestFor(store), experiment, {}, {}));
            continue;
        }
        drive::StoredPlanRequest request = RequestFor(store);
        request.wanted.assign(static_cast<std::size_t>(listed.RunCount()), false);
        for (const RunKey& key : same.keys) {
            request.wanted[static_cast<std::size_t>(key.point * slots + key.replicate - 1)] = true;
        }
        benchmark::DoNotOptimize(drive::RunPlanIntoStore(request, listed));
    }
    state.counters["runs"] = static_cast<double>(same.keys.size());
}

BENCHMARK(BM_SearchAgainstItsRunsAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace morvale::bench
