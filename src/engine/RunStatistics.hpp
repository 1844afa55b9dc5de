// The statistics of a single run as the window shows them: blanking the fields, the survival
// mean and standard deviation with their extended-precision rules, and the end-of-run panels.
#pragma once

#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>

namespace morvale {

// SurvivalSum / Population truncated; 0 when Population is 0.
std::int64_t SurvivalMean(const World& world);
// Integer square root of the truncated variance quotient; 0 for 0 / 0. A non-zero numerator
// over Population - 1 = 0 raises FloatDivisionByZeroError.
std::int64_t SurvivalStdDev(const World& world);

void ClearStatsFields(WindowOps& window);
void ShowRunStats(const World& world, WindowOps& window);
void ResetRunPanels(WindowOps& window);

} // namespace morvale
