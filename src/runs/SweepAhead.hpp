// The window's ration sweep computed ahead on worker threads. A sweep's runs follow one another
// in one world, but where a run's landscape writes every cell from its own seed or settings and
// its move rule neither turns nor keeps a search's food across runs, nothing a run leaves decides
// the next one's course: its ration, population and clock second do. So the runs the sweep will
// most likely make next (the ration in progress going on) are computed as fresh runs (one
// FreshRunner a worker, so a run writes and scans no more of its grids than an experiment's),
// each from the state it will start from, and the sweep takes each result in run order, drops a
// guess that turned out wrong (the ration moved on, a setting changed) and makes that run itself.
// What a run reads of the world it starts in besides its settings (the iteration count, the
// efficiency before, the working variables of the last step) goes into the sweep's world as the
// run would have left it (AdoptAheadRun). The owner's thread calls every method; the workers are
// internal.
#pragma once

#include "runs/FreshRun.hpp"
#include "world/World.hpp"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace morvale {

// What decides a run's course in a sweep whose runs can go ahead.
struct SweepGuess {
    std::int32_t ration = 0;
    std::int32_t run = 0; // the sweep's run number, from 1
    std::int32_t population = 0;
    std::int64_t seedSecond = 0;
    friend bool operator==(const SweepGuess&, const SweepGuess&) = default;
};

// Whether a sweep in this world may compute runs ahead: its landscape and move rule carry
// nothing from one run into the next.
bool SweepCanGoAhead(const World& world);

// What the sweep's world takes of a run computed ahead (AdoptAheadRun): its agents, counters,
// food totals, generator and the working variables it wrote (NotWritten where it wrote none).
struct AheadRun {
    static constexpr std::int32_t NotWritten = -1;

    std::array<Agent, MaxAgents> agents{};
    std::int32_t iterations = 0;
    std::int32_t living = 0;
    std::int32_t totalFood = 0;
    std::int32_t beginFood = 0;
    std::int32_t presentFood = 0;
    std::int32_t currentAgent = NotWritten;
    std::int32_t targetX = NotWritten;
    std::int32_t targetY = NotWritten;
    std::int32_t bestFood = 0;
    std::uint64_t generator = 0;
    bool lastRunWasLong = false;
    std::int64_t foodEmptiedByStarvation = 0;
};

class SweepAhead {
public:
    // Workers make runs with the landscape, move rule, centre, policy and the landscape's season
    // grid of `world`; at least one worker.
    SweepAhead(const World& world, int workers);
    ~SweepAhead();
    SweepAhead(const SweepAhead&) = delete;
    SweepAhead& operator=(const SweepAhead&) = delete;

    // The runs to compute next, in the order they are wanted; runs guessed before and not listed
    // are dropped (a run under way is stopped at its next iteration).
    void Guess(const std::vector<SweepGuess>& guesses);

    // What a guessed run left, waiting for it; empty when `guess` was not guessed or its run
    // failed (the sweep then makes it itself and meets the error there). Each time another run
    // is finished meanwhile, `meanwhile` is called (without the lock): it may guess again.
    std::optional<AheadRun> Take(const SweepGuess& guess,
                                 const std::function<void()>& meanwhile = {});

    // What a guessed run left if a worker has finished it; empty while it waits or is under
    // way, or when it was not guessed.
    std::optional<AheadRun> Finished(const SweepGuess& guess);

    // Makes the run of `guess` again and puts the grids it ends with (and what describes them:
    // the tie-break table's state, whether the food fits the wide search) into `world`: for the
    // world the sweep ends in when its last run was taken from a worker. Drops every guess.
    void PutGridsOf(const SweepGuess& guess, World& world);

private:
    enum class JobState { Queued, Running, Done };
    struct Job {
        SweepGuess guess;
        JobState state = JobState::Queued;
        std::atomic<bool> dropped{false};
        std::optional<AheadRun> ran;
        // Where the worker copies the grids the run ends with; null for a guess.
        World* gridsInto = nullptr;
    };

    void Work();
    FreshRunSettings SettingsOf(const SweepGuess& guess) const;
    // The job of a guess not dropped, or null; and a job taken out of the list. Under the lock.
    Job* GuessedLocked(const SweepGuess& guess) const;
    void ForgetLocked(const Job* job);

    // What every run starts from besides its guess.
    PlanPoint point_;
    std::int32_t centreX_ = 0;
    std::int32_t centreY_ = 0;
    SearchPolicy policy_;
    std::optional<std::size_t> season_;
    std::unique_ptr<Grid> seasonGrid_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Job>> jobs_; // in the order wanted
    std::uint64_t finished_ = 0;             // runs finished so far
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

// Puts a run computed ahead into the sweep's world as the same run made there would have left
// it: counters, agents, survival sums, food totals, efficiency, generator and working variables.
// The grids stay: the next run writes them again, and PutGridsOf puts them in when the sweep
// ends.
void AdoptAheadRun(World& world, const AheadRun& ran);

} // namespace morvale
