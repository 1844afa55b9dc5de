// The settings of one run that a plan's factors set: landscape, move rule, population, patch
// fields, season pictures and ration. Every record, fresh run and seed reads it. Plain data.
#pragma once

#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace morvale {

// One combination of factor values.
struct PlanPoint {
    std::int32_t landscape = 0;
    std::int32_t move = 0;
    std::int32_t population = 10;
    std::int32_t patches = 1;
    std::int32_t width = 15;
    std::array<std::string, SeasonCount> pictures{};
    std::int32_t ration = 1;
};

} // namespace morvale
