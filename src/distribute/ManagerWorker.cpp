/*
 * Carries work items and packed records between rank 0 and the workers as point-to-point messages,
 * told apart by their tags. ManageWorkers and ServeManager must run at the same time on their
 * ranks, as each waits for the other's messages. A worker holds at most one item, and its record
 * is what makes it idle again.
 */
#include "distribute/ManagerWorker.hpp"

#include "records/RecordPacking.hpp"

#include <exception>
#include <vector>

namespace morvale {

namespace {

constexpr int WorkTag = 1;
constexpr int StopTag = 2;
constexpr int RecordTag = 3;

void SendRecord(MPI_Comm communicator, const RunRecord& record)
{
    const std::vector<std::byte> bytes = PackRecord(record);
    MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, 0, RecordTag, communicator);
}

// Receives one finished record from whichever worker sends first; returns that worker's rank.
int ReceiveRecord(MPI_Comm communicator, RunRecord& record)
{
    MPI_Status status;
    // The length of a packed record is not known beforehand, so the message is probed for its size
    // and sender first, then received from that very sender.
    MPI_Probe(MPI_ANY_SOURCE, RecordTag, communicator, &status);
    int length = 0;
    MPI_Get_count(&status, MPI_BYTE, &length);
    std::vector<std::byte> bytes(static_cast<std::size_t>(length));
    MPI_Recv(bytes.data(), length, MPI_BYTE, status.MPI_SOURCE, RecordTag, communicator,
             MPI_STATUS_IGNORE);
    record = UnpackRecord(bytes);
    return status.MPI_SOURCE;
}

} // namespace

void ManageWorkers(const MpiSession& mpi, ManagedJob& job)
{
    const MPI_Comm communicator = mpi.Communicator();
    std::vector<int> idle;
    // Filled from the highest rank down, since work goes to the back: with four ranks the list is
    // 3, 2, 1 and rank 1 gets the first item.
    for (int worker = mpi.Size() - 1; worker >= 1; --worker) {
        idle.push_back(worker);
    }
    int busy = 0;
    std::exception_ptr failure;
    for (;;) {
        while (!failure && !idle.empty()) {
            const std::optional<WorkItem> item = job.Next();
            if (!item) {
                break;
            }
            MPI_Send(item->data(), static_cast<int>(item->size()), MPI_INT64_T, idle.back(),
                     WorkTag, communicator);
            idle.pop_back();
            ++busy;
        }
        // Nobody is computing and nothing was handed out, so no record can come; waiting for one
        // would never end.
        if (busy == 0) {
            break;
        }
        RunRecord record;
        // The worker is idle again before Collect is tried, so it still gets its stop message if
        // Collect throws.
        idle.push_back(ReceiveRecord(communicator, record));
        --busy;
        if (failure) {
            continue;
        }
        try {
            job.Collect(std::move(record));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    for (const int worker : idle) {
        MPI_Send(nullptr, 0, MPI_INT64_T, worker, StopTag, communicator);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ServeManager(const MpiSession& mpi, const std::function<RunRecord(const WorkItem&)>& compute)
{
    const MPI_Comm communicator = mpi.Communicator();
    for (;;) {
        MPI_Status status;
        MPI_Probe(0, MPI_ANY_TAG, communicator, &status);
        WorkItem item{};
        // A stop message is empty and fits the same buffer, so one receive serves both tags.
        MPI_Recv(item.data(), static_cast<int>(item.size()), MPI_INT64_T, 0, status.MPI_TAG,
                 communicator, MPI_STATUS_IGNORE);
        if (status.MPI_TAG == StopTag) {
            return;
        }
        SendRecord(communicator, compute(item));
    }
}

} // namespace morvale
