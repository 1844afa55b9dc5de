#include "runs/SweepScheduler.hpp"

#include <algorithm>

namespace morvale {

SweepScheduler::SweepScheduler(std::int32_t increment) : threshold_(std::max(increment, 1)) {}

SweepScheduler::Status SweepScheduler::TryNextLocked(RunOrder& order)
{
    if (rationsEnded_ == LastRation) {
        return Status::Finished;
    }
    // First a run that is certainly needed: the next run of an open ration that has none under
    // way. Only when there is none, a run that may be computed in vain: one more of the lowest
    // open ration, whose runs are the longest.
    for (const bool speculative : {false, true}) {
        for (std::int32_t index = 0; index < LastRation; ++index) {
            Ration& ration = rations_[static_cast<std::size_t>(index)];
            const std::int32_t limit = speculative ? RunsInFlightPerRation : 1;
            if (!ration.ended && ration.inFlight < limit) {
                order = RunOrder{index + 1, ration.nextRun++};
                ++ration.inFlight;
                return Status::Work;
            }
        }
    }
    return Status::Wait;
}

SweepScheduler::Status SweepScheduler::TryNext(RunOrder& order)
{
    const std::lock_guard lock(mutex_);
    return TryNextLocked(order);
}

std::optional<RunOrder> SweepScheduler::Next()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        RunOrder order;
        switch (TryNextLocked(order)) {
        case Status::Work:
            return order;
        case Status::Finished:
            return std::nullopt;
        case Status::Wait:
            changed_.wait(lock);
            break;
        }
    }
}

// Takes the waiting runs that come next in run order, until the ration ends.
void SweepScheduler::Absorb(Ration& ration)
{
    while (!ration.ended) {
        const auto next =
            ration.waiting.find(static_cast<std::int32_t>(ration.result.rows.size()) + 1);
        if (next == ration.waiting.end()) {
            return;
        }
        RunRecord row = std::move(next->second);
        ration.waiting.erase(next);
        const bool failed = !row.outcome.error.empty();
        const std::int32_t count =
            ++ration.counts[static_cast<std::size_t>(StatsColumn(row.outcome.efficiency))];
        ration.result.rows.push_back(std::move(row));
        ++runsRecorded_;
        // A failed run would fail the same way at every later run: end the ration with it.
        if (failed || count >= threshold_) {
            ration.ended = true;
            ration.waiting.clear();
            ++rationsEnded_;
        }
    }
}

void SweepScheduler::Complete(RunRecord row)
{
    {
        const std::lock_guard lock(mutex_);
        Ration& ration = rations_[static_cast<std::size_t>(row.values.ration - 1)];
        --ration.inFlight;
        if (!ration.ended) {
            ration.waiting.emplace(row.replicate, std::move(row));
            Absorb(ration);
        }
    }
    changed_.notify_all();
}

std::int64_t SweepScheduler::RunsRecorded() const
{
    const std::lock_guard lock(mutex_);
    return runsRecorded_;
}

std::int32_t SweepScheduler::RationsEnded() const
{
    const std::lock_guard lock(mutex_);
    return rationsEnded_;
}

std::vector<RationResult> SweepScheduler::TakeResults()
{
    const std::lock_guard lock(mutex_);
    std::vector<RationResult> results;
    for (Ration& ration : rations_) {
        results.push_back(std::move(ration.result));
    }
    return results;
}

} // namespace morvale
