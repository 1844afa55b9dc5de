// Everything one simulated society consists of: the grids, the agent table, the settings and
// flags through which the window steers the long loops, the run counters and the random
// sources. Fixed size and allocated once (use MakeWorld); two worlds share nothing.
// A World is used by one thread at a time.
#pragma once

#include "world/Clock.hpp"
#include "world/Picture.hpp"
#include "world/Random.hpp"
#include "world/SearchPolicy.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvale {

class SeriesRecorder;

inline constexpr std::int32_t GridSize = 400;
inline constexpr std::int32_t MaxAgents = 50;
inline constexpr std::int32_t StatsSize = 100;
// A day of the society is this many iterations (World::Days, every table's days).
inline constexpr std::int32_t IterationsPerDay = 500;

// Indexed [x][y]: x is the major index and the horizontal axis.
using Grid = std::array<std::array<std::int32_t, GridSize>, GridSize>;
// Indexed [ration - 1][efficiency].
using StatsTable = std::array<std::array<std::int32_t, StatsSize>, StatsSize>;

struct Agent {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t alive = 0;
    std::int32_t deathIteration = 0;
};

enum class Season { Fall, Winter, Spring, Summer };
inline constexpr int SeasonCount = 4;

struct World {
    // Grids. OccupancyGrid holds 0 until the first run clears it to -1. These three have no
    // initialiser of their own: a world from MakeWorld (value-initialised) starts with them zero,
    // and a fresh run's renewed world (RenewWorld) keeps what the last run left in them, since a
    // run writes each whole before it reads a cell (FillZero, ClearOccupancy, the tie-breaks).
    Grid ResourceGrid;
    Grid OccupancyGrid;
    Grid TieBreakGrid;
    StatsTable StatsGrid{};
    // Zero until a picture is loaded into one. No initialiser either, for the same reason:
    // RenewWorld zeroes only the ones the last fresh run was given.
    std::array<Grid, SeasonCount> SeasonGrids;
    std::array<Picture, SeasonCount> SeasonBitmaps{};

    std::array<Agent, MaxAgents> Agents{};

    // Settings.
    std::int32_t Population = 10;
    std::int32_t Ration = 1;
    std::int32_t CentreX = 200;
    std::int32_t CentreY = 200;
    std::int32_t ResourceChoice = 0;
    std::int32_t MoveChoice = 0;
    std::int32_t Increment = 0;

    // Flags, 0 or 1.
    std::uint8_t Paused = 0;
    std::uint8_t StepRequested = 0;
    std::uint8_t StopRequested = 0;
    std::uint8_t DisplayOn = 0;
    std::uint8_t FindAgentsOn = 0;
    std::uint8_t DirectedTurn = 1;
    std::uint8_t OutwardPhase = 1;

    // Counters and statistics.
    std::int32_t Iterations = 0;
    std::int32_t Living = 0;
    std::int32_t PhaseCounter = 0;
    std::int32_t TotalFood = 0;
    std::int32_t BeginFood = 0;
    std::int32_t PresentFood = 0;
    std::int32_t Efficiency = 0;
    std::int32_t Days = 0;
    std::int32_t MaxGlobalFood = 0;
    std::int32_t MinGlobalFood = 0;
    long double SurvivalSum = 0;
    long double SurvivalSquareSum = 0;
    std::int32_t Runs = 0;
    double RunsStartTime = 0;
    double RunsEndTime = 0;
    double RunsElapsed = 0;

    // Working variables of one step.
    std::int32_t CurrentAgent = 0;
    std::int32_t TargetX = 0;
    std::int32_t TargetY = 0;
    std::int32_t BestFood = 0;

    // Tie-break values drawn on demand: while TieBreaksOnDemand is set, a cell of TieBreakGrid
    // holding -1 has not been drawn yet; its draw continues the generator from TieBreakBase.
    // TieBreaksComplete: every cell holds this run's value (a long run draws them all at once).
    bool TieBreaksOnDemand = false;
    bool TieBreaksComplete = false;
    // Set when a run was long enough to pay for drawing its whole table at once
    // (SearchPolicy::stepsThatPayForWholeTable). The next run (a sweep's next, with the same
    // settings) most likely is too, so it draws its table so at its start.
    bool LastRunWasLong = false;
    // Set while every cell's food, and every food a step can leave, fits the wide search's keys:
    // set by CheckFoodForWideSearch when the table is complete, cleared by a ration outside them.
    bool FoodFitsWideSearch = false;
    std::uint64_t TieBreakBase = 0;
    std::vector<std::int32_t> TieBreaksDrawn;

    // How the engine does its work: reference or fast forms, wide paths, tie-break tables.
    SearchPolicy Policy;

    // Random sources.
    IntegerGenerator Generator;
    UniformSource Uniform;

    // The clock that SeedFromClock reads; never null.
    const Clock* SeedClock = &DefaultClock();
    // The clock that times a sweep; separate so a fixed seed still measures real time.
    const Clock* WallClock = &DefaultClock();
    // While set (by a sweep), SeedFromClock reads this second instead of the clock.
    std::optional<std::int64_t> SeedSecondOverride;

    // Last, so the fields the steps use keep their places: the food in the cells of the agents
    // that starved, summed over the world's life (a cell that cannot feed its agent is emptied,
    // see Starve; series of total food count it), and the observer of the run loop when set
    // (engine/SeriesRecorder; not owned: whoever sets it keeps it alive while the loop runs).
    std::int64_t FoodEmptiedByStarvation = 0;
    SeriesRecorder* Recorder = nullptr;

    static const Clock& DefaultClock();

    // On 2 MB pages where the system allows (see World.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);
};

// Worlds are large (several megabytes): always on the heap.
std::unique_ptr<World> MakeWorld();

// Seed the integer generator from the clock in whole seconds (modulo 2^32).
void SeedFromClock(World& world);

inline std::int32_t RandomBelow(World& world, std::int32_t n)
{
    return RandomBelow(world.Generator, n);
}

inline long double GaussianDeviate(World& world, long double mean, long double sd)
{
    return GaussianDeviate(world.Uniform, mean, sd);
}

} // namespace morvale
