// The independent sweep across the processes of an MPI job: rank 0 sends (ration, run) pairs to
// each worker as it becomes free, gathers the runs and computes none itself, so `-np 2` has one
// worker; each worker runs one thread (--jobs is ignored). Only rank 0 writes output.
// Without MPI in the build, or outside mpirun, everything here reports a single process.
#pragma once

#include "experiments/IndependentSweep.hpp"

#include <cstdint>

#ifdef MORVALE_HAVE_MPI
#include <mpi.h>
#endif

namespace morvale::cli {

// The one owner of the MPI job in the program: joins it when the program was started by mpirun
// (MPI_Init) and leaves it on destruction (MPI_Finalize); made once, in main. Everything that
// talks to other ranks is given its communicator through it; nothing holds MPI state in a static.
// Default-constructed, or outside mpirun, it is a single process of rank 0.
class MpiSession {
public:
    MpiSession() = default;
    MpiSession(int& argc, char**& argv);
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    bool Joined() const { return joined_; }
    int Rank() const;
    int Size() const;
#ifdef MORVALE_HAVE_MPI
    // The ranks' communicator; only to be used when Joined().
    MPI_Comm Communicator() const
    {
        return communicator_;
    }
#endif

private:
    bool joined_ = false;
#ifdef MORVALE_HAVE_MPI
    MPI_Comm communicator_ = MPI_COMM_NULL;
#endif
};

// Rank 0's value of `seed`, the same on every rank.
std::int64_t AgreeOnSeed(const MpiSession& mpi, std::int64_t seed);

// Runs the sweep over all ranks; on rank 0 returns the whole result, elsewhere an empty one.
IndependentSweepResult RunDistributedSweep(const MpiSession& mpi,
                                           const IndependentSweepSettings& settings,
                                           SweepProgress* progress);

} // namespace morvale::cli
