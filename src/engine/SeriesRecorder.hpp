// What happens during a run: a row of observations every `every` iterations and at the run's
// last (living agents, food on the grid, food eaten and deaths since the row before, the season,
// the food under the living agents) and, when asked, one record per agent. Kept up as the run
// goes, from the world's counters, with no pass over the grid per row. The run loop calls it
// through World::Recorder; it lives on the thread that owns the world and needs no locks there.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace morvale {

struct RecordSettings {
    std::int32_t every = 500; // a row every this many iterations (and at the run's last); 0 = none
    bool agents = false;      // one AgentRecord per agent

    bool operator==(const RecordSettings&) const = default;
};

struct SeriesRow {
    std::int32_t iteration = 0;
    std::int32_t day = 0; // iteration / IterationsPerDay
    std::int32_t living = 0;
    std::int64_t totalFood = 0; // food on the whole grid after this iteration, summed in 64 bits
    std::int64_t foodEaten = 0; // since the previous row (or the run's start)
    std::int32_t deaths = 0;    // since the previous row (or the run's start)
    std::int32_t season = -1;   // 0 Fall .. 3 Summer for picture landscapes, else -1
    double meanFoodUnderLiving = 0; // mean food in the living agents' cells; 0 when none lives

    bool operator==(const SeriesRow&) const = default;
};

struct AgentRecord {
    std::int32_t agent = 0;
    std::int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    std::optional<std::int32_t> diedAt; // the iteration it died; empty if alive at the end
    std::int64_t foodEaten = 0;
    std::int64_t cellsMoved = 0; // steps to a neighbouring cell (staying put counts none)

    bool operator==(const AgentRecord&) const = default;
};

// Iterations are counted from the run's start, as MeasureSweepRun counts a sweep's runs (which
// share the world's counter); a fresh run starts at 0, so they are the world's own.
class SeriesRecorder {
public:
    explicit SeriesRecorder(RecordSettings settings = {});

    // The run loop, as a run starts (agents placed): clears rows and agents.
    void Begin(const World& world);
    // The run loop, after each iteration's steps.
    void AfterIteration(const World& world);
    // The run loop, as the run ends: writes the last row unless it was just written, and
    // completes the agent records.
    void End(const World& world);

    // Halves the rows a running view holds: each pair of rows becomes its later row, with both
    // rows' meals and deaths, and rows come at twice the spacing from now on (until the next
    // run, which starts at the asked spacing again). An ended run's last row stays its last.
    // A window calls it to keep a run that never ends within a bounded number of rows.
    void HalveRows();
    const RecordSettings& Settings() const { return settings_; }
    const std::vector<SeriesRow>& Rows() const { return rows_; }
    // Complete after End.
    const std::vector<AgentRecord>& Agents() const { return agents_; }
    // How many runs have begun: a view sees that a new one began.
    std::uint64_t Runs() const { return runs_; }

private:
    void WriteRow(const World& world);
    void FollowAgents(const World& world);
    std::int32_t MealsThisIteration(const World& world) const;

    RecordSettings settings_;
    std::vector<SeriesRow> rows_;
    std::vector<AgentRecord> agents_;
    std::uint64_t runs_ = 0;

    std::int32_t every_ = 0; // the spacing of this run's rows: the asked one, doubled by HalveRows
    bool running_ = false;
    std::int32_t startIteration_ = 0;
    std::int64_t nextRowIteration_ = 0; // wider than a counter: `every` may be near its limit
    std::int32_t placed_ = 0;           // agents placed at the start
    std::int32_t beganRation_ = 0;      // the ration the run began with
    std::int32_t season_ = -1;
    std::int32_t livingAtLastRow_ = 0;
    std::int64_t eaten_ = 0; // since the start: the ration times the meals
    std::int64_t eatenAtLastRow_ = 0;
    std::int64_t beginFood_ = 0;      // the grid's food at the start, in 64 bits
    std::int64_t emptiedAtStart_ = 0; // the world's FoodEmptiedByStarvation at the start
    // While set, every meal takes exactly the ration from its cell: no subtraction can wrap
    // (see Begin). A ration changed during the run clears it, and rows sum the grid instead.
    bool mealsExact_ = true;
};

} // namespace morvale
