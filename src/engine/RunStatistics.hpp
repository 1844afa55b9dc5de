// The statistics of a single run as the window shows them: blanking the fields, the survival
// mean and standard deviation with their extended-precision rules, and the end-of-run panels.
#pragma once

#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>

namespace morvale {

// Sums of the death iterations (and their squares) of the agents that died.
struct SurvivalSums {
    long double sum = 0;
    long double squareSum = 0;
};

// sum / population truncated; 0 when the population is 0.
std::int64_t SurvivalMean(const SurvivalSums& sums, std::int32_t population);
// Integer square root of the truncated variance quotient; 0 for 0 / 0. A non-zero numerator
// over population - 1 = 0 raises FloatDivisionByZeroError.
std::int64_t SurvivalStdDev(const SurvivalSums& sums, std::int32_t population);

// The same for the world's run: SurvivalSum and SurvivalSquareSum over Population.
std::int64_t SurvivalMean(const World& world);
std::int64_t SurvivalStdDev(const World& world);

void ClearStatsFields(WindowOps& window);
void ShowRunStats(const World& world, WindowOps& window);
void ResetRunPanels(WindowOps& window);

} // namespace morvale
