#include "runs/SweepAhead.hpp"

#include "engine/MoveRules.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "landscapes/Seasons.hpp"
#include "world/NullWindow.hpp"

#include <algorithm>
#include <functional>
#include <utility>

namespace morvale {

namespace {

// The values a run computed ahead starts its working variables with: none a run writes.
constexpr std::int32_t NotWritten = -1;

} // namespace

bool SweepCanGoAhead(const World& world)
{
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

SweepAhead::SweepAhead(const World& world, int workers) : settings_(MakeWorld())
{
    World& settings = *settings_;
    settings.ResourceChoice = world.ResourceChoice;
    settings.MoveChoice = world.MoveChoice;
    settings.CentreX = world.CentreX;
    settings.CentreY = world.CentreY;
    settings.Policy = world.Policy;
    if (const auto season = SeasonOfLandscape(world.ResourceChoice)) {
        settings.SeasonGrids[*season] = world.SeasonGrids[*season];
    }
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

void SweepAhead::Guess(const std::vector<SweepGuess>& guesses)
{
    {
        std::lock_guard lock(mutex_);
        std::vector<std::unique_ptr<Job>> kept;
        for (const SweepGuess& guess : guesses) {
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
            } else if (job->world) {
                spare_.push_back(std::move(job->world));
            }
        }
        jobs_ = std::move(kept);
    }
    changed_.notify_all();
}

std::unique_ptr<World> SweepAhead::Take(const SweepGuess& guess)
{
    std::unique_lock lock(mutex_);
    const auto found = std::find_if(jobs_.begin(), jobs_.end(), [&guess](const auto& job) {
        return !job->dropped && job->guess == guess;
    });
    if (found == jobs_.end()) {
        return nullptr;
    }
    Job* const job = found->get();
    changed_.wait(lock, [job] { return job->state == JobState::Done; });
    std::unique_ptr<World> world = std::move(job->world);
    jobs_.erase(std::find_if(jobs_.begin(), jobs_.end(),
                             [job](const auto& held) { return held.get() == job; }));
    return world;
}

void SweepAhead::Recycle(std::unique_ptr<World> world)
{
    if (world) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(world));
    }
}

std::unique_ptr<World> SweepAhead::SpareWorldLocked()
{
    if (!spare_.empty()) {
        std::unique_ptr<World> world = std::move(spare_.back());
        spare_.pop_back();
        return world;
    }
    std::unique_ptr<World> world = MakeWorld();
    const World& settings = *settings_;
    world->ResourceChoice = settings.ResourceChoice;
    world->MoveChoice = settings.MoveChoice;
    world->CentreX = settings.CentreX;
    world->CentreY = settings.CentreY;
    world->Policy = settings.Policy;
    world->SeasonGrids = settings.SeasonGrids;
    return world;
}

void SweepAhead::Work()
{
    std::unique_lock lock(mutex_);
    while (true) {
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
        job->state = JobState::Running;
        std::unique_ptr<World> world = SpareWorldLocked();
        const SweepGuess guess = job->guess;
        lock.unlock();
        bool computed = true;
        try {
            Compute(*world, guess, *job);
        } catch (...) {
            // The sweep makes this run itself and meets the error there, on its own thread.
            computed = false;
        }
        lock.lock();
        job->state = JobState::Done;
        if (job->dropped) {
            spare_.push_back(std::move(world));
            jobs_.erase(std::find_if(jobs_.begin(), jobs_.end(),
                                     [job](const auto& held) { return held.get() == job; }));
        } else if (computed) {
            job->world = std::move(world);
        } else {
            spare_.push_back(std::move(world));
        }
        changed_.notify_all();
    }
}

void SweepAhead::Compute(World& world, const SweepGuess& guess, const Job& job) const
{
    world.Population = guess.population;
    world.Ration = guess.ration;
    world.SeedSecondOverride = guess.seedSecond;
    world.Iterations = 0;
    world.StopRequested = 0;
    world.DisplayOn = 0;
    world.CurrentAgent = NotWritten;
    world.TargetX = NotWritten;
    world.TargetY = NotWritten;
    world.FoodEmptiedByStarvation = 0;
    for (Agent& agent : world.Agents) {
        agent.deathIteration = 0;
    }
    NullWindow nobodyWatches;
    GenerateLandscape(world, LandscapeSettings{});
    // Read without the lock: a dropped run may stop a little late, never early.
    const std::function<bool()> dropped = [&job] { return job.dropped.load(); };
    RunLimits limits;
    limits.stopAsked = &dropped;
    PlaceAndMeasureRun(world, nobodyWatches, limits);
}

void AdoptAheadRun(World& world, const World& ran)
{
    const std::int32_t start = world.Iterations;
    struct Death {
        std::int32_t iteration;
        std::size_t agent;
    };
    std::vector<Death> deaths;
    for (std::size_t i = 0; i < MaxAgents; ++i) {
        const Agent& there = ran.Agents[i];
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
        return a.iteration != b.iteration ? a.iteration < b.iteration : a.agent < b.agent;
    });
    world.SurvivalSum = 0;
    world.SurvivalSquareSum = 0;
    for (const Death& death : deaths) {
        const long double iteration = start + death.iteration;
        world.SurvivalSum += iteration;
        world.SurvivalSquareSum += iteration * iteration;
    }
    BeginIterations(world, ran.Iterations);
    world.Living = ran.Living;
    world.TotalFood = ran.TotalFood;
    world.BeginFood = ran.BeginFood;
    world.PresentFood = ran.PresentFood;
    world.Efficiency = EfficiencyOf(ran.BeginFood, ran.PresentFood, world.Efficiency);
    if (ran.CurrentAgent != NotWritten) {
        world.CurrentAgent = ran.CurrentAgent;
    }
    // A step that moved an agent wrote the target; under Maximum Food it searched first.
    if (ran.TargetX != NotWritten) {
        world.TargetX = ran.TargetX;
        world.TargetY = ran.TargetY;
        if (MoveRules[static_cast<std::size_t>(world.MoveChoice)].steps == StepForm::MaximumFood) {
            world.BestFood = ran.BestFood;
        }
    }
    world.Generator.SetState(ran.Generator.State());
    world.LastRunWasLong = ran.LastRunWasLong;
    world.FoodEmptiedByStarvation += ran.FoodEmptiedByStarvation;
}

void AdoptAheadGrids(World& world, const World& ran)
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

} // namespace morvale
