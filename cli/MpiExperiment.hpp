// An experiment across the processes of an MPI job, the independent sweep's manager-worker
// scheme: rank 0 keeps the store and hands out one run at a time, longest first, to whichever
// worker is free; workers compute fresh runs and send back their rows. The communicator is
// passed in. Only built with MPI (MORVALE_HAVE_MPI); each rank calls from its main thread.
#pragma once

#ifdef MORVALE_HAVE_MPI

#include "experiments/Experiment.hpp"

#include <mpi.h>

namespace morvale::cli {

// True on every rank when every rank's `ok` is true.
bool AllRanksAgree(MPI_Comm communicator, bool ok);

// Rank 0: hands out the runs not `done`, passes each finished row to `sink` and reports progress.
ExperimentResult ManageExperiment(MPI_Comm communicator, const PreparedExperiment& experiment,
                                  const std::vector<bool>& done, ExperimentSink& sink,
                                  const ExperimentOptions& options);

// Other ranks: compute what rank 0 hands out until it says stop.
void WorkOnExperiment(MPI_Comm communicator, const PreparedExperiment& experiment);

} // namespace morvale::cli

#endif
