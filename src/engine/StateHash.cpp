/*
 * Feeds a world's grids, agents, counters and generator states, in a fixed order, into one running
 * 64-bit hash. Every value ends up in the integer Add as eight bytes, so adding, removing or
 * reordering values changes the hash of an unchanged world, and hashes kept from before no longer
 * match. Tie-breaks not drawn yet are worked out on a copy, which leaves the caller's world as it
 * was.
 */
#include "engine/StateHash.hpp"

#include "engine/TieBreaks.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

namespace morvale {

namespace {

// 64-bit FNV-1a over each value's eight little-endian bytes.
class Hasher {
public:
    void Add(std::int64_t value)
    {
        // Unsigned, so the shifts bring in zeros. Taking the low byte first makes the result
        // independent of the machine's byte order; -1 goes in as eight bytes of 0xFF.
        auto bits = static_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            // FNV-1a mixes the byte in before multiplying; the other order gives a different hash.
            // The product wraps modulo 2^64 by design.
            hash_ = (hash_ ^ (bits & 0xFFU)) * 0x100000001B3ULL;
            bits >>= 8U;
        }
    }

    // Exact for every finite value up to a 64-bit mantissa: sign, mantissa scaled to an
    // unsigned 64-bit integer, and the exponent.
    void Add(long double value)
    {
        // The parts are hashed instead of the raw bytes, which may include padding. 6.0 is 0.75
        // times 2^3, so it adds 0 for the sign, 0xC000000000000000 for the mantissa and 3 for the
        // exponent.
        int exponent = 0;
        const long double mantissa = std::frexp(value, &exponent);
        Add(std::int64_t{std::signbit(mantissa) ? 1 : 0});
        Add(static_cast<std::int64_t>(
            static_cast<std::uint64_t>(std::ldexp(std::fabs(mantissa), 64))));
        Add(std::int64_t{exponent});
    }

    void Add(const Grid& grid)
    {
        for (std::int32_t x = 0; x < GridSize; ++x) {
            for (std::int32_t y = 0; y < GridSize; ++y) {
                Add(std::int64_t{grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]});
            }
        }
    }

    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// The tie-break grid with every cell drawn, as the plain engine would hold it.
std::unique_ptr<Grid> AllTieBreaks(const World& world)
{
    // Held on the heap because a grid is large for the stack. Without on-demand drawing it already
    // has its final values.
    auto grid = std::make_unique<Grid>(world.TieBreakGrid);
    if (!world.TieBreaksOnDemand) {
        return grid;
    }
    // TieBreakAt stores each value it draws and lists the cell as drawn, so it works on a scratch
    // world. Each value depends only on the base state and the cell's position, so the order of
    // asking does not matter, and cells already drawn keep their values.
    auto scratch = std::make_unique<World>(world);
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            (*grid)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                TieBreakAt(*scratch, x, y);
        }
    }
    return grid;
}

void AddCounters(Hasher& hasher, const World& world)
{
    // The list needs a single element type, hence the conversions of the last two.
    for (const std::int32_t value : {world.Population,
                                     world.Ration,
                                     world.CentreX,
                                     world.CentreY,
                                     world.ResourceChoice,
                                     world.MoveChoice,
                                     world.Increment,
                                     world.Iterations,
                                     world.Living,
                                     world.PhaseCounter,
                                     world.TotalFood,
                                     world.BeginFood,
                                     world.PresentFood,
                                     world.Efficiency,
                                     world.Days,
                                     world.MaxGlobalFood,
                                     world.MinGlobalFood,
                                     world.Runs,
                                     world.CurrentAgent,
                                     world.TargetX,
                                     world.TargetY,
                                     world.BestFood,
                                     std::int32_t{world.DirectedTurn},
                                     std::int32_t{world.OutwardPhase}}) {
        hasher.Add(std::int64_t{value});
    }
    hasher.Add(world.SurvivalSum);
    hasher.Add(world.SurvivalSquareSum);
}

} // namespace

std::uint64_t StateHash(const World& world)
{
    Hasher hasher;
    hasher.Add(world.ResourceGrid);
    hasher.Add(world.OccupancyGrid);
    hasher.Add(*AllTieBreaks(world));
    for (std::int32_t ration = 0; ration < StatsSize; ++ration) {
        for (std::int32_t efficiency = 0; efficiency < StatsSize; ++efficiency) {
            hasher.Add(std::int64_t{world.StatsGrid[static_cast<std::size_t>(ration)]
                                                   [static_cast<std::size_t>(efficiency)]});
        }
    }
    for (const Grid& season : world.SeasonGrids) {
        hasher.Add(season);
    }
    for (const Agent& agent : world.Agents) {
        for (const std::int32_t value : {agent.x, agent.y, agent.alive, agent.deathIteration}) {
            hasher.Add(std::int64_t{value});
        }
    }
    AddCounters(hasher, world);
    hasher.Add(static_cast<std::int64_t>(world.Generator.State()));
    hasher.Add(std::int64_t{world.Uniform.State()});
    return hasher.Value();
}

std::string StateHashText(const World& world)
{
    // Sixteen digits and the terminating zero.
    char text[17];
    // Padding keeps leading zeros, so 0x2A ends in "2a" after fourteen zeros. The cast matches the
    // format where the 64-bit type is not unsigned long long.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(StateHash(world)));
    return text;
}

} // namespace morvale
