#include "engine/FastStep.hpp"

#include "display/GridDisplay.hpp"
#include "engine/MoveRules.hpp"
#include "engine/Starvation.hpp"
#include "world/Int32.hpp"
#include "world/WideCode.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace morvale {

namespace {

// What a rule comes down to in one iteration (its entry in MoveRules): the composite rules
// pick by the run's flags, which change only between iterations.
using Step = StepForm;

struct Cell {
    std::int32_t x;
    std::int32_t y;
};

// A grid as one array, column after column: cell (x, y) at x * GridSize + y.
static_assert(sizeof(Grid) == sizeof(std::int32_t) * GridSize * GridSize, "grids are packed");

std::int32_t* CellsOf(Grid& grid)
{
    return grid.front().data();
}

const std::int32_t* CellsOf(const Grid& grid)
{
    return grid.front().data();
}

std::size_t IndexOf(std::int32_t x, std::int32_t y)
{
    return static_cast<std::size_t>(x) * GridSize + static_cast<std::size_t>(y);
}

// Where an agent goes, and the food it saw there (the world's BestFood after a search).
struct Found {
    Cell cell;
    std::int32_t food;
};

// An agent's position, loaded and stored as one 64-bit word: left to itself the compiler keeps
// it in a vector register, and every step would start by moving it out.
static_assert(offsetof(Agent, y) == offsetof(Agent, x) + sizeof(std::int32_t), "x, then y");

Cell PositionOf(const Agent& agent)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t packed = 0;
        std::memcpy(&packed, &agent.x, sizeof packed);
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32U))};
    }
    return {agent.x, agent.y};
}

void MoveTo(Agent& agent, Cell cell)
{
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t packed =
            static_cast<std::uint32_t>(cell.x) |
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.y)) << 32U);
        std::memcpy(&agent.x, &packed, sizeof packed);
        return;
    }
    agent.x = cell.x;
    agent.y = cell.y;
}

// Where an agent goes: the cell and its index in the grids.
struct Destination {
    Cell cell;
    std::size_t index;
};

Destination To(Cell cell)
{
    return {cell, IndexOf(cell.x, cell.y)};
}

// Food in the high half, tie-break in the low: one signed comparison orders cells by food, then
// by tie-break value (which lies in [0, 2^31), so the low half never carries into the high).
std::int64_t KeyOf(std::int32_t food, std::int32_t tieBreak)
{
    const auto high = static_cast<std::uint64_t>(static_cast<std::int64_t>(food)) << 32U;
    return static_cast<std::int64_t>(high | static_cast<std::uint32_t>(tieBreak));
}

// The richest free cell of the 3 x 3 block, with every tie-break value drawn. The reference
// scan replaces its choice only by a strictly richer cell, or an equally rich one with a strictly
// greater tie-break: a running maximum of the key from the own cell on, in scan order. Its
// result is the first cell (own cell first, then scan order) whose key is the block's maximum.
// Near the edge of the grid: the block clamped to the grid, as the reference does.
[[gnu::noinline]] Found RichestFreeCellNearEdge(const World& world, std::int32_t x, std::int32_t y,
                                                std::int32_t self)
{
    const Grid& food = world.ResourceGrid;
    const Grid& occupancy = world.OccupancyGrid;
    const Grid& tieBreaks = world.TieBreakGrid;
    const auto ux = static_cast<std::size_t>(x);
    const auto uy = static_cast<std::size_t>(y);
    std::int64_t best = KeyOf(food[ux][uy], tieBreaks[ux][uy]);
    Cell target{x, y};
    for (std::int32_t i = std::max(x - 1, 0); i <= std::min(x + 1, GridSize - 1); ++i) {
        for (std::int32_t j = std::max(y - 1, 0); j <= std::min(y + 1, GridSize - 1); ++j) {
            const auto ui = static_cast<std::size_t>(i);
            const auto uj = static_cast<std::size_t>(j);
            const std::int32_t mark = occupancy[ui][uj];
            const std::int64_t key = KeyOf(food[ui][uj], tieBreaks[ui][uj]);
            if ((mark < 0 || mark == self) && key > best) {
                best = key;
                target = {i, j};
            }
        }
    }
    return {target, static_cast<std::int32_t>(best >> 32U)};
}

// Inside the grid: the block's bounds are constants and the loops unroll, and the running
// maximum is kept with conditional moves, no branch on the data. With `HeldLoses` off, the
// richest cell of the whole block, held or not.
template <bool HeldLoses>
Cell RichestCellInside(const World& world, std::int32_t x, std::int32_t y, std::int32_t self,
                       std::int64_t& best)
{
    constexpr int OwnCell = 4;
    const auto ux = static_cast<std::size_t>(x);
    const auto uy = static_cast<std::size_t>(y);
    best = KeyOf(world.ResourceGrid[ux][uy], world.TieBreakGrid[ux][uy]);
    int winner = OwnCell;
    for (int di = 0; di < 3; ++di) {
        const auto column = ux - 1 + static_cast<std::size_t>(di);
        const std::int32_t* foodColumn = world.ResourceGrid[column].data() + uy - 1;
        const std::int32_t* marks = world.OccupancyGrid[column].data() + uy - 1;
        const std::int32_t* ties = world.TieBreakGrid[column].data() + uy - 1;
        for (int dj = 0; dj < 3; ++dj) {
            const std::int64_t key = KeyOf(foodColumn[dj], ties[dj]);
            bool take = key > best;
            if constexpr (HeldLoses) {
                // Non-short-circuit: every condition computed, no branch on any.
                const std::int32_t mark = marks[dj];
                take = ((mark < 0) | (mark == self)) & take;
            }
            best = take ? key : best;
            winner = take ? 3 * di + dj : winner;
        }
    }
    return {x - 1 + winner / 3, y - 1 + winner % 3};
}

// The richest free cell, every cell's occupancy looked at: for the rare block where another
// agent holds the richest cell.
[[gnu::cold]] Found RichestFreeCellInsideMasked(const World& world, std::int32_t x, std::int32_t y,
                                                std::int32_t self)
{
    std::int64_t best = 0;
    const Cell target = RichestCellInside<true>(world, x, y, self, best);
    return {target, static_cast<std::int32_t>(best >> 32U)};
}

// The search in two passes. Agents are few, so the richest cell of the whole block (by the
// order: own cell first, then scan order) is mostly free; when it is, it is also the richest
// free cell, since no cell before it in that order reaches its key. Only when another agent
// holds it does the search look at the occupancy of every cell.
Found RichestFreeCellInside(const World& world, std::int32_t x, std::int32_t y, std::int32_t self)
{
    std::int64_t best = 0;
    const Cell target = RichestCellInside<false>(world, x, y, self, best);
    const std::int32_t mark =
        world.OccupancyGrid[static_cast<std::size_t>(target.x)][static_cast<std::size_t>(target.y)];
    if (mark >= 0 && mark != self) {
        return RichestFreeCellInsideMasked(world, x, y, self);
    }
    return {target, static_cast<std::int32_t>(best >> 32U)};
}

#ifdef MORVALE_WIDE_CODE

// One column of the block as keys, rows y - 1 to y + 2: food high, tie-break low. The fourth
// lane lies below the block and is keyed 0.
MORVALE_WIDE __m256i ColumnKeys(__m128i food, const std::int32_t* ties)
{
    const __m256i key = _mm256_or_si256(
        _mm256_slli_epi64(_mm256_cvtepi32_epi64(food), 32),
        _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ties))));
    return _mm256_and_si256(key, _mm256_setr_epi64x(-1, -1, -1, 0));
}

MORVALE_WIDE __m128i Load4(const std::int32_t* cells)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
}

MORVALE_WIDE __m256i Larger(__m256i a, __m256i b)
{
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(b, a));
}

// On equal food and tie-break the own cell wins, then the first cell in scan order: each cell of
// the block gets a priority in the low four bits of its key, by column (left, middle, right) and
// row (one lane to a row). The fourth lanes get 0, as their keys.
constexpr unsigned PriorityBits = 4;
constexpr int OwnPriority = 15;

MORVALE_WIDE __m256i LeftPriorities()
{
    return _mm256_setr_epi64x(14, 13, 12, 0);
}

MORVALE_WIDE __m256i MiddlePriorities()
{
    return _mm256_setr_epi64x(11, OwnPriority, 10, 0);
}

MORVALE_WIDE __m256i RightPriorities()
{
    return _mm256_setr_epi64x(9, 8, 7, 0);
}

// Where each priority leads, from the own cell, and by how much the cell's index moves
// (priorities below 7 belong to no cell).
struct Offset {
    std::int8_t dx;
    std::int8_t dy;
    std::int16_t index;
};
constexpr Offset OffsetOf(std::int8_t dx, std::int8_t dy)
{
    return {dx, dy, static_cast<std::int16_t>(dx * GridSize + dy)};
}
constexpr std::array<Offset, 16> OffsetOfPriority = {
    OffsetOf(0, 0),  OffsetOf(0, 0),  OffsetOf(0, 0),   OffsetOf(0, 0),
    OffsetOf(0, 0),  OffsetOf(0, 0),  OffsetOf(0, 0),   OffsetOf(1, 1),
    OffsetOf(1, 0),  OffsetOf(1, -1), OffsetOf(0, 1),   OffsetOf(0, -1),
    OffsetOf(-1, 1), OffsetOf(-1, 0), OffsetOf(-1, -1), OffsetOf(0, 0)};

// A key with its lane's priority below it: food in bits 36 and up, tie-break in 4 to 34. Exact
// while food lies within WideKeyFoodLimit either side of 0.
MORVALE_WIDE __m256i WithPriority(__m256i key, __m256i priority)
{
    return _mm256_or_si256(_mm256_slli_epi64(key, PriorityBits), priority);
}

// Whether a cell of the block beats the own cell, for processors with AVX2; if one does, the
// richest cell's key with its priority (`richest`). A column of the block is one load of four
// cells per grid (the fourth lies below the block, still inside the world, and is keyed 0). The
// agent has eaten already and its own cell's food is handed in, not read back, so that no load
// waits for the store of the new value. Every key the own cell could lose to is strictly above
// its own key, which is at least 0 (an agent that would leave less than nothing has died), so the
// fourth lanes never win; nor do cells equal to the own cell, whose priority is the highest.
MORVALE_WIDE bool OwnCellBeatenWide(const World& world, std::int32_t x, std::int32_t y,
                                    std::int32_t ownFood, std::int64_t& richest)
{
    const std::size_t middleTop = IndexOf(x, y) - 1;
    const std::int32_t* food = CellsOf(world.ResourceGrid) + middleTop;
    const std::int32_t* ties = CellsOf(world.TieBreakGrid) + middleTop;
    const __m256i left = ColumnKeys(Load4(food - GridSize), ties - GridSize);
    const __m256i middle = ColumnKeys(_mm_insert_epi32(Load4(food), ownFood, 1), ties);
    const __m256i right = ColumnKeys(Load4(food + GridSize), ties + GridSize);
    // First whether any cell beats the own cell, on the keys without priorities: in a settled
    // run mostly not, and the branch learns the answer without waiting for the block's maximum.
    const __m256i own = _mm256_permute4x64_epi64(middle, 0x55);
    const __m256i beaten = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi64(left, own), _mm256_cmpgt_epi64(middle, own)),
        _mm256_cmpgt_epi64(right, own));
    if (_mm256_testz_si256(beaten, beaten) != 0) {
        return false;
    }
    const __m256i most = Larger(
        Larger(WithPriority(left, LeftPriorities()), WithPriority(middle, MiddlePriorities())),
        WithPriority(right, RightPriorities()));
    __m128i half = _mm256_castsi256_si128(most);
    const __m128i upper = _mm256_extracti128_si256(most, 1);
    half = _mm_blendv_epi8(half, upper, _mm_cmpgt_epi64(upper, half));
    const __m128i swapped = _mm_shuffle_epi32(half, 0x4E);
    half = _mm_blendv_epi8(half, swapped, _mm_cmpgt_epi64(swapped, half));
    richest = _mm_cvtsi128_si64(half);
    return true;
}

#endif

// How the richest free cell is found: the reference search while tie-break values are still
// drawn on demand; once all are drawn, the keyed search, on four cells at a time where the
// processor can.
enum class Search { OnDemand, Keyed, Wide };

// Stores the agent's food left on its cell (`left`, at least 0) and finds where it goes.
template <Search How>
[[gnu::always_inline]] inline Destination
MaximumFood(World& world, std::int32_t x, std::int32_t y, std::int32_t self, std::int32_t left,
            std::int32_t& cellFood, std::int32_t& bestFood)
{
    const bool inside = x > 0 && x < GridSize - 1 && y > 0 && y < GridSize - 1;
#ifdef MORVALE_WIDE_CODE
    if constexpr (How == Search::Wide) {
        if (inside) [[likely]] {
            std::int64_t richest = 0;
            const bool beaten = OwnCellBeatenWide(world, x, y, left, richest);
            cellFood = left;
            if (!beaten) {
                bestFood = left;
                return {{x, y}, IndexOf(x, y)};
            }
            // The richest cell is another, and mostly free: only when another agent holds it
            // does the search look at every cell's occupancy.
            bestFood = static_cast<std::int32_t>(richest >> (32U + PriorityBits));
            const Offset offset =
                OffsetOfPriority[static_cast<std::size_t>(richest) % OffsetOfPriority.size()];
            const Destination target{{x + offset.dx, y + offset.dy},
                                     IndexOf(x, y) + static_cast<std::size_t>(offset.index)};
            if (CellsOf(world.OccupancyGrid)[target.index] < 0) {
                return target;
            }
            const Found free = RichestFreeCellInsideMasked(world, x, y, self);
            bestFood = free.food;
            return To(free.cell);
        }
    }
#endif
    cellFood = left;
    if constexpr (How == Search::OnDemand) {
        // Tie-break values still drawn on demand: the reference search draws exactly the ones
        // it compares.
        world.CurrentAgent = self;
        MoveMaximumFood(world, x, y);
        bestFood = world.BestFood;
        return To({world.TargetX, world.TargetY});
    } else {
        const Found found = inside ? RichestFreeCellInside(world, x, y, self)
                                   : RichestFreeCellNearEdge(world, x, y, self);
        bestFood = found.food;
        return To(found.cell);
    }
}

Cell ByReferenceRule(MoveRule rule, World& world, std::int32_t x, std::int32_t y, std::int32_t self)
{
    world.CurrentAgent = self;
    rule(world, x, y);
    return {world.TargetX, world.TargetY};
}

// Inlined into one function per rule, search and drawing (the wide ones built for AVX2).
template <Step Rule, Search How, bool Draw>
[[gnu::always_inline]] inline void StepAll(World& world, WindowOps& window, std::int32_t count)
{
    std::int32_t* const food = CellsOf(world.ResourceGrid);
    std::int32_t* const occupancy = CellsOf(world.OccupancyGrid);
    const std::int32_t ration = world.Ration;
    // The working variables the reference loop keeps in the world, kept here between steps.
    std::int32_t bestFood = world.BestFood;
    std::int32_t lastMover = -1;
    for (std::int32_t self = 0; self < count; ++self) {
        Agent& agent = world.Agents[static_cast<std::size_t>(self)];
        if (agent.alive == 0) {
            continue;
        }
        const auto [x, y] = PositionOf(agent);
        const std::size_t own = IndexOf(x, y);
        std::int32_t& cellFood = food[own];
        const std::int32_t left = WrapSub(cellFood, ration);
        if (left < 0) {
            Starve(world, agent, cellFood);
            continue;
        }
        Destination target{{x, y}, own};
        if constexpr (Rule == Step::MaximumFood) {
            target = MaximumFood<How>(world, x, y, self, left, cellFood, bestFood);
        } else if constexpr (Rule == Step::StayPut) {
            if (WrapSub(left, ration) < 0) {
                target = MaximumFood<How>(world, x, y, self, left, cellFood, bestFood);
            } else {
                cellFood = left;
            }
        } else {
            cellFood = left;
            if constexpr (Rule == Step::Random) {
                target = To(ByReferenceRule(&MoveRandom, world, x, y, self));
            } else if constexpr (Rule == Step::Converge) {
                target = To(ByReferenceRule(&MoveConverge, world, x, y, self));
            } else {
                target = To(ByReferenceRule(&MoveDiverge, world, x, y, self));
            }
        }
        occupancy[own] = -1;
        if constexpr (Draw) {
            PlotCell(window.ClientCanvas(), x, y, cellFood);
        }
        MoveTo(agent, target.cell);
        occupancy[target.index] = self;
        if constexpr (Draw) {
            window.ClientCanvas().SetPixel(target.cell.x + GridOrigin, target.cell.y + GridOrigin,
                                           colours::White);
        }
        lastMover = self;
    }
    // Leave the world's working variables as the reference loop leaves them.
    world.CurrentAgent = count;
    if (lastMover >= 0) {
        // Where the last agent that moved went: no later agent moved it.
        const Agent& agent = world.Agents[static_cast<std::size_t>(lastMover)];
        world.TargetX = agent.x;
        world.TargetY = agent.y;
    }
    world.BestFood = bestFood;
}

template <Step Rule, Search How, bool Draw>
[[gnu::noinline]] void StepAllPlain(World& world, WindowOps& window, std::int32_t count)
{
    StepAll<Rule, How, Draw>(world, window, count);
}

#ifdef MORVALE_WIDE_CODE
template <Step Rule, bool Draw>
[[gnu::noinline, gnu::target("avx2,bmi")]] void StepAllWide(World& world, WindowOps& window,
                                                            std::int32_t count)
{
    StepAll<Rule, Search::Wide, Draw>(world, window, count);
}

// The iterations of a quiet run by the wide maximum-food step, as RunLoop makes them.
template <bool Limited>
[[gnu::noinline, gnu::target("avx2,bmi")]] void
IterateMaximumFoodWide(World& world, WindowOps& window, const RunLimits& limits,
                       bool& hitMaxIterations, std::int64_t& agentSteps)
{
    const std::int32_t count = std::min(world.Population, MaxAgents);
    while (world.Living > 0) {
        BeginIteration(world);
        if constexpr (Limited) {
            CheckLimits(world, limits, hitMaxIterations);
        }
        if (world.StopRequested != 0) {
            return;
        }
        agentSteps += world.Living;
        StepAll<Step::MaximumFood, Search::Wide, false>(world, window, count);
    }
}
#endif

template <Step Rule, bool Draw>
void StepAllDrawing(World& world, WindowOps& window, std::int32_t count)
{
    if (!world.TieBreaksComplete) {
        return StepAllPlain<Rule, Search::OnDemand, Draw>(world, window, count);
    }
#ifdef MORVALE_WIDE_CODE
    if (world.Policy.WideCodeInUse() && world.FoodFitsWideSearch) {
        return StepAllWide<Rule, Draw>(world, window, count);
    }
#endif
    StepAllPlain<Rule, Search::Keyed, Draw>(world, window, count);
}

template <Step Rule> void StepAllFor(World& world, WindowOps& window, std::int32_t count, bool draw)
{
    draw ? StepAllDrawing<Rule, true>(world, window, count)
         : StepAllDrawing<Rule, false>(world, window, count);
}

} // namespace

void CheckFoodForWideSearch(World& world)
{
    // Shifted up by the limit, food within it lies in [0, 2 * limit): no bit of 2 * limit or
    // above set in any cell, nor in their OR.
    std::uint32_t shifted = 0;
    const std::int32_t* cells = CellsOf(world.ResourceGrid);
    for (std::size_t i = 0; i < static_cast<std::size_t>(GridSize) * GridSize; ++i) {
        shifted |=
            static_cast<std::uint32_t>(cells[i]) + static_cast<std::uint32_t>(WideKeyFoodLimit);
    }
    world.FoodFitsWideSearch = shifted < 2U * static_cast<std::uint32_t>(WideKeyFoodLimit) &&
                               RationFitsWideSearch(world.Ration);
}

bool IterateQuietly(World& world, WindowOps& window, const RunLimits& limits,
                    bool& hitMaxIterations, std::int64_t& agentSteps)
{
#ifdef MORVALE_WIDE_CODE
    if (world.Policy.referenceForms || world.MoveChoice < 0 ||
        world.MoveChoice >= static_cast<std::int32_t>(MoveRuleCount)) {
        return false;
    }
    const MoveRuleEntry& entry = MoveRules[static_cast<std::size_t>(world.MoveChoice)];
    if (entry.steps != Step::MaximumFood || entry.turns != TurnForm::None ||
        !world.TieBreaksComplete || !world.Policy.WideCodeInUse() || !world.FoodFitsWideSearch ||
        !RationFitsWideSearch(world.Ration) || world.Recorder != nullptr || world.DisplayOn != 0) {
        return false;
    }
    const bool limited = limits.maxIterations.has_value() || limits.stopAsked != nullptr;
    if (limited) {
        IterateMaximumFoodWide<true>(world, window, limits, hitMaxIterations, agentSteps);
    } else {
        IterateMaximumFoodWide<false>(world, window, limits, hitMaxIterations, agentSteps);
    }
    return true;
#else
    (void)world;
    (void)window;
    (void)limits;
    (void)hitMaxIterations;
    (void)agentSteps;
    return false;
#endif
}

bool MoveRuleSearchesFood(std::int32_t moveChoice)
{
    // A choice outside the table steps by the reference loop, whatever it may do there: count
    // it as searching, so the run's tie-breaks are drawn as a searching rule's would be.
    if (moveChoice < 0 || moveChoice >= static_cast<std::int32_t>(MoveRuleCount)) {
        return true;
    }
    return MoveRules[static_cast<std::size_t>(moveChoice)].searchesFood;
}

StepForm StepFormThisIteration(const World& world)
{
    const MoveRuleEntry& entry = MoveRules[static_cast<std::size_t>(world.MoveChoice)];
    if (world.DirectedTurn == 0) {
        return entry.steps;
    }
    switch (entry.turns) {
    case TurnForm::None:
        return entry.steps;
    case TurnForm::Inward:
        return StepForm::Converge;
    case TurnForm::Outward:
        return StepForm::Diverge;
    case TurnForm::ByPhase:
        return world.OutwardPhase != 0 ? StepForm::Diverge : StepForm::Converge;
    }
    return entry.steps;
}

void StepAgentsFast(World& world, WindowOps& window, std::int32_t count, bool draw)
{
    switch (StepFormThisIteration(world)) {
    case Step::MaximumFood:
        return StepAllFor<Step::MaximumFood>(world, window, count, draw);
    case Step::StayPut:
        return StepAllFor<Step::StayPut>(world, window, count, draw);
    case Step::Random:
        return StepAllFor<Step::Random>(world, window, count, draw);
    case Step::Converge:
        return StepAllFor<Step::Converge>(world, window, count, draw);
    case Step::Diverge:
        return StepAllFor<Step::Diverge>(world, window, count, draw);
    }
}

} // namespace morvale
