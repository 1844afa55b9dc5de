// An experiment across the ranks of an MPI job: rank 0 keeps the store and hands out one run at a
// time, longest first, through the manager-worker loop; workers compute fresh runs and send back
// their records. The rows are those of the experiment on threads, whatever the number of ranks.
// Each rank calls from its main thread. In a build without MPI this header stands in for the
// library: the manager runs the experiment on threads, and there are no workers.
#pragma once

#include "distribute/MpiSession.hpp"
#include "runs/Experiment.hpp"

#include <vector>

namespace morvale {

#ifdef MORVALE_HAVE_MPI

// Rank 0: hands out the runs not `done`, passes each finished row to `sink` and reports progress.
// An exception from `sink` stops the job once every worker has stopped, and goes on.
ExperimentResult ManageExperiment(const MpiSession& mpi, const PreparedExperiment& experiment,
                                  const std::vector<bool>& done, ExperimentSink& sink,
                                  const ExperimentOptions& options);

// Other ranks: compute what rank 0 hands out until it says stop.
void WorkOnExperiment(const MpiSession& mpi, const PreparedExperiment& experiment);

#else

inline ExperimentResult ManageExperiment(const MpiSession& /*mpi*/,
                                         const PreparedExperiment& experiment,
                                         const std::vector<bool>& done, ExperimentSink& sink,
                                         const ExperimentOptions& options)
{
    return RunExperiment(experiment, done, sink, options);
}

inline void WorkOnExperiment(const MpiSession& /*mpi*/, const PreparedExperiment& /*experiment*/) {}

#endif

} // namespace morvale
