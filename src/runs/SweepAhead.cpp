/*
 * Keeps a list of guessed runs that worker threads make while the owner's thread takes the
 * results. Guess replaces the list, Work picks the first queued job and makes its run with the
 * lock released, and Take or Finished hands the result over; AdoptAheadRun then writes it into the
 * sweep's world, and PutGridsOf brings the grids. One mutex guards the list, the job states and
 * the finished count, and one condition variable wakes both sides. A running job stays in the list
 * until its worker is done, because that worker holds a plain pointer to it.
 */
#include "runs/SweepAhead.hpp"

#include "engine/MoveRules.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "landscapes/Seasons.hpp"

#include <algorithm>
#include <utility>

namespace morvale {

bool SweepCanGoAhead(const World& world)
{
    // Both choices index tables below, so a negative or too large one must be turned away first.
    if (world.ResourceChoice < 0 ||
        world.ResourceChoice >= static_cast<std::int32_t>(ResourceGeneratorCount) ||
        world.MoveChoice < 0 || world.MoveChoice >= static_cast<std::int32_t>(MoveRuleCount)) {
        return false;
    }
    const LandscapeFill fill =
        ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)].fill;
    const MoveRuleEntry& rule = MoveRules[static_cast<std::size_t>(world.MoveChoice)];
    // Stay Put searches only sometimes, so whether the world's BestFood was written by a run
    // would not show; the turning rules read the iteration count's turn and phase.
    return (fill == LandscapeFill::Fixed || fill == LandscapeFill::Whole) &&
           rule.turns == TurnForm::None && rule.steps != StepForm::StayPut;
}

SweepAhead::SweepAhead(const World& world, int workers)
    : centreX_(world.CentreX), centreY_(world.CentreY), policy_(world.Policy),
      season_(SeasonOfLandscape(world.ResourceChoice))
{
    point_.landscape = world.ResourceChoice;
    point_.move = world.MoveChoice;
    // The workers get this copy of the season grid, so they read nothing from the sweep's world
    // while the owner's thread changes it.
    if (season_) {
        seasonGrid_ = std::make_unique<Grid>(world.SeasonGrids[*season_]);
    }
    // With no worker a queued job would never be done and Take would wait for ever, so 0 or less
    // becomes 1. The threads start last, when all that SettingsOf reads is in place.
    const int count = std::max(workers, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
}

SweepAhead::~SweepAhead()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a worker about to sleep cannot miss it. Dropping the jobs
        // makes runs under way stop early, which keeps the joins below short.
        closing_ = true;
        for (const auto& job : jobs_) {
            job->dropped = true;
        }
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

// Builds the new list in the order of `guesses`, moving over jobs that are already there with
// their state and any result. With A running and B queued, guessing B and C leaves B, a new C,
// then A marked as dropped.
void SweepAhead::Guess(const std::vector<SweepGuess>& guesses)
{
    {
        std::lock_guard lock(mutex_);
        std::vector<std::unique_ptr<Job>> kept;
        for (const SweepGuess& guess : guesses) {
            // A job moved to `kept` leaves a null slot behind, hence the null test; a guess listed
            // twice therefore gets a second job.
            const auto found = std::find_if(jobs_.begin(), jobs_.end(), [&guess](const auto& job) {
                return job && !job->dropped && job->guess == guess;
            });
            if (found != jobs_.end()) {
                kept.push_back(std::move(*found));
            } else {
                auto job = std::make_unique<Job>();
                job->guess = guess;
                kept.push_back(std::move(job));
            }
        }
        for (auto& job : jobs_) {
            if (!job) {
                continue;
            }
            job->dropped = true;
            if (job->state == JobState::Running) {
                // Its worker still holds it; it is forgotten once that worker has finished.
                kept.push_back(std::move(job));
            }
        }
        // Destroys the unlisted jobs that were queued or done, results included; no worker points
        // to them.
        jobs_ = std::move(kept);
    }
    changed_.notify_all();
}

std::optional<AheadRun> SweepAhead::Take(const SweepGuess& guess,
                                         const std::function<void()>& meanwhile)
{
    std::unique_lock lock(mutex_);
    while (true) {
        // Looked up again on each turn, because `meanwhile` may have called Guess and dropped or
        // destroyed the job.
        Job* const job = GuessedLocked(guess);
        if (job == nullptr) {
            return std::nullopt;
        }
        // The count as it stands now tells the wait whether any other run has finished since. If
        // it goes from 7 to 9 before this thread wakes, `meanwhile` is still called only once.
        const std::uint64_t finished = finished_;
        changed_.wait(lock, [this, job, finished] {
            return job->state == JobState::Done || finished_ != finished;
        });
        if (job->state == JobState::Done) {
            // Moved out before ForgetLocked destroys the job. It is empty when the run threw.
            std::optional<AheadRun> ran = std::move(job->ran);
            ForgetLocked(job);
            return ran;
        }
        if (meanwhile) {
            lock.unlock();
            meanwhile();
            lock.lock();
        }
    }
}

std::optional<AheadRun> SweepAhead::Finished(const SweepGuess& guess)
{
    std::lock_guard lock(mutex_);
    const Job* const job = GuessedLocked(guess);
    // Copies the result and leaves the job in the list, so a later Take can still have it.
    return job != nullptr && job->state == JobState::Done ? job->ran : std::nullopt;
}

SweepAhead::Job* SweepAhead::GuessedLocked(const SweepGuess& guess) const
{
    // A dropped run still under way may have the same guess as a newer job; skipping dropped ones
    // finds the newer.
    const auto found = std::find_if(jobs_.begin(), jobs_.end(), [&guess](const auto& job) {
        return !job->dropped && job->guess == guess;
    });
    return found == jobs_.end() ? nullptr : found->get();
}

// The job must be in the list, since erasing at the end iterator is undefined. It is destroyed
// here, so the caller's pointer is dead afterwards.
void SweepAhead::ForgetLocked(const Job* job)
{
    jobs_.erase(std::find_if(jobs_.begin(), jobs_.end(),
                             [job](const auto& held) { return held.get() == job; }));
}

// Reads only the guess and members that stay unchanged after the constructor, so it needs no lock.
// The settings point into this object, which must outlive the run.
FreshRunSettings SweepAhead::SettingsOf(const SweepGuess& guess) const
{
    FreshRunSettings settings;
    settings.point = point_;
    settings.point.population = guess.population;
    settings.point.ration = guess.ration;
    settings.seed = guess.seedSecond;
    if (season_) {
        settings.seasonGrids[*season_] = seasonGrid_.get();
    }
    // The sweep's table shows no food range.
    settings.measureFoodRange = false;
    settings.keepErrors = false;
    settings.policy = policy_;
    settings.beforeRun = [this](World& world) {
        world.CentreX = centreX_;
        world.CentreY = centreY_;
        // These marks survive if the run never writes the variables, and AdoptAheadRun then leaves
        // the sweep's own values alone.
        world.CurrentAgent = AheadRun::NotWritten;
        world.TargetX = AheadRun::NotWritten;
        world.TargetY = AheadRun::NotWritten;
    };
    return settings;
}

namespace {

// The tie-break and food-fit members describe the grids' contents, so they must be copied along
// with them.
void PutGrids(World& world, const World& ran)
{
    world.ResourceGrid = ran.ResourceGrid;
    world.OccupancyGrid = ran.OccupancyGrid;
    world.TieBreakGrid = ran.TieBreakGrid;
    world.TieBreaksOnDemand = ran.TieBreaksOnDemand;
    world.TieBreaksComplete = ran.TieBreaksComplete;
    world.TieBreakBase = ran.TieBreakBase;
    world.TieBreaksDrawn = ran.TieBreaksDrawn;
    world.FoodFitsWideSearch = ran.FoodFitsWideSearch;
}

AheadRun WhatRunLeft(const World& world)
{
    AheadRun ran;
    ran.agents = world.Agents;
    ran.iterations = world.Iterations;
    ran.living = world.Living;
    ran.totalFood = world.TotalFood;
    ran.beginFood = world.BeginFood;
    ran.presentFood = world.PresentFood;
    ran.currentAgent = world.CurrentAgent;
    ran.targetX = world.TargetX;
    ran.targetY = world.TargetY;
    ran.bestFood = world.BestFood;
    ran.generator = world.Generator.State();
    ran.lastRunWasLong = world.LastRunWasLong;
    ran.foodEmptiedByStarvation = world.FoodEmptiedByStarvation;
    return ran;
}

} // namespace

void SweepAhead::Work()
{
    FreshRunner runner;
    std::unique_lock lock(mutex_);
    while (true) {
        // The lock is held from here until a job is marked as running, so two workers cannot pick
        // the same one.
        changed_.wait(lock, [this] {
            return closing_ || std::any_of(jobs_.begin(), jobs_.end(), [](const auto& job) {
                       return !job->dropped && job->state == JobState::Queued;
                   });
        });
        if (closing_) {
            return;
        }
        const auto next = std::find_if(jobs_.begin(), jobs_.end(), [](const auto& job) {
            return !job->dropped && job->state == JobState::Queued;
        });
        Job* const job = next->get();
        // Must be set before the lock is released: Guess and PutGridsOf destroy unlisted jobs in
        // any other state, and this worker still uses the pointer.
        job->state = JobState::Running;
        FreshRunSettings settings = SettingsOf(job->guess);
        lock.unlock();
        // Read without the lock: a dropped run may stop a little late, never early.
        settings.stopAsked = [job] { return job->dropped.load(); };
        std::optional<AheadRun> ran;
        try {
            runner.Run(settings);
            ran = WhatRunLeft(runner.LastWorld());
            // Written without the lock, which is sound because the owner of that world is waiting
            // in PutGridsOf until the job is done.
            if (job->gridsInto != nullptr) {
                PutGrids(*job->gridsInto, runner.LastWorld());
            }
        } catch (...) {
            // The sweep makes this run itself and meets the error there, on its own thread.
        }
        lock.lock();
        // Counts failed and dropped runs too, so each of them also ends a wait in Take.
        ++finished_;
        job->state = JobState::Done;
        // A dropped run may have stopped partway. Since `dropped` is never cleared, testing it
        // here under the lock keeps such a partial result from being handed out.
        if (job->dropped) {
            ForgetLocked(job);
        } else {
            job->ran = std::move(ran);
        }
        changed_.notify_all();
    }
}

void SweepAhead::PutGridsOf(const SweepGuess& guess, World& world)
{
    auto owned = std::make_unique<Job>();
    Job* const job = owned.get();
    job->guess = guess;
    // Makes the worker copy the grids straight into `world`, which the caller must leave alone
    // until this returns.
    job->gridsInto = &world;
    std::unique_lock lock(mutex_);
    std::vector<std::unique_ptr<Job>> kept;
    // Placed first, so the next free worker takes it; queued and finished guesses are discarded
    // with the old list.
    kept.push_back(std::move(owned));
    for (auto& held : jobs_) {
        held->dropped = true;
        if (held->state == JobState::Running) {
            kept.push_back(std::move(held));
        }
    }
    jobs_ = std::move(kept);
    changed_.notify_all();
    // A worker's runner is at hand and warm; a world made here for one run would cost more.
    changed_.wait(lock, [job] { return job->state == JobState::Done; });
    // Read before the job is destroyed. An empty result means the run threw on the worker; making
    // it again below lets a repeated error reach the caller.
    const bool made = job->ran.has_value();
    ForgetLocked(job);
    lock.unlock();
    if (!made) {
        FreshRunner runner;
        runner.Run(SettingsOf(guess));
        PutGrids(world, runner.LastWorld());
    }
}

void AdoptAheadRun(World& world, const AheadRun& ran)
{
    // Taken before BeginIterations is given the world. A worker counts deaths from its run's own
    // start, so with a start of 1000 a death at 37 becomes 1037.
    const std::int32_t start = world.Iterations;
    struct Death {
        std::int32_t iteration;
        std::size_t agent;
    };
    std::vector<Death> deaths;
    for (std::size_t i = 0; i < MaxAgents; ++i) {
        const Agent& there = ran.agents[i];
        Agent& here = world.Agents[i];
        here.x = there.x;
        here.y = there.y;
        here.alive = there.alive;
        // An agent that did not die in this run keeps the iteration of an earlier death.
        if (there.deathIteration != 0) {
            here.deathIteration = start + there.deathIteration;
            deaths.push_back({there.deathIteration, i});
        }
    }
    // The sums in the order the run added to them: by iteration, then by agent.
    std::sort(deaths.begin(), deaths.end(), [](const Death& a, const Death& b) {
        // Deaths at (37, agent 5), (12, agent 9) and (37, agent 2) are summed as 12, then 37 for
        // agent 2, then 37 for agent 5. Floating-point sums can depend on that order.
        return a.iteration != b.iteration ? a.iteration < b.iteration : a.agent < b.agent;
    });
    world.SurvivalSum = 0;
    world.SurvivalSquareSum = 0;
    for (const Death& death : deaths) {
        // Long double also keeps the square from overflowing 32 bits, as 50000 squared would.
        const long double iteration = start + death.iteration;
        world.SurvivalSum += iteration;
        world.SurvivalSquareSum += iteration * iteration;
    }
    BeginIterations(world, ran.iterations);
    world.Living = ran.living;
    world.TotalFood = ran.totalFood;
    world.BeginFood = ran.beginFood;
    world.PresentFood = ran.presentFood;
    // The last argument is the efficiency from before this run, which only the sweep's world
    // knows.
    world.Efficiency = EfficiencyOf(ran.beginFood, ran.presentFood, world.Efficiency);
    if (ran.currentAgent != AheadRun::NotWritten) {
        world.CurrentAgent = ran.currentAgent;
    }
    // A step that moved an agent wrote the target; under Maximum Food it searched first.
    if (ran.targetX != AheadRun::NotWritten) {
        world.TargetX = ran.targetX;
        world.TargetY = ran.targetY;
        if (MoveRules[static_cast<std::size_t>(world.MoveChoice)].steps == StepForm::MaximumFood) {
            world.BestFood = ran.bestFood;
        }
    }
    world.Generator.SetState(ran.generator);
    world.LastRunWasLong = ran.lastRunWasLong;
    // Added rather than assigned, as the result holds one run's share of the world's running
    // count.
    world.FoodEmptiedByStarvation += ran.foodEmptiedByStarvation;
}

} // namespace morvale
