// The record of one finished run, the same for the window's sweep, the independent sweep and an
// experiment: which run it was, its settings and seed, and the figures it produced, measured from
// the world by MeasureRun (never read back from the form's text fields), and what was observed
// during it when a series was asked for. Plain data; a record belongs to whoever holds it.
#pragma once

#include "engine/SeriesRecorder.hpp"
#include "records/PlanPoint.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// What a run produced; the same figures `morvale-cli run` prints.
struct RunFigures {
    std::int64_t seed = 0; // the run's seed, as clock seconds
    std::int32_t beginFood = 0;
    std::int32_t presentFood = 0;
    std::int32_t efficiency = 0;
    std::int32_t iterations = 0;
    std::int32_t days = 0;
    std::int64_t meanSurvival = 0;
    std::int64_t stddevSurvival = 0;
    std::int32_t maxFood = 0;
    std::int32_t minFood = 0;
    bool hitMaxIterations = false;
    std::string error; // empty for a run that ended normally
    double wallSeconds = 0;
};

// What a run's recorder saw: its series rows and agent records; empty when none was asked for.
struct RunObservations {
    std::vector<SeriesRow> series;
    std::vector<AgentRecord> agents;

    bool operator==(const RunObservations&) const = default;
};

struct RunRecord {
    // The point of an experiment's plan; for a ration sweep, the ration less one.
    std::int64_t point = 0;
    // The run's number within its point (a sweep's ration), from 1.
    std::int32_t replicate = 1;
    // The run's settings; a sweep fills the ration and what it was given.
    PlanPoint values;
    RunFigures outcome;
    RunObservations observed;
};

// The figures of the run that has just ended in a world of its own. When survival's standard
// deviation cannot be computed (FloatDivisionByZeroError), `error` says so and it stays 0.
// Leaves seed, hitMaxIterations and wallSeconds to the caller.
RunFigures MeasureRun(const World& world);

// The same for a run of the window's sweep, whose runs share one iteration counter: counts the
// iterations after `startIteration` and the survival of the agents that died in them, as an
// independent run would count them.
RunFigures MeasureSweepRun(const World& world, std::int32_t startIteration);

} // namespace morvale
