#include "engine/RunLoop.hpp"

#include "display/GridDisplay.hpp"
#include "engine/FastStep.hpp"
#include "engine/MoveRules.hpp"
#include "engine/RunSetup.hpp"
#include "engine/SeriesRecorder.hpp"
#include "engine/Starvation.hpp"
#include "engine/TieBreaks.hpp"
#include "world/Int32.hpp"
#include "world/StrToInt.hpp"

#include <algorithm>
#include <string>

namespace morvale {

void ShowSettingsInForce(World& world, WindowOps& window)
{
    window.SetTrackBarPosition(TrackBarId::InitialPopulation, world.Population);
    window.SetEditText(EditId::InitialPopulation, IntToStr(world.Population));
    window.SetTrackBarPosition(TrackBarId::Ration, world.Ration);
    window.SetEditText(EditId::Ration, IntToStr(world.Ration));
}

void BeginIterations(World& world, std::int32_t count)
{
    if (count <= 0) {
        return;
    }
    world.Iterations += count;
    if (count % 2 != 0) {
        world.DirectedTurn = world.DirectedTurn == 0 ? 1 : 0;
    }
    // The counter comes back to PhaseLength first after PhaseLength - counter iterations, then
    // every PhaseLength - 1 (it restarts at 1).
    const std::int32_t toFirstTurn = PhaseLength - world.PhaseCounter;
    // A counter already past the length never comes back to it.
    if (toFirstTurn <= 0 || count < toFirstTurn) {
        world.PhaseCounter += count;
        return;
    }
    const std::int32_t past = count - toFirstTurn;
    const std::int32_t turns = 1 + past / (PhaseLength - 1);
    world.PhaseCounter = 1 + past % (PhaseLength - 1);
    if (turns % 2 != 0) {
        world.OutwardPhase = world.OutwardPhase == 0 ? 1 : 0;
    }
}

namespace {

// The delay field's value, parsed again only when its text changes.
class DelayReader {
public:
    std::int32_t Read(const WindowOps& window)
    {
        if (!parsed_ || !window.EditTextIs(EditId::Delay, text_)) {
            text_ = window.EditText(EditId::Delay);
            milliseconds_ = StrToInt(text_);
            parsed_ = true;
        }
        return milliseconds_;
    }

private:
    std::string text_;
    std::int32_t milliseconds_ = 0;
    bool parsed_ = false;
};

// Pause, single step and delay; only a displayed run obeys them.
void ObeyDisplayControls(World& world, WindowOps& window, DelayReader& delayReader)
{
    while (world.Paused != 0) {
        window.ProcessMessages();
    }
    if (world.StepRequested != 0) {
        world.Paused = 1;
        world.StepRequested = 0;
    }
    // A typed delay beyond the bar's range is used as typed, but the thread does not answer
    // while it sleeps: a slip of the keyboard must not freeze the window for days.
    const std::int32_t delay = delayReader.Read(window);
    window.Sleep(std::clamp(delay, 0, MaxDelayMilliseconds));
}

} // namespace

void StepAgent(World& world, WindowOps& window)
{
    Agent& agent = world.Agents[static_cast<std::size_t>(world.CurrentAgent)];
    if (agent.alive == 0) {
        return;
    }
    const std::int32_t x = agent.x;
    const std::int32_t y = agent.y;
    std::int32_t& cellFood =
        world.ResourceGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    if (WrapSub(cellFood, world.Ration) < 0) {
        Starve(world, agent, cellFood);
        return;
    }
    cellFood = WrapSub(cellFood, world.Ration);
    MoveRules[static_cast<std::size_t>(world.MoveChoice)].rule(world, x, y);
    world.OccupancyGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = -1;
    if (world.DisplayOn != 0) {
        PlotCell(window.ClientCanvas(), x, y, cellFood);
    }
    agent.x = world.TargetX;
    agent.y = world.TargetY;
    world.OccupancyGrid[static_cast<std::size_t>(agent.x)][static_cast<std::size_t>(agent.y)] =
        world.CurrentAgent;
    if (world.DisplayOn != 0) {
        window.ClientCanvas().SetPixel(agent.x + GridOrigin, agent.y + GridOrigin, colours::White);
    }
}

namespace {

// Today's loop, kept as the reference the fast form is checked against.
void StepAgentsByReference(World& world, WindowOps& window)
{
    // The population is read afresh: a handler may have changed it in this iteration's pump.
    for (world.CurrentAgent = 0; world.CurrentAgent < std::min(world.Population, MaxAgents);
         ++world.CurrentAgent) {
        StepAgent(world, window);
    }
}

bool KnownMoveRule(std::int32_t moveChoice)
{
    return moveChoice >= 0 && moveChoice < static_cast<std::int32_t>(MoveRuleCount);
}

// Notes whether the wide search may run, without a scan of the grid where the food's range is
// known: a quiet run's steps keep food that started within the range within it (they only take
// food away, and leave no cell below 0 that was not there at the start).
void NoteFoodForWideSearch(World& world, const KnownAtStart& known)
{
    if (known.quiet && known.foodFitsWideSearch) {
        world.FoodFitsWideSearch = RationFitsWideSearch(world.Ration);
        return;
    }
    CheckFoodForWideSearch(world);
}

// The food left by a quiet run in which every agent died: what the grid began with, less one
// ration for each meal and the food of each cell an agent starved on, modulo 2^32 as the grid's
// sum. Every agent placed ate at each iteration from the run's first (`firstIteration`) until
// the one it died in, and nothing else wrote food.
std::int32_t FoodLeftByQuietRun(const World& world, std::int32_t firstIteration,
                                std::int64_t emptiedBefore)
{
    std::uint64_t meals = 0;
    for (std::int32_t i = 0; i < std::min(world.Population, MaxAgents); ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        meals += static_cast<std::uint64_t>(agent.deathIteration - firstIteration);
    }
    const auto eaten = static_cast<std::uint32_t>(meals) * static_cast<std::uint32_t>(world.Ration);
    const auto emptied =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(world.FoodEmptiedByStarvation) -
                                   static_cast<std::uint64_t>(emptiedBefore));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(world.BeginFood) - eaten - emptied);
}

} // namespace

RunEnd RunLoop(World& world, WindowOps& window, const RunLimits& limits, const KnownAtStart& known)
{
    // Taken once, like the recorder: one predictable branch per iteration when there are none.
    const bool limited = limits.maxIterations.has_value() || limits.stopAsked != nullptr;
    bool hitMaxIterations = false;
    // Taken once: a recorder set or cleared during the run sees none of it or all of it.
    SeriesRecorder* const recorder = world.Recorder;
    if (recorder != nullptr) {
        recorder->Begin(world);
    }
    const SearchPolicy& policy = world.Policy;
    if (policy.referenceForms) {
        RandomizeTieBreaks(world);
    } else if (world.LastRunWasLong && MoveRuleSearchesFood(world.MoveChoice)) {
        RandomizeTieBreaksAtOnce(world);
        NoteFoodForWideSearch(world, known);
    } else {
        RandomizeTieBreaksOnDemand(world);
    }
    ShowSettingsInForce(world, window);
    window.ProcessMessages();
    if (limited) {
        CheckLimits(world, limits, hitMaxIterations);
    }
    world.SurvivalSum = 0;
    world.SurvivalSquareSum = 0;
    DelayReader delayReader;
    std::int64_t stepsThisRun = 0;
    // Whether to try the quiet loop at the next iteration: once it declines a run whose
    // tie-breaks are complete, nothing in a quiet run changes its answer.
    bool tryQuietLoop = known.quiet;
    while (world.Living > 0) {
        if (tryQuietLoop && world.TieBreaksComplete) {
            if (IterateQuietly(world, window, limits, hitMaxIterations, stepsThisRun)) {
                break;
            }
            tryQuietLoop = false;
        }
        BeginIteration(world);
        window.ProcessMessages();
        if (limited) {
            CheckLimits(world, limits, hitMaxIterations);
        }
        if (world.StopRequested != 0) {
            break;
        }
        if (world.DisplayOn != 0) {
            ObeyDisplayControls(world, window, delayReader);
        }
        // A ration outside the wide search's range (typed in during the run) could leave food
        // outside it.
        if (!RationFitsWideSearch(world.Ration)) {
            world.FoodFitsWideSearch = false;
        }
        if (policy.referenceForms || !KnownMoveRule(world.MoveChoice)) {
            StepAgentsByReference(world, window);
            if (recorder != nullptr) {
                recorder->AfterIteration(world);
            }
            continue;
        }
        // A long run compares tie-breaks all over the grid: draw them all at once.
        if (!world.TieBreaksComplete && stepsThisRun > policy.stepsBeforeFullTieBreaks &&
            MoveRuleSearchesFood(world.MoveChoice)) {
            CompleteTieBreaks(world);
            NoteFoodForWideSearch(world, known);
        }
        stepsThisRun += world.Living;
        // The population is read afresh: a handler may have changed it in this iteration's pump.
        // Nobody sees the canvas of a command-line run or a sweep worker: skip drawing there.
        const bool draw = world.DisplayOn != 0 && window.CanvasSeen();
        StepAgentsFast(world, window, std::min(world.Population, MaxAgents), draw);
        if (recorder != nullptr) {
            recorder->AfterIteration(world);
        }
    }
    world.LastRunWasLong = stepsThisRun > policy.stepsThatPayForWholeTable;
    if (recorder != nullptr) {
        recorder->End(world);
    }
    if (hitMaxIterations) {
        return RunEnd::HitMaxIterations;
    }
    return world.Living > 0 ? RunEnd::Stopped : RunEnd::NoneLiving;
}

RunEnd PlaceAndMeasureRun(World& world, WindowOps& window, const RunLimits& limits,
                          const KnownAtStart& known)
{
    world.Living = world.Population;
    if (!known.occupancyFree) {
        ClearOccupancy(world);
    }
    ClearAgents(world);
    PlaceAgents(world);
    if (known.totalFood) {
        world.TotalFood = *known.totalFood;
    } else {
        ComputeTotalFood(world);
    }
    world.BeginFood = world.TotalFood;
    const std::int32_t firstIteration = world.Iterations + 1;
    const std::int64_t emptiedBefore = world.FoodEmptiedByStarvation;
    const RunEnd end = RunLoop(world, window, limits, known);
    // The end total is a whole scan of the grid otherwise; the reference forms scan, as a new
    // program would.
    if (known.quiet && !world.Policy.referenceForms && end == RunEnd::NoneLiving) {
        world.TotalFood = FoodLeftByQuietRun(world, firstIteration, emptiedBefore);
    } else {
        ComputeTotalFood(world);
    }
    world.PresentFood = world.TotalFood;
    world.Efficiency = EfficiencyOf(world.BeginFood, world.PresentFood, world.Efficiency);
    return end;
}

} // namespace morvale
