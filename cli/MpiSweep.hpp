// The independent sweep across the processes of an MPI job: rank 0 sends (ration, run) pairs to
// each worker as it becomes free, gathers the runs and computes none itself, so `-np 2` has one
// worker; each worker runs one thread (--jobs is ignored). Only rank 0 writes output.
// Without MPI in the build, or outside mpirun, everything here reports a single process.
#pragma once

#include "experiments/IndependentSweep.hpp"

#include <cstdint>

namespace morvale::cli {

// Joins the MPI job when the program was started by mpirun; leaves it on destruction.
class MpiSession {
public:
    MpiSession(int& argc, char**& argv);
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    static int Rank();
    static int Size();
};

// Rank 0's value of `seed`, the same on every rank.
std::int64_t AgreeOnSeed(std::int64_t seed);

// Runs the sweep over all ranks; on rank 0 returns the whole result, elsewhere an empty one.
IndependentSweepResult RunDistributedSweep(const IndependentSweepSettings& settings,
                                           SweepProgress* progress);

} // namespace morvale::cli
