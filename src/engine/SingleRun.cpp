/*
 * Takes one run from setup to its final figures, in four steps that share the World and the
 * window. The world is prepared and populated, its starting food is measured, the loop runs, and
 * the results are computed and shown. The order matters: BeginFood has to be taken before the
 * loop, so that the report can set it against the food that is left.
 */
#include "display/GridDisplay.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "engine/RunStatistics.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/StrToInt.hpp"

namespace morvale {

namespace {

void PrepareWorld(World& world, WindowOps& window)
{
    world.DisplayOn = 1;
    world.StopRequested = 0;
    world.DirectedTurn = 1;
    world.OutwardPhase = 1;
    FillZero(world, LandscapeSettings{});
    ClearStatsFields(window);
    GenerateLandscape(world, window);
    window.SetCursor(Cursor::HourGlass);
    window.ProcessMessages();
    // Living starts at the full population; Starve takes one off for each death.
    world.Living = world.Population;
    world.Iterations = 0;
    world.PhaseCounter = 0;
    ClearOccupancy(world);
    ClearAgents(world);
    ClearStatsGrid(world);
    PlaceAgents(world);
    // A run nobody watches (the command line, a worker) skips the picture, as its steps do.
    if (world.Policy.referenceForms || window.CanvasSeen()) {
        PlotResource(world, window);
        PlotAgents(world, window);
    }
}

void ShowInitialFood(World& world, WindowOps& window)
{
    ComputeTotalFood(world);
    ComputeMaxFood(world);
    window.SetEditText(EditId::MaxGlobalFood, IntToStr(world.MaxGlobalFood));
    ComputeMinFood(world);
    window.SetEditText(EditId::MinGlobalFood, IntToStr(world.MinGlobalFood));
    // Kept apart from TotalFood, which Report computes anew after the run and would otherwise
    // overwrite the starting figure.
    world.BeginFood = world.TotalFood;
    window.SetEditText(EditId::BeginFood, IntToStr(world.BeginFood));
}

void Report(World& world, WindowOps& window)
{
    ComputeTotalFood(world);
    world.PresentFood = world.TotalFood;
    world.Efficiency = EfficiencyOf(world.BeginFood, world.PresentFood, world.Efficiency);
    world.Days = world.Iterations / IterationsPerDay;
    ShowRunStats(world, window);
    ResetRunPanels(window);
    window.PlaySound(sounds::Asterisk);
    window.SetCursor(Cursor::Cross);
}

} // namespace

void SingleRun(World& world, WindowOps& window)
{
    PrepareWorld(world, window);
    ShowInitialFood(world, window);
    RunLoop(world, window);
    Report(world, window);
}

} // namespace morvale
