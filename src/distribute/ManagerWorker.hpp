// The one manager-worker loop of an MPI job: rank 0 hands out work items to whichever worker is
// free and collects the finished run records, packed column by column (RecordPacking); the other
// ranks compute. The manager computes nothing itself, so `-np 2` has one worker. What an item
// means, and what becomes of the records, is the job's. Each rank calls from one thread.
#pragma once

#include "distribute/MpiSession.hpp"
#include "records/RunRecord.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace morvale {

// One unit of work: two numbers whose meaning the job gives (a ration and a run; a run's number).
using WorkItem = std::array<std::int64_t, 2>;

// The manager's side of a job.
class ManagedJob {
public:
    virtual ~ManagedJob() = default;
    // The next item to hand out, or none when there is nothing to hand out now (more may come
    // once a busy worker reports).
    virtual std::optional<WorkItem> Next() = 0;
    // A worker's finished record.
    virtual void Collect(RunRecord record) = 0;
};

// Rank 0: hands items to free workers until Next has none and no worker is busy, passing each
// record to Collect; then tells every worker to stop. When Collect throws, nothing more is handed
// out, the records still in flight are received and dropped, and the exception goes on once every
// worker has stopped.
void ManageWorkers(const MpiSession& mpi, ManagedJob& job);

// Every other rank: computes each item handed out, sending its record back, until told to stop.
void ServeManager(const MpiSession& mpi, const std::function<RunRecord(const WorkItem&)>& compute);

} // namespace morvale
