// One run of an experiment as a newly started program would make it: a world built new from the
// run's settings (never reset field by field, so nothing of one run leaks into the next), the
// landscape, the agents placed from the run's seed, the loop, and its figures. One FreshRunner
// per worker thread or process; a runner is single-threaded.
#pragma once

#include "experiments/Plan.hpp"
#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace morvale {

// What one run produced; the same figures `morvale-cli run` prints.
struct RunOutcome {
    std::int64_t seed = 0;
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

struct FreshRunSettings {
    PlanPoint point;
    std::int64_t seed = 0;
    std::optional<std::int32_t> maxIterations;
    // The season grids made from the point's pictures; null where it has none (all zero).
    std::array<const Grid*, SeasonCount> seasonGrids{};
};

// Replaces the world with a newly made one in the same storage.
void RenewWorld(World& world);

// The season (0 Fall .. 3 Summer) whose grid the landscape copies, if it is a picture landscape.
std::optional<std::size_t> SeasonOfLandscape(std::int32_t landscape);

class QuietWindow;

class FreshRunner {
public:
    FreshRunner();
    ~FreshRunner();
    FreshRunner(const FreshRunner&) = delete;
    FreshRunner& operator=(const FreshRunner&) = delete;

    RunOutcome Run(const FreshRunSettings& settings);

private:
    std::unique_ptr<World> world_;
    std::unique_ptr<QuietWindow> window_;
};

} // namespace morvale
