// The independent sweep across the ranks of an MPI job: rank 0 hands out (ration, run) pairs
// through the manager-worker loop and gathers the runs; each worker computes on one thread
// (--jobs is ignored). The rows are those of a sweep on one thread, whatever the number of ranks.
// In a build without MPI this header stands in for the library: the sweep runs on one thread.
#pragma once

#include "distribute/MpiSession.hpp"
#include "runs/IndependentSweep.hpp"

namespace morvale {

#ifdef MORVALE_HAVE_MPI

// Runs the sweep over all ranks; on rank 0 returns the whole result, elsewhere an empty one.
IndependentSweepResult RunDistributedSweep(const MpiSession& mpi,
                                           const IndependentSweepSettings& settings,
                                           SweepProgress* progress);

#else

inline IndependentSweepResult RunDistributedSweep(const MpiSession& /*mpi*/,
                                                  const IndependentSweepSettings& settings,
                                                  SweepProgress* progress)
{
    return RunIndependentSweep(settings, 1, progress);
}

#endif

} // namespace morvale
