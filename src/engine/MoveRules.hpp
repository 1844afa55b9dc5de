// The eight move rules and their table. A rule reads the world around the current agent's
// cell (x, y) and leaves the chosen cell, always inside the grid, in TargetX and TargetY.
// The table is the one list of rules: the combo box and the command line both read it.
#pragma once

#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace morvale {

using MoveRule = void (*)(World& world, std::int32_t x, std::int32_t y);

void MoveMaximumFood(World& world, std::int32_t x, std::int32_t y);
void MoveStayPut(World& world, std::int32_t x, std::int32_t y);
void MoveRandom(World& world, std::int32_t x, std::int32_t y);
void MoveConverge(World& world, std::int32_t x, std::int32_t y);
void MoveDiverge(World& world, std::int32_t x, std::int32_t y);
void MoveInAndMaximum(World& world, std::int32_t x, std::int32_t y);
void MoveOutAndMaximum(World& world, std::int32_t x, std::int32_t y);
void MoveDailyInOutMax(World& world, std::int32_t x, std::int32_t y);

// The simple steps the fast form is built from (FastStep.cpp has one template each).
enum class StepForm { MaximumFood, StayPut, Random, Converge, Diverge };

// Which way a composite rule goes in an iteration whose agents turn (DirectedTurn) instead of
// seeking food: none (the rule never turns), always inward or outward, or as the day's phase
// says (OutwardPhase).
enum class TurnForm { None, Inward, Outward, ByPhase };

struct MoveRuleEntry {
    std::string_view itemText; // as listed in the move combo box
    std::string_view cliName;  // as accepted by --move
    MoveRule rule;             // the reference form, one agent at a time
    StepForm steps;            // what the fast form does in an iteration without a turn
    TurnForm turns;            // ... and in one with a turn
    bool searchesFood;         // compares food and tie-breaks over the neighbourhood
};

inline constexpr std::size_t MoveRuleCount = 8;

inline constexpr std::array<MoveRuleEntry, MoveRuleCount> MoveRules{{
    {" Maximum Food", "maximum-food", &MoveMaximumFood, StepForm::MaximumFood, TurnForm::None,
     true},
    {" Stay Put", "stay-put", &MoveStayPut, StepForm::StayPut, TurnForm::None, true},
    {" Random", "random", &MoveRandom, StepForm::Random, TurnForm::None, false},
    {" Converge", "converge", &MoveConverge, StepForm::Converge, TurnForm::None, false},
    {" Diverge", "diverge", &MoveDiverge, StepForm::Diverge, TurnForm::None, false},
    {" In & Maximum", "in-and-maximum", &MoveInAndMaximum, StepForm::MaximumFood, TurnForm::Inward,
     true},
    {" Out & Maximum", "out-and-maximum", &MoveOutAndMaximum, StepForm::MaximumFood,
     TurnForm::Outward, true},
    {" Daily In & Out Max", "daily-in-out-max", &MoveDailyInOutMax, StepForm::MaximumFood,
     TurnForm::ByPhase, true},
}};

// A cell another agent has not marked: empty, or marked by the current agent itself.
inline bool IsFreeFor(const World& world, std::int32_t x, std::int32_t y)
{
    const std::int32_t mark =
        world.OccupancyGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    return mark < 0 || mark == world.CurrentAgent;
}

} // namespace morvale
