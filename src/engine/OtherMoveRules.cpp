// The move rules besides the maximum-food search: staying put, the random walk, the directed
// steps toward and away from the centre, and the composites that alternate by the run's flags.
#include "engine/MoveRules.hpp"

#include "world/Int32.hpp"

namespace morvale {

namespace {

std::int32_t ClampToGrid(std::int32_t coordinate)
{
    if (coordinate == -1) {
        return 0;
    }
    if (coordinate == GridSize) {
        return GridSize - 1;
    }
    return coordinate;
}

std::int32_t StepToward(std::int32_t coordinate, std::int32_t centre)
{
    if (coordinate < centre) {
        return coordinate + 1;
    }
    if (coordinate > centre) {
        return coordinate - 1;
    }
    return coordinate;
}

// On the centre line the agent steps toward the higher coordinate.
std::int32_t StepAway(std::int32_t coordinate, std::int32_t centre)
{
    return coordinate < centre ? coordinate - 1 : coordinate + 1;
}

void StayUnlessFree(World& world, std::int32_t x, std::int32_t y)
{
    if (!IsFreeFor(world, world.TargetX, world.TargetY)) {
        world.TargetX = x;
        world.TargetY = y;
    }
}

// True when some cell that MoveRandom can land on is free for the current agent.
bool AnyFreeCellInBlock(const World& world, std::int32_t x, std::int32_t y)
{
    for (std::int32_t i = x - 1; i <= x + 1; ++i) {
        for (std::int32_t j = y - 1; j <= y + 1; ++j) {
            if (IsFreeFor(world, ClampToGrid(i), ClampToGrid(j))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void MoveStayPut(World& world, std::int32_t x, std::int32_t y)
{
    const Agent& agent = world.Agents[static_cast<std::size_t>(world.CurrentAgent)];
    const std::int32_t food =
        world.ResourceGrid[static_cast<std::size_t>(agent.x)][static_cast<std::size_t>(agent.y)];
    if (WrapSub(food, world.Ration) < 0) {
        MoveMaximumFood(world, x, y);
        return;
    }
    world.TargetX = x;
    world.TargetY = y;
}

void MoveRandom(World& world, std::int32_t x, std::int32_t y)
{
    // Two agents can share a cell that carries the other's mark; surrounded by marks, such an
    // agent has nowhere to go and would otherwise draw for ever.
    if (!IsFreeFor(world, x, y) && !AnyFreeCellInBlock(world, x, y)) {
        world.TargetX = x;
        world.TargetY = y;
        return;
    }
    do {
        world.TargetX = x + 1 - RandomBelow(world, 3);
        world.TargetY = y + 1 - RandomBelow(world, 3);
        world.TargetX = ClampToGrid(world.TargetX);
        world.TargetY = ClampToGrid(world.TargetY);
    } while (!IsFreeFor(world, world.TargetX, world.TargetY));
}

void MoveConverge(World& world, std::int32_t x, std::int32_t y)
{
    world.TargetX = StepToward(x, world.CentreX);
    world.TargetY = StepToward(y, world.CentreY);
    StayUnlessFree(world, x, y);
}

void MoveDiverge(World& world, std::int32_t x, std::int32_t y)
{
    world.TargetX = ClampToGrid(StepAway(x, world.CentreX));
    world.TargetY = ClampToGrid(StepAway(y, world.CentreY));
    StayUnlessFree(world, x, y);
}

void MoveInAndMaximum(World& world, std::int32_t x, std::int32_t y)
{
    if (world.DirectedTurn != 0) {
        MoveConverge(world, x, y);
    } else {
        MoveMaximumFood(world, x, y);
    }
}

void MoveOutAndMaximum(World& world, std::int32_t x, std::int32_t y)
{
    if (world.DirectedTurn != 0) {
        MoveDiverge(world, x, y);
    } else {
        MoveMaximumFood(world, x, y);
    }
}

void MoveDailyInOutMax(World& world, std::int32_t x, std::int32_t y)
{
    if (world.OutwardPhase != 0) {
        MoveOutAndMaximum(world, x, y);
    } else {
        MoveInAndMaximum(world, x, y);
    }
}

} // namespace morvale
