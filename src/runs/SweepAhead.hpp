// The window's ration sweep computed ahead on worker threads. A sweep's runs follow one another
// in one world, but where a run's landscape writes every cell from its own seed or settings and
// its move rule neither turns nor keeps a search's food across runs, nothing a run leaves decides
// the next one's course: its ration, population and clock second do. So the runs the sweep will
// most likely make next (the ration in progress going on) are computed in worlds of their own,
// each from the state it will start from, and the sweep takes each result in run order, drops a
// guess that turned out wrong (the ration moved on, a setting changed) and makes that run itself.
// What a run reads of the world it starts in besides its settings (the iteration count, the
// efficiency before, the working variables of the last step) goes into the sweep's world as the
// run would have left it (AdoptAheadRun). The owner's thread calls every method; the workers are
// internal.
#pragma once

#include "world/World.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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

class SweepAhead {
public:
    // Workers run in worlds set like `world` (landscape, move rule, centre, policy, the
    // landscape's season grid); at least one.
    SweepAhead(const World& world, int workers);
    ~SweepAhead();
    SweepAhead(const SweepAhead&) = delete;
    SweepAhead& operator=(const SweepAhead&) = delete;

    // The runs to compute next, in the order they are wanted; runs guessed before and not listed
    // are dropped (a run under way is stopped at its next iteration).
    void Guess(const std::vector<SweepGuess>& guesses);

    // The world a guessed run ended in, waiting for it; null when `guess` was not guessed. The
    // caller hands it back with Recycle once it has taken what it needs.
    std::unique_ptr<World> Take(const SweepGuess& guess);
    void Recycle(std::unique_ptr<World> world);

private:
    enum class JobState { Queued, Running, Done };
    struct Job {
        SweepGuess guess;
        JobState state = JobState::Queued;
        std::atomic<bool> dropped{false};
        std::unique_ptr<World> world;
    };

    void Work();
    std::unique_ptr<World> SpareWorldLocked();
    void Compute(World& world, const SweepGuess& guess, const Job& job) const;

    const std::unique_ptr<World> settings_; // a world holding only what every run starts from
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Job>> jobs_; // in the order wanted
    std::vector<std::unique_ptr<World>> spare_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

// Puts a run computed ahead (`ran`, started with the iteration count, the dead agents'
// iterations, the starvation count and the last step's working variables cleared) into the
// sweep's world as the same run made there would have left it: counters, agents, survival sums,
// food totals, efficiency, generator and working variables. The grids (and what describes them:
// the tie-break table's state, whether the food fits the wide search) stay: the next run writes
// them again, and AdoptAheadGrids puts them in when the sweep ends.
void AdoptAheadRun(World& world, const World& ran);

// The grids and tie-break table of the last run computed ahead, for the world the sweep ends in.
void AdoptAheadGrids(World& world, const World& ran);

} // namespace morvale
