/*
 * Spreads the unfinished runs of an experiment over MPI ranks. Rank 0 sends a run number to each
 * idle worker, blocks until some row comes back, records it in the sink and counts that worker as
 * idle again; a worker loops over receive, compute and send. A row travels as two messages, an
 * array of integers and then the error text, so SendRow and ReceiveRow must change together. The
 * manager's loop breaks when no worker is busy, and each one then gets a stop order.
 */
#include "MpiExperiment.hpp"

#ifdef MORVALE_HAVE_MPI

#include <array>
#include <cstring>
#include <exception>

namespace morvale::cli {

namespace {

constexpr int OrderTag = 11;
constexpr int FiguresTag = 12;
constexpr int ErrorTag = 13;
// Run numbers count from 0, as the division in ReceiveRow assumes, so -1 is free to mean stop.
constexpr std::int64_t StopOrder = -1;
// Slots in the figures message: the run number, twelve figures, and a last slot that is sent as 0
// and not read.
constexpr int FigureCount = 14;

void SendOrder(MPI_Comm communicator, int worker, std::int64_t run)
{
    MPI_Send(&run, 1, MPI_INT64_T, worker, OrderTag, communicator);
}

void SendRow(MPI_Comm communicator, std::int64_t run, const RunFigures& o)
{
    std::int64_t wall = 0;
    static_assert(sizeof wall == sizeof o.wallSeconds);
    // The bits of wallSeconds are carried in an integer slot, so one message of a single MPI type
    // holds all the figures and the value arrives unrounded.
    std::memcpy(&wall, &o.wallSeconds, sizeof wall);
    const std::array<std::int64_t, FigureCount> figures{run,
                                                        o.seed,
                                                        o.beginFood,
                                                        o.presentFood,
                                                        o.efficiency,
                                                        o.iterations,
                                                        o.days,
                                                        o.meanSurvival,
                                                        o.stddevSurvival,
                                                        o.maxFood,
                                                        o.minFood,
                                                        o.hitMaxIterations ? 1 : 0,
                                                        wall,
                                                        0};
    MPI_Send(figures.data(), FigureCount, MPI_INT64_T, 0, FiguresTag, communicator);
    // Sent even when the text is empty, as a message of length 0: ReceiveRow waits for one after
    // every figures message.
    MPI_Send(o.error.data(), static_cast<int>(o.error.size()), MPI_CHAR, 0, ErrorTag, communicator);
}

// Receives one finished run from whichever worker sends first; returns that worker's rank.
int ReceiveRow(MPI_Comm communicator, const PreparedExperiment& experiment, RunRecord& row)
{
    std::array<std::int64_t, FigureCount> figures{};
    MPI_Status status;
    MPI_Recv(figures.data(), FigureCount, MPI_INT64_T, MPI_ANY_SOURCE, FiguresTag, communicator,
             &status);
    MPI_Status errorStatus;
    // Only the sender of the figures is asked, as another worker's text may arrive in between. The
    // probe gives the length, so the string can be sized before the receive.
    MPI_Probe(status.MPI_SOURCE, ErrorTag, communicator, &errorStatus);
    int length = 0;
    MPI_Get_count(&errorStatus, MPI_CHAR, &length);
    RunFigures& o = row.outcome;
    o.error.assign(static_cast<std::size_t>(length), '\0');
    MPI_Recv(o.error.data(), length, MPI_CHAR, status.MPI_SOURCE, ErrorTag, communicator,
             MPI_STATUS_IGNORE);
    const std::int64_t run = figures[0];
    const std::int32_t replicates = experiment.GetPlan().replicates;
    // The run number alone gives the place in the plan: with 10 replicates, run 23 is point 2,
    // replicate 4, since replicates count from 1.
    row.point = run / replicates;
    row.replicate = static_cast<std::int32_t>(run % replicates + 1);
    row.values = PointAt(experiment.GetPlan(), row.point);
    o.seed = figures[1];
    o.beginFood = static_cast<std::int32_t>(figures[2]);
    o.presentFood = static_cast<std::int32_t>(figures[3]);
    o.efficiency = static_cast<std::int32_t>(figures[4]);
    o.iterations = static_cast<std::int32_t>(figures[5]);
    o.days = static_cast<std::int32_t>(figures[6]);
    o.meanSurvival = figures[7];
    o.stddevSurvival = figures[8];
    o.maxFood = static_cast<std::int32_t>(figures[9]);
    o.minFood = static_cast<std::int32_t>(figures[10]);
    o.hitMaxIterations = figures[11] != 0;
    std::memcpy(&o.wallSeconds, &figures[12], sizeof o.wallSeconds);
    return status.MPI_SOURCE;
}

} // namespace

bool AllRanksAgree(MPI_Comm communicator, bool ok)
{
    int mine = ok ? 1 : 0;
    int all = 0;
    // The minimum of the 0s and 1s is 1 only if no rank sent 0. The call is collective: every rank
    // must reach it, or the others wait.
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, communicator);
    return all == 1;
}

ExperimentResult ManageExperiment(MPI_Comm communicator, const PreparedExperiment& experiment,
                                  const std::vector<bool>& done, ExperimentSink& sink,
                                  const ExperimentOptions& options)
{
    const std::vector<std::int64_t> pending = PendingRunsLongestFirst(experiment, done);
    ExperimentResult result;
    result.progress.total = experiment.RunCount();
    result.progress.reused = result.progress.total - static_cast<std::int64_t>(pending.size());
    int size = 1;
    MPI_Comm_size(communicator, &size);
    std::vector<int> idle;
    for (int worker = size - 1; worker >= 1; --worker) {
        idle.push_back(worker);
    }
    std::size_t next = 0;
    int busy = 0;
    std::exception_ptr failure;
    for (;;) {
        // Read again on each turn, so a cancel stops new orders while rows still being computed
        // are received and recorded.
        const bool cancelled = failure || (options.cancel != nullptr && *options.cancel);
        while (!cancelled && !idle.empty() && next < pending.size()) {
            SendOrder(communicator, idle.back(), pending[next++]);
            idle.pop_back();
            ++busy;
        }
        if (busy == 0) {
            break;
        }
        RunRecord row;
        idle.push_back(ReceiveRow(communicator, experiment, row));
        --busy;
        // After a failure a row is received only to free its worker; it is neither recorded nor
        // counted.
        if (failure) {
            continue;
        }
        // A store that fails stops the job: the workers still busy are told to stop as they
        // report, and the error goes on once every worker has stopped.
        try {
            sink.Record(row);
        } catch (...) {
            failure = std::current_exception();
            continue;
        }
        ++result.progress.computed;
        result.progress.failed += row.outcome.error.empty() ? 0 : 1;
        if (options.onProgress) {
            options.onProgress(result.progress);
        }
    }
    // With nobody busy, `idle` holds every worker, each waiting for an order; without this one it
    // would wait forever.
    for (const int worker : idle) {
        SendOrder(communicator, worker, StopOrder);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Worked out from the counts, not the flag: 40 reused and 35 computed of 100 is cancelled, but
    // a cancel that comes after the last run was handed out is not.
    result.cancelled = result.progress.reused + result.progress.computed < result.progress.total;
    return result;
}

void WorkOnExperiment(MPI_Comm communicator, const PreparedExperiment& experiment)
{
    FreshRunner runner;
    for (;;) {
        std::int64_t run = StopOrder;
        MPI_Recv(&run, 1, MPI_INT64_T, 0, OrderTag, communicator, MPI_STATUS_IGNORE);
        if (run == StopOrder) {
            return;
        }
        SendRow(communicator, run, experiment.Compute(runner, run).outcome);
    }
}

} // namespace morvale::cli

#endif
