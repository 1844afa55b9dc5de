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

namespace {

inline constexpr std::int32_t PhaseLength = 200;

} // namespace

void ShowSettingsInForce(World& world, WindowOps& window)
{
    window.SetTrackBarPosition(TrackBarId::InitialPopulation, world.Population);
    window.SetEditText(EditId::InitialPopulation, IntToStr(world.Population));
    window.SetTrackBarPosition(TrackBarId::Ration, world.Ration);
    window.SetEditText(EditId::Ration, IntToStr(world.Ration));
}

void BeginIteration(World& world)
{
    ++world.Iterations;
    world.DirectedTurn = world.DirectedTurn == 0 ? 1 : 0;
    ++world.PhaseCounter;
    if (world.PhaseCounter == PhaseLength) {
        world.OutwardPhase = world.OutwardPhase == 0 ? 1 : 0;
        world.PhaseCounter = 1;
    }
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

// Applies the limits after a pump, as a window that stops the run from its pump would.
void CheckLimits(World& world, const RunLimits& limits, bool& hitMaxIterations)
{
    if (limits.maxIterations && world.Iterations > *limits.maxIterations) {
        world.StopRequested = 1;
        hitMaxIterations = true;
    }
    if (limits.stopAsked != nullptr && (*limits.stopAsked)()) {
        world.StopRequested = 1;
    }
}

bool KnownMoveRule(std::int32_t moveChoice)
{
    return moveChoice >= 0 && moveChoice < static_cast<std::int32_t>(MoveRuleCount);
}

} // namespace

RunEnd RunLoop(World& world, WindowOps& window, const RunLimits& limits)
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
        CheckFoodForWideSearch(world);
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
    while (world.Living > 0) {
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
            CheckFoodForWideSearch(world);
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
    const RunEnd end = RunLoop(world, window, limits);
    ComputeTotalFood(world);
    world.PresentFood = world.TotalFood;
    world.Efficiency = EfficiencyOf(world.BeginFood, world.PresentFood, world.Efficiency);
    return end;
}

} // namespace morvale
