#include "landscapes/FastPatches.hpp"

#include "landscapes/PatchCoordinate.hpp"
#include "landscapes/PolarDeviates.hpp"
#include "world/WideCode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace morvale {
namespace {

// How far the fast deviate D may lie from the reference R, the long double deviate.
// Write P for sd * u * sqrt(-2 ln s / s) in exact arithmetic, and take the long double
// logarithm of the C library to be within 4 units in the last place (glibc documents 1):
// - Reference: logl(s) is within 2^-61 of ln s; the division, the root, sd * u and the product
//   round by 2^-64 each, so its product P_L is within 2^-60 of P; mean + P_L rounds by 2^-64.
// - Fast: FastLogarithm(s rounded) is within 2^-50 of itself. sRest / s is at most 2^-53 and
//   ln(1 + x) = x within 2^-106 there; ln(s rounded) is 0 or at least 2^-53, so the two terms
//   cancel by half at most: ln s within 2^-49 + 2^-51. Dropping sRest from 1 / s, the division
//   and the product with the inverse add 2^-53 each: -2 ln s / s within 1.5 * 2^-49. The root
//   halves that and adds 2^-53; sd to double, sd * u and the product with the root add 2^-53
//   each: P_d within 2^-49 of P.
// So |P_d - P_L| < 2^-48 |P_d|, and with the two sums |D - R| < 2^-48 |P_d| + 2^-52 |D|.
// PatchDeviateErrorBound (2^-44) times |P_d| + |D| covers that 16 times over, with room for
// the rounding of the margin itself and of D -+ margin.
double DeviateMargin(double product, double deviate, double errorBound)
{
    return errorBound * (std::abs(product) + std::abs(deviate));
}

struct Spread {
    long double exact; // as the reference form computes it
    double fast;
};

} // namespace

// A block's deviates and the cell of each where the fast call is sure of it, else -1.
struct FastPatchBlock {
    DeviateBlock deviates;
    std::array<std::int32_t, DeviateBlockSize> cells;
};

namespace {

// The cell of a deviate when the fast call makes one (and the product is not zero), else -1;
// the four lanes below give the same.
std::int32_t QuickCell(double product, double deviate, double errorBound)
{
    const CoordinateCall call =
        CallCoordinate(deviate, DeviateMargin(product, deviate, errorBound));
    return product != 0 && call.kind == CoordinateCall::Kind::Cell ? call.cell : -1;
}

#ifdef MORVALE_WIDE_CODE

// CallCoordinate's cells in four lanes: where low and high lie strictly between the same two
// whole numbers from -400 to 800 (which also keeps them off the replacement ranges).
MORVALE_WIDE __m128i QuickCells(__m256d product, __m256d deviate, __m256d errorBound)
{
    const __m256d noSign = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m256d margin = _mm256_mul_pd(
        errorBound, _mm256_add_pd(_mm256_and_pd(product, noSign), _mm256_and_pd(deviate, noSign)));
    const __m256d low = _mm256_sub_pd(deviate, margin);
    const __m256d high = _mm256_add_pd(deviate, margin);
    const __m256d shift = _mm256_set1_pd(GridSize + 1.0);
    const __m256d whole =
        _mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_cvttpd_epi32(_mm256_add_pd(low, shift))), shift);
    const __m256d grid = _mm256_set1_pd(GridSize);
    __m256d sure = _mm256_cmp_pd(low, whole, _CMP_GT_OQ);
    sure = _mm256_and_pd(
        sure, _mm256_cmp_pd(high, _mm256_add_pd(whole, _mm256_set1_pd(1.0)), _CMP_LT_OQ));
    sure = _mm256_and_pd(
        sure, _mm256_cmp_pd(whole, _mm256_sub_pd(_mm256_setzero_pd(), grid), _CMP_GE_OQ));
    sure = _mm256_and_pd(sure, _mm256_cmp_pd(whole, _mm256_add_pd(grid, grid), _CMP_LT_OQ));
    sure = _mm256_and_pd(sure, _mm256_cmp_pd(product, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    const __m256d below =
        _mm256_and_pd(_mm256_cmp_pd(whole, _mm256_setzero_pd(), _CMP_LT_OQ), grid);
    const __m256d beyond = _mm256_and_pd(_mm256_cmp_pd(whole, grid, _CMP_GE_OQ), grid);
    const __m256d cell = _mm256_sub_pd(_mm256_add_pd(whole, below), beyond);
    const __m256d result = _mm256_blendv_pd(_mm256_set1_pd(-1.0), cell, sure);
    return _mm256_cvttpd_epi32(result);
}

MORVALE_WIDE void FindQuickCellsWide(FastPatchBlock& block, std::size_t count, double errorBound)
{
    const __m256d bound = _mm256_set1_pd(errorBound);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i cells = QuickCells(_mm256_load_pd(&block.deviates.product[i]),
                                         _mm256_load_pd(&block.deviates.deviate[i]), bound);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&block.cells[i]), cells);
    }
    for (; i < count; ++i) {
        block.cells[i] =
            QuickCell(block.deviates.product[i], block.deviates.deviate[i], errorBound);
    }
}

#endif

void FindQuickCells(FastPatchBlock& block, std::size_t count, double errorBound,
                    [[maybe_unused]] bool wide)
{
#ifdef MORVALE_WIDE_CODE
    if (wide) {
        FindQuickCellsWide(block, count, errorBound);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        block.cells[i] =
            QuickCell(block.deviates.product[i], block.deviates.deviate[i], errorBound);
    }
}

// The coordinate of deviate i of the block where the quick call left it open: the centre for
// a zero product, a replacement, or the long double deviate's.
std::int32_t SlowCoordinate(World& world, const DeviateBlock& block, std::size_t i,
                            std::int32_t centre, const Spread& spread, double errorBound,
                            std::int32_t& bad, PatchDrawCounts& counts)
{
    // A zero product (width 0, or u = 0) is an exact zero in long double too: the deviate is
    // the centre itself, which is on the grid.
    if (block.product[i] == 0) {
        return centre;
    }
    const CoordinateCall call = CallCoordinate(
        block.deviate[i], DeviateMargin(block.product[i], block.deviate[i], errorBound));
    switch (call.kind) {
    case CoordinateCall::Kind::Cell:
        return call.cell;
    case CoordinateCall::Kind::Replaced:
        ++bad;
        return RandomBelow(world, GridSize);
    case CoordinateCall::Kind::Unsure:
        break;
    }
    ++counts.recomputed;
    const long double u = static_cast<long double>(block.a[i]) * 0x1p-31L;
    const long double s = static_cast<long double>(block.q[i]) * 0x1p-62L;
    return PatchCoordinate(world, PolarDeviate(centre, spread.exact, u, s), bad);
}

} // namespace

FastPatchPlacer::FastPatchPlacer(double errorBound)
    : block_(std::make_unique_for_overwrite<FastPatchBlock>()), errorBound_(errorBound)
{
}

FastPatchPlacer::~FastPatchPlacer() = default;

// Placements are made a block at a time, in four steps: draw the block's accepted pairs,
// compute their deviates (independent of one another, so they overlap and go four at a time),
// find the cells that the fast deviates settle, then place in order, taking the slow way for
// the rest in the order in which the replacements draw from the integer generator.
void FastPatchPlacer::Place(World& world, std::int32_t centreX, std::int32_t centreY,
                            std::int32_t share, long double spread, std::int32_t& bad)
{
    constexpr std::int32_t blockPlacements = DeviateBlockSize / 2; // x, y, x, y, ...
    const Spread both{spread, static_cast<double>(spread)};
    const std::array<double, 2> means{static_cast<double>(centreX), static_cast<double>(centreY)};
    DeviateBlock& deviates = block_->deviates;
    const bool wide = world.Policy.WideCodeInUse();
    auto coordinate = [&](std::size_t i, std::int32_t centre) {
        const std::int32_t cell = block_->cells[i];
        return cell >= 0
                   ? cell
                   : SlowCoordinate(world, deviates, i, centre, both, errorBound_, bad, counts_);
    };
    for (std::int32_t placed = 0; placed < share;) {
        const std::int32_t placements = std::min(blockPlacements, share - placed);
        const auto count = static_cast<std::size_t>(2 * placements);
        DrawAcceptedPairs(world.Uniform, deviates, count);
        ComputeFastDeviates(deviates, count, means, both.fast, wide);
        FindQuickCells(*block_, count, errorBound_, wide);
        for (std::size_t i = 0; i < count; i += 2) {
            const std::int32_t x = coordinate(i, centreX);
            const std::int32_t y = coordinate(i + 1, centreY);
            ++world.ResourceGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        }
        counts_.deviates += static_cast<std::int64_t>(count);
        placed += placements;
    }
}

} // namespace morvale
