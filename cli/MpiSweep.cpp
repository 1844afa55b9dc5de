#include "MpiSweep.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef MORVALE_HAVE_MPI
#include <mpi.h>
#endif

namespace morvale::cli {

#ifdef MORVALE_HAVE_MPI

namespace {

bool joined = false;

constexpr int WorkTag = 1;
constexpr int RowsTag = 2;
constexpr int ErrorsTag = 3;
constexpr int StopRation = 0;
constexpr int FieldsPerRow = 9;

bool StartedByMpirun()
{
    return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr || std::getenv("PMI_SIZE") != nullptr;
}

void SendRation(const RationResult& result, std::int32_t ration)
{
    std::vector<std::int64_t> numbers{ration, static_cast<std::int64_t>(result.rows.size())};
    std::string errors;
    for (const RunRow& row : result.rows) {
        numbers.insert(numbers.end(),
                       {row.ration, row.run, row.seed, row.efficiency, row.iterations,
                        row.beginFood, row.presentFood, row.meanSurvival, row.stddevSurvival});
        errors += row.error + '\n';
    }
    MPI_Send(numbers.data(), static_cast<int>(numbers.size()), MPI_INT64_T, 0, RowsTag,
             MPI_COMM_WORLD);
    MPI_Send(errors.data(), static_cast<int>(errors.size()), MPI_CHAR, 0, ErrorsTag,
             MPI_COMM_WORLD);
}

struct ReceivedRation {
    int worker;
    std::int64_t runs;
};

// Receives one ration's runs from whichever worker sends first.
ReceivedRation ReceiveRation(std::vector<RationResult>& rations)
{
    MPI_Status status;
    MPI_Probe(MPI_ANY_SOURCE, RowsTag, MPI_COMM_WORLD, &status);
    int count = 0;
    MPI_Get_count(&status, MPI_INT64_T, &count);
    std::vector<std::int64_t> numbers(static_cast<std::size_t>(count));
    MPI_Recv(numbers.data(), count, MPI_INT64_T, status.MPI_SOURCE, RowsTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    MPI_Probe(status.MPI_SOURCE, ErrorsTag, MPI_COMM_WORLD, &status);
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    std::string errors(static_cast<std::size_t>(length), '\0');
    MPI_Recv(errors.data(), length, MPI_CHAR, status.MPI_SOURCE, ErrorsTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);

    const auto ration = static_cast<std::int32_t>(numbers[0]);
    RationResult& result = rations[static_cast<std::size_t>(ration - 1)];
    std::size_t errorStart = 0;
    for (std::int64_t i = 0; i < numbers[1]; ++i) {
        const std::int64_t* field = numbers.data() + 2 + i * FieldsPerRow;
        RunRow row;
        row.ration = static_cast<std::int32_t>(field[0]);
        row.run = static_cast<std::int32_t>(field[1]);
        row.seed = field[2];
        row.efficiency = static_cast<std::int32_t>(field[3]);
        row.iterations = static_cast<std::int32_t>(field[4]);
        row.beginFood = static_cast<std::int32_t>(field[5]);
        row.presentFood = static_cast<std::int32_t>(field[6]);
        row.meanSurvival = field[7];
        row.stddevSurvival = field[8];
        const std::size_t errorEnd = errors.find('\n', errorStart);
        row.error = errors.substr(errorStart, errorEnd - errorStart);
        errorStart = errorEnd + 1;
        result.rows.push_back(std::move(row));
    }
    return {status.MPI_SOURCE, numbers[1]};
}

void SendWork(int worker, std::int32_t ration)
{
    MPI_Send(&ration, 1, MPI_INT32_T, worker, WorkTag, MPI_COMM_WORLD);
}

IndependentSweepResult Manage(SweepProgress* progress)
{
    std::vector<RationResult> rations(static_cast<std::size_t>(LastRation));
    std::int32_t next = FirstRation;
    int busy = 0;
    for (int worker = 1; worker < MpiSession::Size(); ++worker) {
        if (next <= LastRation) {
            SendWork(worker, next++);
            ++busy;
        } else {
            SendWork(worker, StopRation);
        }
    }
    // Low rations run hundreds of times longer than high ones: whoever is free gets the next.
    while (busy > 0) {
        const ReceivedRation received = ReceiveRation(rations);
        if (progress != nullptr) {
            progress->runs += received.runs;
            ++progress->rationsDone;
        }
        if (next <= LastRation) {
            SendWork(received.worker, next++);
        } else {
            SendWork(received.worker, StopRation);
            --busy;
        }
    }
    return CollectSweep(std::move(rations));
}

void Work(const IndependentSweepSettings& settings)
{
    auto world = MakeWorld();
    for (;;) {
        std::int32_t ration = StopRation;
        MPI_Recv(&ration, 1, MPI_INT32_T, 0, WorkTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (ration == StopRation) {
            return;
        }
        SendRation(RunRation(*world, settings, ration), ration);
    }
}

} // namespace

MpiSession::MpiSession(int& argc, char**& argv)
{
    if (StartedByMpirun()) {
        MPI_Init(&argc, &argv);
        joined = true;
    }
}

MpiSession::~MpiSession()
{
    if (joined) {
        MPI_Finalize();
        joined = false;
    }
}

int MpiSession::Rank()
{
    int rank = 0;
    if (joined) {
        MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    }
    return rank;
}

int MpiSession::Size()
{
    int size = 1;
    if (joined) {
        MPI_Comm_size(MPI_COMM_WORLD, &size);
    }
    return size;
}

std::int64_t AgreeOnSeed(std::int64_t seed)
{
    if (joined) {
        MPI_Bcast(&seed, 1, MPI_INT64_T, 0, MPI_COMM_WORLD);
    }
    return seed;
}

IndependentSweepResult RunDistributedSweep(const IndependentSweepSettings& settings,
                                           SweepProgress* progress)
{
    if (MpiSession::Rank() == 0) {
        return Manage(progress);
    }
    Work(settings);
    return {};
}

#else

MpiSession::MpiSession(int& /*argc*/, char**& /*argv*/) {}
MpiSession::~MpiSession() = default;
int MpiSession::Rank()
{
    return 0;
}
int MpiSession::Size()
{
    return 1;
}
std::int64_t AgreeOnSeed(std::int64_t seed)
{
    return seed;
}
IndependentSweepResult RunDistributedSweep(const IndependentSweepSettings& settings,
                                           SweepProgress* progress)
{
    return RunIndependentSweep(settings, 1, progress);
}

#endif

} // namespace morvale::cli
