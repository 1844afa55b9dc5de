#include "runs/MultipleRuns.hpp"

#include "display/GridDisplay.hpp"
#include "engine/RunLoop.hpp"
#include "engine/RunSetup.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "world/StrToInt.hpp"

#include <algorithm>

namespace morvale {

namespace {

// Every run of a sweep seeds from its own second: the sweep's start plus the run's number less
// one. Runs that share a second would otherwise repeat each other exactly.
class SweepSeeds {
public:
    explicit SweepSeeds(World& world) : world_(world), start_(world.SeedClock->UnixSeconds()) {}
    ~SweepSeeds() { world_.SeedSecondOverride.reset(); }
    SweepSeeds(const SweepSeeds&) = delete;
    SweepSeeds& operator=(const SweepSeeds&) = delete;

    void BeginRun(std::int32_t runNumber) { world_.SeedSecondOverride = start_ + runNumber - 1; }

private:
    World& world_;
    std::int64_t start_;
};

void OneRun(World& world, WindowOps& window)
{
    world.Population = window.TrackBarPosition(TrackBarId::InitialPopulation);
    GenerateLandscape(world, window);
    PlaceAndMeasureRun(world, window);
}

// Counts and plots the run just made; true when its cell has reached the increment.
bool RecordRun(World& world, WindowOps& window)
{
    const std::int32_t row = StatsRow(world.Ration);
    const std::int32_t column = StatsColumn(world.Efficiency);
    std::int32_t& count =
        world.StatsGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    ++count;
    PlotStatsBlock(world, window, row, column);
    return count >= world.Increment;
}

RunRecord SweepRecord(const World& world, std::int32_t startIteration, std::int32_t runOfRation)
{
    RunRecord record;
    record.point = world.Ration - FirstRation;
    record.replicate = runOfRation;
    record.values.landscape = world.ResourceChoice;
    record.values.move = world.MoveChoice;
    record.values.population = world.Population;
    record.values.ration = world.Ration;
    record.outcome = MeasureSweepRun(world, startIteration);
    record.outcome.seed = world.SeedSecondOverride.value_or(0);
    return record;
}

void Finish(World& world, WindowOps& window)
{
    world.RunsEndTime = world.WallClock->NowDays();
    window.SetPanelColour(PanelId::MultipleRunsStart, colours::DarkGreen);
    window.SetPanelColour(PanelId::MultipleRunsStop, colours::Red);
    window.SetCursor(Cursor::Cross);
    world.RunsElapsed = world.RunsEndTime - world.RunsStartTime;
    window.SetEditText(EditId::SecondsElapsed,
                       IntToStr(static_cast<std::int64_t>(world.RunsElapsed * 86400.0)));
}

} // namespace

std::int32_t StatsRow(std::int32_t ration)
{
    return std::clamp(ration, FirstRation, LastRation) - 1;
}

std::int32_t StatsColumn(std::int32_t efficiency)
{
    return std::clamp(efficiency, 0, StatsSize - 1);
}

void PlotStatsBlock(const World& world, WindowOps& window, std::int32_t row, std::int32_t column)
{
    const std::int32_t count =
        world.StatsGrid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    const auto colour = RampColour(count);
    if (!colour) {
        return;
    }
    const std::int32_t left = 4 * (row + 1) + 16;
    const std::int32_t top = 4 * (99 - column) + 20;
    for (std::int32_t i = 0; i < 4; ++i) {
        for (std::int32_t j = 0; j < 4; ++j) {
            window.ClientCanvas().SetPixel(left + i, top + j, *colour);
        }
    }
}

void DrawStatsFrame(WindowOps& window)
{
    Canvas& canvas = window.ClientCanvas();
    for (int a = 0; a <= 10; ++a) {
        for (int b = 0; b <= 10; ++b) {
            if (a < 10 && b < 10) {
                canvas.SetPixel(40 * a + 19, 40 * b + 19, colours::Black);
            } else {
                canvas.SetPixel(40 * a + 20, 40 * b + 20, colours::Black);
            }
        }
    }
}

void MultipleRuns(World& world, WindowOps& window, const SweepRunObserver& afterEachRun)
{
    window.Invalidate();
    world.StopRequested = 0;
    window.ProcessMessages();
    world.RunsStartTime = world.WallClock->NowDays();
    world.DisplayOn = 0;
    window.SetCursor(Cursor::HourGlass);
    ClearStatsGrid(world);
    DrawStatsFrame(window);
    world.Runs = 0;
    world.Iterations = 0;
    world.Increment = StrToInt(window.EditText(EditId::Increment));

    SweepSeeds seeds(world);
    world.Ration = 1;
    std::int32_t runOfRation = 0;
    while (world.Ration <= LastRation) {
        ++world.Runs;
        ++runOfRation;
        window.SetEditText(EditId::Runs, IntToStr(world.Runs));
        window.ProcessMessages();
        seeds.BeginRun(world.Runs);
        const std::int32_t startIteration = world.Iterations;
        OneRun(world, window);
        const bool rationDone = RecordRun(world, window);
        if (afterEachRun) {
            afterEachRun(SweepRecord(world, startIteration, runOfRation));
        }
        if (world.StopRequested != 0) {
            break;
        }
        if (rationDone) {
            ++world.Ration;
            runOfRation = 0;
        }
    }
    Finish(world, window);
}

} // namespace morvale
