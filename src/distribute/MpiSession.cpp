/*
 * Joins the MPI job only when a launcher started the program, and answers as a lone rank 0 of 1
 * otherwise. The functions that share values are collective: in a joined job every rank must call
 * them, in the same order, or the others wait.
 */
#include "distribute/MpiSession.hpp"

#include <cstdlib>

namespace morvale {

namespace {

bool StartedByMpirun()
{
    // Open MPI's launcher sets the first variable, MPICH-style launchers the second.
    return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr || std::getenv("PMI_SIZE") != nullptr;
}

} // namespace

MpiSession::MpiSession(int& argc, char**& argv)
{
    if (StartedByMpirun()) {
        MPI_Init(&argc, &argv);
        joined_ = true;
        communicator_ = MPI_COMM_WORLD;
    }
}

MpiSession::~MpiSession()
{
    if (joined_) {
        MPI_Finalize();
    }
}

int MpiSession::Rank() const
{
    int rank = 0;
    if (joined_) {
        MPI_Comm_rank(communicator_, &rank);
    }
    return rank;
}

int MpiSession::Size() const
{
    int size = 1;
    if (joined_) {
        MPI_Comm_size(communicator_, &size);
    }
    return size;
}

std::int64_t AgreeOnSeed(const MpiSession& mpi, std::int64_t seed)
{
    if (mpi.Joined()) {
        MPI_Bcast(&seed, 1, MPI_INT64_T, 0, mpi.Communicator());
    }
    return seed;
}

bool AllRanksAgree(const MpiSession& mpi, bool ok)
{
    if (!mpi.Joined()) {
        return ok;
    }
    int mine = ok ? 1 : 0;
    int all = 0;
    // The minimum is 1 only if no rank gave 0: 1, 0, 1 yields 0, so every rank returns false.
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, mpi.Communicator());
    return all == 1;
}

void ShareFromRankZero(const MpiSession& mpi, std::vector<double>& values)
{
    if (!mpi.Joined()) {
        return;
    }
    auto count = static_cast<std::int64_t>(values.size());
    // The count goes first, because the other ranks must make room before the values arrive.
    MPI_Bcast(&count, 1, MPI_INT64_T, 0, mpi.Communicator());
    values.resize(static_cast<std::size_t>(count));
    MPI_Bcast(values.data(), static_cast<int>(count), MPI_DOUBLE, 0, mpi.Communicator());
}

} // namespace morvale
