/*
 * Runs a plan into its store in one call: parse and prepare, open the store, run what DoneRuns
 * does not list, finish.
 */
#include "store/StoredExperiment.hpp"

#include "store/RunStore.hpp"

#include <algorithm>

namespace morvale {

StoredExperimentResult RunStoredExperiment(const std::string& planText, const std::string& planName,
                                           const StoredExperimentOptions& options)
{
    // Comes before the store is touched, so a plan that fails to parse leaves an existing store in
    // its place.
    const PreparedExperiment experiment(ParsePlan(planText, planName), options.loadPicture);
    StoredExperimentResult outcome;
    if (options.fresh) {
        outcome.movedStore = MoveStoreAside(options.storePath);
    }
    RunStore store(options.storePath, experiment.GetPlan(), planText,
                   std::max(1, options.run.jobs));
    outcome.result = RunExperiment(experiment, store.DoneRuns(), store, options.run);
    store.Finish(!outcome.result.cancelled);
    return outcome;
}

} // namespace morvale
