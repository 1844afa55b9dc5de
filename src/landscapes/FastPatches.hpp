// The fast form of the Patches landscape: deviates computed in double a block at a time
// (PolarDeviates.hpp) with a proven error bound, and the long double deviate recomputed only
// when that bound reaches a boundary where the cell could change. Gives every grid, draw and
// bad-index count of the reference form. Works on one world; not thread-safe across one world.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <memory>

namespace morvale {

// Bound on |fast deviate - long double deviate| as a share of |product| + |deviate|; see
// FastPatches.cpp for its derivation: 16 times what the arithmetic can err.
inline constexpr double PatchDeviateErrorBound = 0x1p-44;

// How a fast Patches landscape was drawn: deviates computed, and those recomputed exactly.
struct PatchDrawCounts {
    std::int64_t deviates = 0;
    std::int64_t recomputed = 0;
};

// What a deviate known only to within a margin makes of a grid coordinate, by the rules of
// PatchCoordinate: a cell, a replacement by a uniform draw, or unsure (a boundary lies within
// the margin, or the value is not a number) so that only the exact deviate can tell.
struct CoordinateCall {
    enum class Kind { Cell, Replaced, Unsure };
    Kind kind;
    std::int32_t cell; // for Kind::Cell
};

// The reference deviate R lies in [low, high]. PatchCoordinate takes floor(R) for R not a whole
// number (a negative one through trunc(R - 1), whose long double rounding moves R by under
// 2^-62 |R|, far inside any margin that excludes the whole numbers around it), one lower for a
// negative whole number, wraps once, and replaces whatever the wrap leaves off the grid: every
// R from 800 up and from -400 down, including those beyond 32 bits.
inline CoordinateCall CallCoordinate(double deviate, double margin)
{
    using Kind = CoordinateCall::Kind;
    const double low = deviate - margin;
    const double high = deviate + margin;
    if (low >= 2.0 * GridSize || high <= -GridSize) {
        return {Kind::Replaced, 0};
    }
    // Also false for a deviate that is not a number.
    if (!(low > -GridSize - 1.0 && high < 2.0 * GridSize + 1.0)) {
        return {Kind::Unsure, 0};
    }
    // floor(low), truncating a positive number; should the sum round up to a whole number, the
    // test below finds low outside and calls it unsure.
    const std::int32_t whole = static_cast<std::int32_t>(low + (GridSize + 1.0)) - (GridSize + 1);
    // A whole number within the margin is a boundary: the cell below and the cell above differ,
    // and so do positive and negative whole numbers themselves.
    if (!(low > whole && high < whole + 1.0)) {
        return {Kind::Unsure, 0};
    }
    if (whole < -GridSize) {
        return {Kind::Replaced, 0};
    }
    const std::int32_t wrapped =
        whole + (whole < 0 ? GridSize : 0) - (whole >= GridSize ? GridSize : 0);
    return {Kind::Cell, wrapped};
}

// Places patches in the fast form, one patch's share of food around its centre at a time, as
// the reference loop of FillPatches does; keeps its scratch block from one patch to the next.
// errorBound is PatchDeviateErrorBound but for tests, which raise it to force the exact
// recomputation.
struct FastPatchBlock; // the scratch block, in FastPatches.cpp

class FastPatchPlacer {
public:
    explicit FastPatchPlacer(double errorBound = PatchDeviateErrorBound);
    ~FastPatchPlacer();
    FastPatchPlacer(const FastPatchPlacer&) = delete;
    FastPatchPlacer& operator=(const FastPatchPlacer&) = delete;

    // Counts replaced coordinates in bad.
    void Place(World& world, std::int32_t centreX, std::int32_t centreY, std::int32_t share,
               long double spread, std::int32_t& bad);

    const PatchDrawCounts& Counts() const { return counts_; }

private:
    std::unique_ptr<FastPatchBlock> block_;
    double errorBound_;
    PatchDrawCounts counts_;
};

} // namespace morvale
