// The plan driver with a backend of the test's own, which computes on the calling thread and
// remembers the runs it was handed: a second call runs only what the store lacks, a shard's
// store holds its slice alone and refuses another slice or plan, a store being written refuses
// a second writer before any run, `fresh` moves the old store aside first, and a session holds
// its store over batches of a growing plan.
#include "drive/StoredPlan.hpp"

#include "store/RunStore.hpp"
#include "store/StoreReader.hpp"
#include "support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace morvale::drive {
namespace {

// 3 rations x 2 replicates, short runs.
const std::string PlanText = "[experiment]\nseed = 3\nreplicates = 2\nmax_iterations = 3000\n"
                             "[factors]\nlandscape = 'cone'\nration = [20, 40, 60]\n";
// Goes with PlanText: another ration there adds two runs, and the counts the tests expect must
// follow.
constexpr std::int64_t PlanRuns = 6;

// Both hooks capture this object by address, so it must stay alive and in place while a plan runs.
// Its lists are not cleared between calls: a test that reuses one object reads its whole sequence
// of calls and openings from them.
class RecordingBackend {
public:
    // Each call's runs, in the order handed out; whether each store opened.
    std::vector<std::vector<std::int64_t>> calls;
    // A refused store adds false here and nothing to `calls`, so the two lists can differ in
    // length.
    std::vector<bool> openings;

    PlanBackend Backend()
    {
        PlanBackend backend;
        backend.storeOpened = [this](bool opened) { openings.push_back(opened); };
        backend.run = [this](const PreparedExperiment& experiment, const std::vector<bool>& done,
                             ExperimentSink& sink, const ExperimentOptions& options) {
            // The pending total counts the shard's finished runs too, while the list holds just
            // the missing ones; their difference is what is reused. With 6 runs of which 2 are
            // stored, the list has 4 and reused is 6 - 4 = 2.
            const PendingRuns pending = PendingRunsLongestFirst(experiment, done, options.shard);
            ExperimentResult result;
            result.progress.total = pending.total;
            result.progress.reused = pending.total - static_cast<std::int64_t>(pending.runs.size());
            // Added before the loop, so that a call which computes nothing still counts as a call,
            // with an empty list.
            calls.emplace_back();
            FreshRunner runner;
            for (const std::int64_t run : pending.runs) {
                // Asked between runs, so a run once begun is finished and recorded before a stop
                // takes effect.
                if (options.cancel != nullptr && *options.cancel) {
                    break;
                }
                // The sink gets the run before the progress hook hears of it, so a hook that stops
                // the plan at the second run still leaves two runs handed over.
                sink.Record(experiment.Compute(runner, run));
                calls.back().push_back(run);
                ++result.progress.computed;
                if (options.onProgress) {
                    options.onProgress(result.progress);
                }
            }
            // Taken from the counts and not from the flag: 0 reused + 2 computed < 6 is cancelled,
            // but a stop that arrives after the last run is not.
            result.cancelled = result.progress.reused + result.progress.computed < pending.total;
            return result;
        };
        return backend;
    }
};

PreparedExperiment Prepared(const std::string& text = PlanText)
{
    return PreparePlan({text, "plan.toml"}, {});
}

// The driver takes the request and the prepared experiment separately, so pass the same text here
// and to Prepared; the source name is the same in both.
StoredPlanRequest RequestFor(const std::string& store, const std::string& text = PlanText)
{
    StoredPlanRequest request;
    request.plan = {text, "plan.toml"};
    request.storePath = store;
    request.jobs = 1;
    return request;
}

// The stored runs by number, as the experiment numbers them.
std::set<std::int64_t> StoredRunNumbers(const std::string& store, std::int32_t replicates = 2)
{
    std::set<std::int64_t> runs;
    for (const RunKey& key : StoreReader(store).RunKeys()) {
        // Replicates count from 1 and runs from 0, hence the - 1: with 2 replicates, point 2 and
        // replicate 1 give 2 * 2 + 1 - 1 = 4. The caller must pass the plan's own replicate count,
        // or the numbers of different points overlap.
        runs.insert(key.point * replicates + key.replicate - 1);
    }
    return runs;
}

TEST(StoredPlan, ASecondCallRunsOnlyTheRunsTheStoreLacks)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    const PreparedExperiment experiment = Prepared();
    RecordingBackend backend;
    std::atomic<bool> stop{false};
    StoredPlanRequest request = RequestFor(store);
    request.cancel = &stop;
    // Sets the flag once two runs are computed; the backend sees it before the third.
    request.onProgress = [&stop](const ExperimentProgress& progress) {
        stop = progress.computed >= 2;
    };
    const StoredPlanReport first = RunPlanIntoStore(request, experiment, backend.Backend());
    EXPECT_TRUE(first.cancelled);
    EXPECT_EQ(first.progress.computed, 2);
    EXPECT_EQ(first.storePath, store);
    EXPECT_EQ(StoredRunNumbers(store).size(), 2U);

    // Both resets are needed: a flag left set would end the second call before its first run, and
    // the old hook would stop it again after two of the four missing runs.
    stop = false;
    request.onProgress = {};
    const StoredPlanReport second = RunPlanIntoStore(request, experiment, backend.Backend());
    EXPECT_FALSE(second.cancelled);
    EXPECT_EQ(second.progress.reused, 2);
    EXPECT_EQ(second.progress.computed, PlanRuns - 2);
    ASSERT_EQ(backend.calls.size(), 2U);
    // The full store checked below would not show a run computed twice, so the two calls' lists
    // are compared run by run.
    for (const std::int64_t run : backend.calls[1]) {
        EXPECT_EQ(std::count(backend.calls[0].begin(), backend.calls[0].end(), run), 0)
            << "run " << run << " was computed twice";
    }
    EXPECT_EQ(StoredRunNumbers(store).size(), static_cast<std::size_t>(PlanRuns));
    EXPECT_EQ(backend.openings, (std::vector<bool>{true, true}));
}

TEST(StoredPlan, AShardsStoreHoldsItsSliceAloneAndRefusesAnotherSliceOrPlan)
{
    const TemporaryFolder folder;
    const PreparedExperiment experiment = Prepared();
    std::set<std::int64_t> everyRun;
    for (const std::int32_t index : {1, 2}) {
        const Shard shard{index, 2};
        const std::string store = DefaultStorePath(folder.File("plan.toml"), shard);
        StoredPlanRequest request = RequestFor(store);
        request.shard = shard;
        // Unlike both the plan's source name and the path the store name is built from, so the
        // check on the held shard shows that this value is the one stored.
        request.planPath = "plans/plan.toml";
        RecordingBackend backend;
        const StoredPlanReport report = RunPlanIntoStore(request, experiment, backend.Backend());
        ASSERT_EQ(report.shard, shard);
        const std::vector<std::int64_t> slice = RunsOfShard(experiment.GetPlan(), shard);
        // Equal sets, so a run missing from the slice fails here as surely as one from outside it.
        EXPECT_EQ(StoredRunNumbers(store), std::set<std::int64_t>(slice.begin(), slice.end()));
        EXPECT_EQ(report.progress.total, static_cast<std::int64_t>(slice.size()));
        ASSERT_TRUE(StoreReader(store).HeldShard().has_value());
        EXPECT_EQ(StoreReader(store).HeldShard()->planPath, "plans/plan.toml");
        everyRun.insert(slice.begin(), slice.end());

        // The same store asked for the other slice, for the whole plan, or for another plan.
        StoredPlanRequest otherSlice = request;
        // Shards count from 1, so 3 - index names the other of the two: 1 gives 2 and 2 gives 1.
        otherSlice.shard = Shard{3 - index, 2};
        StoredPlanRequest wholePlan = request;
        wholePlan.shard.reset();
        const std::string otherText = PlanText + "population = 3\n";
        StoredPlanRequest otherPlan = RequestFor(store, otherText);
        otherPlan.shard = shard;
        const PreparedExperiment other = Prepared(otherText);
        // The changed plan comes with an experiment prepared from its own text, so request and
        // experiment agree and the disagreement is with the store.
        for (const auto& [refused, prepared] : {std::pair{&otherSlice, &experiment},
                                                {&wholePlan, &experiment},
                                                {&otherPlan, &other}}) {
            EXPECT_THROW(RunPlanIntoStore(*refused, *prepared, backend.Backend()), StoreError);
        }
        EXPECT_EQ(backend.calls.size(), 1U) << "a refused store ran its plan";
        // The opening hook is told of each refusal as well: one true for the run that filled the
        // store, then three false.
        EXPECT_EQ(backend.openings, (std::vector<bool>{true, false, false, false}));
    }
    // A run that neither shard took would leave this union short of 6.
    EXPECT_EQ(everyRun.size(), static_cast<std::size_t>(PlanRuns));
}

TEST(StoredPlan, AStoreBeingWrittenRefusesASecondWriterBeforeAnyRun)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    const PreparedExperiment experiment = Prepared();
    // Not used again by name, but it must live to the end of the test: while it exists the store
    // counts as being written.
    const RunStore writer(store, experiment.GetPlan(), PlanText, 1);
    RecordingBackend backend;
    // With `fresh` the refusal has to come before the move, or the file would be taken from under
    // its writer; the check that the path still exists covers this.
    for (const bool fresh : {false, true}) {
        StoredPlanRequest request = RequestFor(store);
        request.fresh = fresh;
        EXPECT_THROW(RunPlanIntoStore(request, experiment, backend.Backend()), StoreError)
            << (fresh ? "moved aside" : "resumed") << " while it was being written";
    }
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_EQ(backend.openings, (std::vector<bool>{false, false}));
    EXPECT_TRUE(std::filesystem::exists(store));
}

TEST(StoredPlan, FreshMovesTheOldStoreAsideBeforeAnyRunAndKeepsIt)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    const PreparedExperiment experiment = Prepared();
    RecordingBackend backend;
    StoredPlanRequest request = RequestFor(store);
    request.fresh = true;
    std::vector<std::string> heard;
    request.onMovedAside = [&](const std::string& movedTo) {
        heard.push_back(movedTo);
        // The second call is the one that moves a store. By then the backend has run once and this
        // is the first path heard, so 1 equals 1; had the new runs already begun, there would be 2
        // calls.
        EXPECT_EQ(backend.calls.size(), heard.size()) << "heard after the runs began";
    };
    const StoredPlanReport first = RunPlanIntoStore(request, experiment, backend.Backend());
    EXPECT_EQ(first.movedAside, "") << "nothing was there to move";
    const StoredPlanReport second = RunPlanIntoStore(request, experiment, backend.Backend());
    ASSERT_NE(second.movedAside, "");
    EXPECT_EQ(heard, std::vector<std::string>{second.movedAside});
    // The old runs are not reused: all 6 are computed again, and both files end up holding a full
    // set.
    EXPECT_EQ(second.progress.computed, PlanRuns);
    EXPECT_EQ(StoredRunNumbers(second.movedAside).size(), static_cast<std::size_t>(PlanRuns));
    EXPECT_EQ(StoredRunNumbers(store).size(), static_cast<std::size_t>(PlanRuns));
}

} // namespace
} // namespace morvale::drive

namespace morvale::drive {
namespace {

// A search of the plan's three rations, whose points the session is handed a few at a time.
const std::string SearchText =
    "[experiment]\nseed = 3\nmax_iterations = 3000\n[factors]\n"
    "landscape = 'cone'\nration = [20, 40, 60]\n[search]\n"
    "maximise = 'efficiency'\nevaluations = 8\ngeneration_size = 4\nreplicates = 1\n"
    "recheck = 1\nrecheck_replicates = 2\n";

// The search with the first `count` rations listed as its points.
PreparedExperiment FirstPoints(const PreparedExperiment& search, std::int64_t count)
{
    // PlanText lists the same landscape and rations as the search, so its grid supplies the
    // points. It has three of them, so `count` may be at most 3.
    const PreparedExperiment grid = Prepared(PlanText);
    auto points = std::make_shared<std::vector<PlanPoint>>();
    for (std::int64_t point = 0; point < count; ++point) {
        points->push_back(PointAt(grid.GetPlan(), point));
    }
    return search.WithListedPoints(points);
}

TEST(StoredPlanSession, HoldsItsStoreOverBatchesOfAGrowingPlanAndTellsEachComputedRun)
{
    const TemporaryFolder folder;
    const std::string store = folder.File("plan.sqlite");
    const PreparedExperiment search = Prepared(SearchText);
    // Run numbers depend on this: with 3 slots a point, point 1 starts at run 3. The mask of the
    // first batch is written out for exactly 2 * 3 runs.
    const std::int32_t slots = search.GetPlan().replicates;
    ASSERT_EQ(slots, 3); // the search's replicate and the re-check's two
    RecordingBackend backend;
    std::vector<std::int64_t> told;
    const auto tell = [&](const RunRecord& row) {
        told.push_back(row.point * slots + row.replicate - 1);
    };
    // The session is opened with two points and later handed three, so the plan grows while the
    // store stays open.
    StoredPlanSession session(RequestFor(store, SearchText), FirstPoints(search, 2),
                              backend.Backend());

    // The first replicate of two points, then every run of three: only what is missing.
    const StoredPlanReport first =
        session.Run(FirstPoints(search, 2), {true, false, false, true, false, false}, tell);
    // True in the mask marks a run that is wanted: entries 0 and 3, the first replicate of each
    // point. The empty mask of the next batch asks for every run.
    EXPECT_EQ(first.progress.computed, 2);
    // Read through a separate reader while the session is still open, so the batch must be in the
    // store by the time Run returns.
    EXPECT_EQ(StoredRunNumbers(store, slots), (std::set<std::int64_t>{0, 3})) << "not committed";
    EXPECT_THROW(RunStore(store, search.GetPlan(), SearchText, 1), StoreError)
        << "another writer got in between two batches";
    const StoredPlanReport second = session.Run(FirstPoints(search, 3), {}, tell);
    // Three points of 3 slots make 9 runs, less the 2 stored by the first batch.
    EXPECT_EQ(second.progress.computed, 7);
    EXPECT_EQ(second.progress.reused, 2);
    // The session object is still in scope when the last check opens a writer, so it is this call,
    // not the destructor, that must release the store.
    session.Finish(true);

    ASSERT_EQ(backend.calls.size(), 2U);
    std::vector<std::int64_t> computed = backend.calls[0];
    computed.insert(computed.end(), backend.calls[1].begin(), backend.calls[1].end());
    // Compares order as well as content: each computed run is told once, in the order the backend
    // made it, and the two reused runs are not told again.
    EXPECT_EQ(told, computed);
    EXPECT_EQ(StoredRunNumbers(store, slots), (std::set<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(backend.openings, (std::vector<bool>{true, true}));
    EXPECT_NO_THROW(RunStore(store, search.GetPlan(), SearchText, 1)) << "still locked";
}

} // namespace
} // namespace morvale::drive
