// The one owner of the MPI job in the program: joins it when the program was started by mpirun
// (MPI_Init) and leaves it on destruction (MPI_Finalize); made once, in main, and passed to
// whatever talks to other ranks. Nothing holds MPI state in a static. Default-constructed, outside
// mpirun, or in a build without MPI (where this header stands in for the distribute library),
// it is a single process of rank 0. Used from the thread that made it, or one it hands work to.
#pragma once

#include <cstdint>
#include <vector>

#ifdef MORVALE_HAVE_MPI
#include <mpi.h>
#endif

namespace morvale {

#ifdef MORVALE_HAVE_MPI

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
    // The ranks' communicator; only to be used when Joined().
    MPI_Comm Communicator() const { return communicator_; }

private:
    bool joined_ = false;
    MPI_Comm communicator_ = MPI_COMM_NULL;
};

// Rank 0's value of `seed`, the same on every rank.
std::int64_t AgreeOnSeed(const MpiSession& mpi, std::int64_t seed);

// True on every rank when every rank's `ok` is true.
bool AllRanksAgree(const MpiSession& mpi, bool ok);

// Rank 0's `values` on every rank (the others' are replaced, resized to rank 0's).
void ShareFromRankZero(const MpiSession& mpi, std::vector<double>& values);

#else

class MpiSession {
public:
    MpiSession() = default;
    MpiSession(int& /*argc*/, char**& /*argv*/) {}
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    bool Joined() const { return false; }
    int Rank() const { return 0; }
    int Size() const { return 1; }
};

inline std::int64_t AgreeOnSeed(const MpiSession& /*mpi*/, std::int64_t seed)
{
    return seed;
}

inline bool AllRanksAgree(const MpiSession& /*mpi*/, bool ok)
{
    return ok;
}

inline void ShareFromRankZero(const MpiSession& /*mpi*/, std::vector<double>& /*values*/) {}

#endif

} // namespace morvale
