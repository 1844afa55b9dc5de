// Hands out the runs of an independent sweep to workers (threads or MPI ranks) and keeps each
// ration's runs in order. A ration's runs are independent samples, so several of them may be
// computed at once; the ration still ends with the first run, in run order, whose histogram
// cell reaches the increment, and runs computed beyond it are dropped. So the result is that
// of running every ration one run after another, whatever the number of workers.
// Thread-safe.
#pragma once

#include "records/RunRecord.hpp"
#include "runs/MultipleRuns.hpp"

#include <array>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace morvale {

// The runs of one ration, in order; it ends with the run whose histogram cell reaches the
// increment (at least one run).
struct RationResult {
    std::vector<RunRecord> rows;
};

struct RunOrder {
    std::int32_t ration = 0;
    std::int32_t run = 0;
};

class SweepScheduler {
public:
    // How many runs of one ration may be under way at once. The lowest rations' runs are the
    // longest by far; once no other work is left, letting a few of them run side by side keeps
    // every worker busy, at the cost of at most this many less one runs computed in vain.
    static constexpr std::int32_t RunsInFlightPerRation = 4;

    explicit SweepScheduler(std::int32_t increment);

    enum class Status { Work, Wait, Finished };
    // The next run to compute, or Wait (runs are under way that may end every open ration), or
    // Finished (every ration has ended).
    Status TryNext(RunOrder& order);
    // Blocks until there is a run to compute; nothing once every ration has ended.
    std::optional<RunOrder> Next();
    // Records a computed run.
    void Complete(RunRecord row);

    std::int64_t RunsRecorded() const;
    std::int32_t RationsEnded() const;
    // The rations' runs, index ration - 1; call once every ration has ended.
    std::vector<RationResult> TakeResults();

private:
    struct Ration {
        std::int32_t nextRun = 1;
        std::int32_t inFlight = 0;
        bool ended = false;
        std::map<std::int32_t, RunRecord> waiting; // computed, not yet in order
        std::array<std::int32_t, StatsSize> counts{};
        RationResult result;
    };

    Status TryNextLocked(RunOrder& order);
    void Absorb(Ration& ration);

    const std::int32_t threshold_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Ration, LastRation> rations_;
    std::int32_t rationsEnded_ = 0;
    std::int64_t runsRecorded_ = 0;
};

} // namespace morvale
