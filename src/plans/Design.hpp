// How a plan turns its factors into points: the full grid (every combination, as plans always
// had), or a sampling design (Latin hypercube, Sobol' with Saltelli's matrices, Morris
// trajectories) over the factors of several values, repeated for every combination of the
// factors it crosses. A factor's values (a list, or a range with its step) are its levels; a
// design's unit coordinate u picks level floor(u x levels), a Morris grid value x level
// round(x (levels - 1)), so integer factors stay integers and names stay names. Points derive
// from the plan's seed alone. Built once by the plan reader; read-only after, any thread.
#pragma once

#include "plans/DesignSampling.hpp"
#include "records/Catalog.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

enum class DesignKind { FullGrid, LatinHypercube, Sobol, Morris };

// "grid", "lhs", "sobol", "morris": the plan's names of the kinds.
const NameList& DesignKinds();

// The plan's [design] table.
struct PlanDesign {
    DesignKind kind = DesignKind::FullGrid;
    std::int64_t samples = 0;      // lhs, sobol
    std::int64_t trajectories = 0; // morris
    std::int32_t levels = 0;       // morris: grid levels, even
    std::vector<Factor> cross;     // factors crossed with the design, in Factors() order
};

// A sampling design laid out for a plan (not made for a grid, whose points are counted out).
struct DesignTable {
    std::vector<Factor> sampled; // the design's dimensions: factors of several values, uncrossed
    std::vector<Factor> crossed; // factors crossed with the design, in Factors() order
    std::vector<std::int64_t> crossedLevels; // how many values each crossed factor has
    UnitDesign unit;                         // design rows on [0, 1]^sampled
    std::int64_t crossings = 1;              // combinations of the crossed factors

    // Points are numbered crossing x unit.rows + row: every combination of the crossed factors
    // (the last fastest) runs the whole design.
    std::int64_t PointCount() const { return crossings * unit.rows; }
};

// The rows a design makes per combination of its crossed factors, for `dimensions` sampled
// factors: lhs samples, sobol samples x (dimensions + 2), morris trajectories x (dimensions + 1).
std::int64_t DesignRows(const PlanDesign& design, std::size_t dimensions);

// Draws the design's unit rows from the seed.
UnitDesign DrawUnitDesign(const PlanDesign& design, std::size_t dimensions, std::int64_t seed);

// The level of a factor with `levelCount` values at design coordinate `unit`.
std::int64_t LevelAt(DesignKind kind, double unit, std::int64_t levelCount);

// "design=sobol;samples=256;cross=landscape,;" for the plan's hash; "" for a grid, so a plan
// that says kind = "grid" is the plan it was without the table.
std::string DesignHashText(const PlanDesign& design);

} // namespace morvale
