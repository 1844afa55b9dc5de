/*
 * Runs the independent sweep over the ranks of an MPI job, or in this process when there is none.
 * MpiSession joins MPI only under a launcher, and the free functions ask it whether to
 * communicate. In a joined sweep rank 0 passes orders from the SweepScheduler to idle workers and
 * hands each returned row back to the scheduler, while the other ranks compute until a stop order
 * comes. The seed broadcast and the sweep are exchanges between ranks, so every rank must call
 * them, in the same order.
 */
#include "MpiSweep.hpp"

#include "experiments/SweepScheduler.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef MORVALE_HAVE_MPI
#include <mpi.h>
#endif

namespace morvale::cli {

#ifdef MORVALE_HAVE_MPI

namespace {

constexpr int WorkTag = 1;
constexpr int RowTag = 2;
constexpr int ErrorTag = 3;
// Takes the place of a ration in a worker's last order. Work returns on it before running
// anything, so it must lie outside the rations the scheduler gives out.
constexpr std::int32_t StopRation = 0;

bool StartedByMpirun()
{
    // Open MPI's launcher sets the first variable and MPICH's the second. The environment is read
    // because the answer is needed before MPI_Init.
    return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr || std::getenv("PMI_SIZE") != nullptr;
}

void SendOrder(MPI_Comm communicator, int worker, const RunOrder& order)
{
    const std::array<std::int32_t, 2> numbers{order.ration, order.run};
    MPI_Send(numbers.data(), 2, MPI_INT32_T, worker, WorkTag, communicator);
}

void SendRow(MPI_Comm communicator, const RunRecord& row)
{
    const RunFigures& o = row.outcome;
    // ReceiveRow reads these by position, so the two must change together. Fields not listed here,
    // such as wallSeconds and days, do not reach rank 0.
    const std::array<std::int64_t, 9> numbers{row.values.ration, row.replicate,  o.seed,
                                              o.efficiency,      o.iterations,   o.beginFood,
                                              o.presentFood,     o.meanSurvival, o.stddevSurvival};
    MPI_Send(numbers.data(), static_cast<int>(numbers.size()), MPI_INT64_T, 0, RowTag,
             communicator);
    MPI_Send(o.error.data(), static_cast<int>(o.error.size()), MPI_CHAR, 0, ErrorTag, communicator);
}

// Receives one computed run from whichever worker sends first; returns that worker's rank.
int ReceiveRow(MPI_Comm communicator, RunRecord& row)
{
    std::array<std::int64_t, 9> numbers{};
    MPI_Status status;
    MPI_Recv(numbers.data(), static_cast<int>(numbers.size()), MPI_INT64_T, MPI_ANY_SOURCE, RowTag,
             communicator, &status);
    MPI_Status errorStatus;
    // Taking the text from the rank that sent the numbers keeps rows of different workers apart;
    // the probe gives its length, which may be 0.
    MPI_Probe(status.MPI_SOURCE, ErrorTag, communicator, &errorStatus);
    int length = 0;
    MPI_Get_count(&errorStatus, MPI_CHAR, &length);
    RunFigures& o = row.outcome;
    o.error.assign(static_cast<std::size_t>(length), '\0');
    MPI_Recv(o.error.data(), length, MPI_CHAR, status.MPI_SOURCE, ErrorTag, communicator,
             MPI_STATUS_IGNORE);
    row.values.ration = static_cast<std::int32_t>(numbers[0]);
    // The point is not sent, as it follows from the ration: FirstRation is point 0.
    row.point = row.values.ration - FirstRation;
    row.replicate = static_cast<std::int32_t>(numbers[1]);
    o.seed = numbers[2];
    o.efficiency = static_cast<std::int32_t>(numbers[3]);
    o.iterations = static_cast<std::int32_t>(numbers[4]);
    o.beginFood = static_cast<std::int32_t>(numbers[5]);
    o.presentFood = static_cast<std::int32_t>(numbers[6]);
    o.meanSurvival = numbers[7];
    o.stddevSurvival = numbers[8];
    return status.MPI_SOURCE;
}

// Rank 0: gives each free worker the next run, until every ration has ended.
IndependentSweepResult Manage(MPI_Comm communicator, int size, std::int32_t increment,
                              SweepProgress* progress)
{
    SweepScheduler scheduler(increment);
    std::vector<int> idle;
    for (int worker = 1; worker < size; ++worker) {
        idle.push_back(worker);
    }
    int busy = 0;
    for (;;) {
        RunOrder order;
        SweepScheduler::Status status = SweepScheduler::Status::Wait;
        // The scheduler is asked only while a worker is free, because an order it has given out
        // must be sent. Any answer but Work ends the handing out for now; it is asked again after
        // the next row.
        while (!idle.empty() &&
               (status = scheduler.TryNext(order)) == SweepScheduler::Status::Work) {
            SendOrder(communicator, idle.back(), order);
            idle.pop_back();
            ++busy;
        }
        if (busy == 0) {
            break;
        }
        RunRecord row;
        idle.push_back(ReceiveRow(communicator, row));
        --busy;
        scheduler.Complete(std::move(row));
        if (progress != nullptr) {
            progress->runs = scheduler.RunsRecorded();
            progress->rationsDone = scheduler.RationsEnded();
        }
    }
    // Every worker is idle here and blocked in Work's receive; this order releases it.
    for (const int worker : idle) {
        SendOrder(communicator, worker, RunOrder{StopRation, 0});
    }
    return CollectSweep(scheduler.TakeResults());
}

void Work(MPI_Comm communicator, const IndependentSweepSettings& settings)
{
    IndependentRunner runner(settings);
    for (;;) {
        std::array<std::int32_t, 2> numbers{};
        MPI_Recv(numbers.data(), 2, MPI_INT32_T, 0, WorkTag, communicator, MPI_STATUS_IGNORE);
        if (numbers[0] == StopRation) {
            return;
        }
        SendRow(communicator, runner.Run(numbers[0], numbers[1]));
    }
}

} // namespace

MpiSession::MpiSession(int& argc, char**& argv)
{
    // Without a launcher MPI is left untouched and `joined_` stays false, which the destructor,
    // Rank and Size rely on.
    if (StartedByMpirun()) {
        MPI_Init(&argc, &argv);
        joined_ = true;
        communicator_ = MPI_COMM_WORLD;
    }
}

MpiSession::~MpiSession()
{
    // Communication cannot follow MPI_Finalize, so the session must outlive all use of its
    // communicator.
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
        // `seed` is this rank's own copy: rank 0 sends its value and the others have theirs
        // overwritten.
        MPI_Bcast(&seed, 1, MPI_INT64_T, 0, mpi.Communicator());
    }
    return seed;
}

IndependentSweepResult RunDistributedSweep(const MpiSession& mpi,
                                           const IndependentSweepSettings& settings,
                                           SweepProgress* progress)
{
    if (!mpi.Joined()) {
        return RunIndependentSweep(settings, 1, progress);
    }
    if (mpi.Rank() == 0) {
        return Manage(mpi.Communicator(), mpi.Size(), settings.increment, progress);
    }
    // A worker's rows have already gone to rank 0, so it returns an empty result.
    Work(mpi.Communicator(), settings);
    return {};
}

#else

// Without MPI in the build nothing is joined, and the functions below answer as the sole rank of a
// job of one.
MpiSession::MpiSession(int& /*argc*/, char**& /*argv*/) {}
MpiSession::~MpiSession() = default;
int MpiSession::Rank() const
{
    return 0;
}
int MpiSession::Size() const
{
    return 1;
}
std::int64_t AgreeOnSeed(const MpiSession& /*mpi*/, std::int64_t seed)
{
    return seed;
}
IndependentSweepResult RunDistributedSweep(const MpiSession& /*mpi*/,
                                           const IndependentSweepSettings& settings,
                                           SweepProgress* progress)
{
    return RunIndependentSweep(settings, 1, progress);
}

#endif

} // namespace morvale::cli
