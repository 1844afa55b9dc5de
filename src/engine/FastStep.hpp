// The fast form of one iteration's agent steps: every living agent eats or dies and moves, with
// the same results, draws and drawing as StepAgent called for each agent in turn, but with the
// rule chosen once per iteration and, once the run's tie-break values are all drawn, the
// maximum-food search done on one 64-bit key per cell (food, then tie-break): four cells to a
// register without branches where the processor has AVX2 (and food fits WideKeyFoodLimit), else
// one cell at a time with one branch (on whether another agent holds the richest cell).
// Owned by the run loop; same thread as the world.
#pragma once

#include "engine/MoveRules.hpp"
#include "engine/RunLoop.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <cstdint>

namespace morvale {

// The wide search keeps four bits below each cell's food and tie-break: exact while food, and
// every food a step can leave, lies within this far either side of 0.
inline constexpr std::int32_t WideKeyFoodLimit = 1 << 27;

// Whether a ration keeps every food a step leaves within WideKeyFoodLimit (food within it
// only falls then, to 0 at the least).
inline bool RationFitsWideSearch(std::int32_t ration)
{
    return ration >= 0 && ration < WideKeyFoodLimit;
}

// Notes in the world whether the wide search may run (FoodFitsWideSearch): every cell's food
// and the ration within WideKeyFoodLimit. A step leaves no food outside them then; anything else
// that writes food must call this again. The run loop calls it when a run's tie-break values
// are all drawn, and clears the flag when the ration leaves the range.
void CheckFoodForWideSearch(World& world);

// Steps agents 0 to count - 1 (the living ones) once, as the reference loop does; draws the
// cells only when `draw` is set. Leaves CurrentAgent at count, as the reference loop does.
void StepAgentsFast(World& world, WindowOps& window, std::int32_t count, bool draw);

// The rest of a quiet run (KnownAtStart::quiet) in one call, as the run loop would make its
// iterations with a window whose pump does nothing: each begun, the limits asked, a stop obeyed
// there, then every living agent stepped, until no agent lives or the run stops. Only for the
// maximum-food rule without turns and the wide search (tie-breaks complete, food within range),
// no recorder and no display: returns false, having done nothing, otherwise. A run of ten
// agents spent several percent of its time on the loop's per-iteration questions whose answers
// cannot change in such a run. `agentSteps` grows by the living agents of each stepped iteration.
bool IterateQuietly(World& world, WindowOps& window, const RunLimits& limits,
                    bool& hitMaxIterations, std::int64_t& agentSteps);

// True when the current move rule can search for the richest cell (and so compare tie-breaks);
// also for a choice outside MoveRules, which the reference loop steps.
bool MoveRuleSearchesFood(std::int32_t moveChoice);

// The simple step an iteration of the world's move rule takes, from the rule's entry in
// MoveRules and the iteration's turn and phase. The rule must be one of MoveRules.
StepForm StepFormThisIteration(const World& world);

} // namespace morvale
