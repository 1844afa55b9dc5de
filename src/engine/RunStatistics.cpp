/*
 * Turns a run's survival sums into a whole-number mean and standard deviation, and shows them in
 * the window's edit fields beside the food and iteration figures. The World overloads just pass
 * the two sums and Population on, so the arithmetic exists once. ShowRunStats prints the food
 * figures as stored, so they must be computed before it is called.
 */
#include "engine/RunStatistics.hpp"

#include "world/Errors.hpp"
#include "world/StrToInt.hpp"

#include <cmath>
#include <cstdlib>

namespace morvale {

std::int64_t SurvivalMean(const World& world)
{
    return SurvivalMean(SurvivalSums{world.SurvivalSum, world.SurvivalSquareSum}, world.Population);
}

std::int64_t SurvivalStdDev(const World& world)
{
    return SurvivalStdDev(SurvivalSums{world.SurvivalSum, world.SurvivalSquareSum},
                          world.Population);
}

std::int64_t SurvivalMean(const SurvivalSums& sums, std::int32_t population)
{
    if (population == 0) {
        return 0;
    }
    return static_cast<std::int64_t>(sums.sum / static_cast<long double>(population));
}

std::int64_t SurvivalStdDev(const SurvivalSums& sums, std::int32_t populationCount)
{
    const long double population = populationCount;
    if (populationCount == 0) {
        return 0;
    }
    // Deaths at 2, 4 and 9 give 101 - 15 * 15 / 3 = 26, then 26 / 2 = 13 and a root of 3.
    const long double numerator = sums.squareSum - sums.sum * sums.sum / population;
    if (populationCount == 1) {
        if (numerator == 0) {
            return 0;
        }
        throw FloatDivisionByZeroError();
    }
    const long double quotient = numerator / (population - 1);
    // A variance of 2^31 or more does not fit the 32-bit field of old; take the square root
    // of the truncated quotient in 64 bits instead, which agrees with it wherever it fits.
    const std::int64_t truncated = static_cast<std::int64_t>(quotient);
    // Sums covering more deaths than the population make the quotient negative; only its size is
    // used.
    const std::int64_t magnitude = truncated < 0 ? -truncated : truncated;
    auto root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(magnitude)));
    // The double root can be off by rounding; these two loops settle on root * root <= magnitude <
    // (root + 1) * (root + 1).
    while (root * root > magnitude) {
        --root;
    }
    while ((root + 1) * (root + 1) <= magnitude) {
        ++root;
    }
    return root;
}

void ClearStatsFields(WindowOps& window)
{
    for (const EditId id : {EditId::BeginFood, EditId::PresentFood, EditId::Efficiency,
                            EditId::Iterations, EditId::Mean, EditId::StdDev, EditId::MaxGlobalFood,
                            EditId::MinGlobalFood, EditId::Days}) {
        window.SetEditText(id, "");
    }
    window.ProcessMessages();
}

// Leaves MaxGlobalFood and MinGlobalFood alone, though ClearStatsFields blanks them.
void ShowRunStats(const World& world, WindowOps& window)
{
    window.SetEditText(EditId::BeginFood, IntToStr(world.BeginFood));
    window.SetEditText(EditId::PresentFood, IntToStr(world.PresentFood));
    window.SetEditText(EditId::Efficiency, IntToStr(world.Efficiency));
    window.SetEditText(EditId::Iterations, IntToStr(world.Iterations));
    window.SetEditText(EditId::Days, IntToStr(world.Days));
    window.SetEditText(EditId::Mean, IntToStr(SurvivalMean(world)));
    // May throw for a population of 1, with the fields above already written.
    window.SetEditText(EditId::StdDev, IntToStr(SurvivalStdDev(world)));
    window.ProcessMessages();
}

// Changes colours only, without pumping messages.
void ResetRunPanels(WindowOps& window)
{
    window.SetPanelColour(PanelId::Start, colours::DarkGreen);
    window.SetPanelColour(PanelId::Pause, colours::Olive);
    window.SetPanelColour(PanelId::Resume, colours::Olive);
    window.SetPanelColour(PanelId::Stop, colours::Red);
    window.SetPanelColour(PanelId::Step, colours::DarkRed);
}

} // namespace morvale
