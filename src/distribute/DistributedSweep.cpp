/*
 * Fits the independent sweep to the manager-worker loop. Rank 0 wraps the scheduler in a SweepJob,
 * which turns run orders into work items and feeds finished records back; the other ranks turn
 * each item into a run. Both sides must agree that an item holds the ration first and the run
 * second.
 */
#include "distribute/DistributedSweep.hpp"

#include "distribute/ManagerWorker.hpp"
#include "runs/SweepScheduler.hpp"

namespace morvale {

namespace {

// Rank 0's side: the scheduler says which run comes next and when a ration has ended.
class SweepJob final : public ManagedJob {
public:
    SweepJob(std::int32_t increment, SweepProgress* progress)
        : scheduler_(increment), progress_(progress)
    {
    }

    std::optional<WorkItem> Next() override
    {
        RunOrder order;
        // Any status but Work gives no item for now; ManageWorkers asks again after the next
        // record, when Complete may have opened new work.
        if (scheduler_.TryNext(order) != SweepScheduler::Status::Work) {
            return std::nullopt;
        }
        return WorkItem{order.ration, order.run};
    }
    void Collect(RunRecord record) override
    {
        scheduler_.Complete(std::move(record));
        if (progress_ != nullptr) {
            progress_->runs = scheduler_.RunsRecorded();
            progress_->rationsDone = scheduler_.RationsEnded();
        }
    }
    // Takes the results out of the scheduler, so it is called once, after ManageWorkers has
    // returned.
    IndependentSweepResult Result() { return CollectSweep(scheduler_.TakeResults()); }

private:
    SweepScheduler scheduler_;
    SweepProgress* progress_;
};

} // namespace

IndependentSweepResult RunDistributedSweep(const MpiSession& mpi,
                                           const IndependentSweepSettings& settings,
                                           SweepProgress* progress)
{
    if (!mpi.Joined()) {
        return RunIndependentSweep(settings, 1, progress);
    }
    if (mpi.Rank() == 0) {
        SweepJob job(settings.increment, progress);
        ManageWorkers(mpi, job);
        return job.Result();
    }
    // One runner serves all the items of this rank.
    IndependentRunner runner(settings);
    ServeManager(mpi, [&runner](const WorkItem& item) {
        return runner.Run(static_cast<std::int32_t>(item[0]), static_cast<std::int32_t>(item[1]));
    });
    return {};
}

} // namespace morvale
