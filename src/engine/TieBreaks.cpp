#include "engine/TieBreaks.hpp"

#include "engine/RunSetup.hpp"
#include "world/WideCode.hpp"

#include <array>

namespace morvale {

namespace {

inline constexpr std::int32_t CellCount = GridSize * GridSize;

// The generator after some steps from state s: multiplier * s + increment (mod 2^64).
struct Jump {
    std::uint64_t multiplier = 1;
    std::uint64_t increment = 0;

    constexpr std::uint64_t From(std::uint64_t state) const
    {
        return multiplier * state + increment;
    }
    // This jump, then `next`.
    constexpr Jump Then(const Jump& next) const
    {
        return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
    }
};

constexpr Jump OneStep{IntegerGenerator::Multiplier, IntegerGenerator::Increment};

// Jumps of 0 to GridSize steps and of 0 to GridSize whole columns (GridSize steps each): any
// number of steps up to CellCount is one of each. Worked out by the compiler.
struct JumpTable {
    std::array<Jump, GridSize + 1> steps{};
    std::array<Jump, GridSize + 1> columns{};

    constexpr JumpTable()
    {
        for (std::size_t k = 1; k <= GridSize; ++k) {
            steps[k] = steps[k - 1].Then(OneStep);
        }
        for (std::size_t k = 1; k <= GridSize; ++k) {
            columns[k] = columns[k - 1].Then(steps[GridSize]);
        }
    }
};

constexpr JumpTable Jumps{};

std::uint64_t StateAfter(std::uint64_t base, std::size_t steps)
{
    return Jumps.columns[steps / GridSize].From(Jumps.steps[steps % GridSize].From(base));
}

// The tie-break value drawn from a generator state: its upper half's 31 bits modulo
// TieBreakRange, which fits in them twice: two subtractions instead of a division (or its
// multiplications, which would queue behind the generator's own).
std::int32_t DrawnFrom(std::uint64_t state)
{
    constexpr auto Range = static_cast<std::uint32_t>(TieBreakRange);
    static_assert(2 * Range < 0x80000000U && 3 * static_cast<std::uint64_t>(Range) > 0x7FFFFFFFU);
    auto bits = static_cast<std::uint32_t>(state >> 32) & 0x7FFFFFFFU;
    // Masks, not conditions: the compiler would branch, and the draws are a coin toss.
    bits -= Range & (0U - static_cast<std::uint32_t>(bits >= Range));
    bits -= Range & (0U - static_cast<std::uint32_t>(bits >= Range));
    return static_cast<std::int32_t>(bits);
}

std::int32_t& Cell(World& world, std::size_t index)
{
    return world.TieBreakGrid[index / GridSize][index % GridSize];
}

#ifdef MORVALE_WIDE_CODE
// Four generators' states times a 64-bit constant, modulo 2^64, from 32-bit products.
MORVALE_WIDE __m256i Times(__m256i states, __m256i multiplier)
{
    const __m256i low = _mm256_mul_epu32(states, multiplier);
    const __m256i cross =
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(states, 32), multiplier),
                         _mm256_mul_epu32(states, _mm256_srli_epi64(multiplier, 32)));
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

// Eight draws from two registers of generators (cells 0-3 and 4-7): the states' upper halves
// put in order and reduced as DrawnFrom does.
MORVALE_WIDE __m256i EightDraws(__m256i first, __m256i second)
{
    const __m256i mixed = _mm256_or_si256(
        _mm256_srli_epi64(first, 32),
        _mm256_and_si256(second,
                         _mm256_set1_epi64x(static_cast<std::int64_t>(0xFFFFFFFF00000000U))));
    __m256i draws = _mm256_and_si256(
        _mm256_permutevar8x32_epi32(mixed, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)),
        _mm256_set1_epi32(0x7FFFFFFF));
    for (int twice = 0; twice < 2; ++twice) {
        const __m256i over = _mm256_cmpgt_epi32(draws, _mm256_set1_epi32(TieBreakRange - 1));
        draws = _mm256_sub_epi32(draws, _mm256_and_si256(_mm256_set1_epi32(TieBreakRange), over));
    }
    return draws;
}

// The whole table sixteen cells at a time: four registers of four generators, each jumping
// sixteen draws per step, enough chains to keep the multipliers busy.
__attribute__((target("avx2,bmi"))) void DrawWholeTableWide(World& world)
{
    constexpr std::size_t Lanes = 16;
    std::array<std::uint64_t, Lanes> first{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        first[lane] = StateAfter(world.TieBreakBase, lane + 1);
    }
    const auto* firstStates = reinterpret_cast<const __m256i*>(first.data());
    __m256i a = _mm256_loadu_si256(firstStates);
    __m256i b = _mm256_loadu_si256(firstStates + 1);
    __m256i c = _mm256_loadu_si256(firstStates + 2);
    __m256i d = _mm256_loadu_si256(firstStates + 3);
    const auto multiplier =
        _mm256_set1_epi64x(static_cast<std::int64_t>(Jumps.steps[Lanes].multiplier));
    const auto increment =
        _mm256_set1_epi64x(static_cast<std::int64_t>(Jumps.steps[Lanes].increment));
    for (std::size_t cell = 0; cell < CellCount; cell += Lanes) {
        std::int32_t* cells = world.TieBreakGrid[cell / GridSize].data() + cell % GridSize;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), EightDraws(a, b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + 8), EightDraws(c, d));
        a = _mm256_add_epi64(Times(a, multiplier), increment);
        b = _mm256_add_epi64(Times(b, multiplier), increment);
        c = _mm256_add_epi64(Times(c, multiplier), increment);
        d = _mm256_add_epi64(Times(d, multiplier), increment);
    }
}
#endif

// The whole table in order, in eight interleaved runs of the generator that each jump eight
// draws at a time: one chain of multiplications would wait on each product in turn.
void DrawWholeTable(World& world)
{
    constexpr std::size_t Lanes = 8;
    const std::uint64_t multiplier = Jumps.steps[Lanes].multiplier;
    const std::uint64_t increment = Jumps.steps[Lanes].increment;
    std::array<std::uint64_t, Lanes> states{};
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        states[lane] = StateAfter(world.TieBreakBase, lane + 1);
    }
    for (auto& column : world.TieBreakGrid) {
        for (std::size_t row = 0; row < column.size(); row += Lanes) {
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                const std::uint64_t state = states[lane];
                column[row + lane] = DrawnFrom(state);
                states[lane] = multiplier * state + increment;
            }
        }
    }
}

} // namespace

void RandomizeTieBreaksOnDemand(World& world)
{
    if (world.TieBreaksOnDemand && !world.TieBreaksComplete) {
        for (const std::int32_t index : world.TieBreaksDrawn) {
            Cell(world, static_cast<std::size_t>(index)) = -1;
        }
    } else {
        for (auto& column : world.TieBreakGrid) {
            column.fill(-1);
        }
        world.TieBreaksOnDemand = true;
    }
    world.TieBreaksComplete = false;
    world.TieBreaksDrawn.clear();
    world.TieBreakBase = world.Generator.State();
    world.Generator.SetState(StateAfter(world.TieBreakBase, CellCount));
}

void RandomizeTieBreaksAtOnce(World& world)
{
    // Every cell is about to be written: no need to mark them undrawn first.
    world.TieBreaksOnDemand = true;
    world.TieBreaksComplete = false;
    world.TieBreaksDrawn.clear();
    world.TieBreakBase = world.Generator.State();
    world.Generator.SetState(StateAfter(world.TieBreakBase, CellCount));
    CompleteTieBreaks(world);
}

void CompleteTieBreaks(World& world)
{
    if (world.TieBreaksComplete) {
        return;
    }
    static_assert(GridSize % 16 == 0, "a group of sixteen draws lies within one column");
#ifdef MORVALE_WIDE_CODE
    if (world.Policy.WideCodeInUse()) {
        DrawWholeTableWide(world);
    } else {
        DrawWholeTable(world);
    }
#else
    DrawWholeTable(world);
#endif
    // Every cell is drawn now; the next run resets the whole grid, so the list is not needed.
    world.TieBreaksDrawn.clear();
    world.TieBreaksComplete = true;
}

std::int32_t DrawTieBreak(World& world, std::int32_t x, std::int32_t y)
{
    const auto index = static_cast<std::size_t>(x) * GridSize + static_cast<std::size_t>(y);
    const std::uint64_t state = StateAfter(world.TieBreakBase, index + 1);
    const std::int32_t value = DrawnFrom(state);
    world.TieBreakGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = value;
    world.TieBreaksDrawn.push_back(static_cast<std::int32_t>(index));
    return value;
}

} // namespace morvale
