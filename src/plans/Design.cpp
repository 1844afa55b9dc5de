/*
 * Sizes, draws and spells out a plan's sampling design. DesignRows and DrawUnitDesign switch on
 * the same kind, and the row count of one must agree with the table the samplers build for the
 * other. LevelAt then turns a drawn coordinate into an index among a factor's values, and
 * DesignHashText writes the settings that tell designs apart.
 */
#include "plans/Design.hpp"

#include <algorithm>
#include <cmath>

namespace morvale {

const NameList& DesignKinds()
{
    // Kept in the order of DesignKind's enumerators, because DesignHashText looks a name up by the
    // enumerator's number.
    static const NameList kinds("design", {"grid", "lhs", "sobol", "morris"});
    return kinds;
}

std::int64_t DesignRows(const PlanDesign& design, std::size_t dimensions)
{
    const auto k = static_cast<std::int64_t>(dimensions);
    switch (design.kind) {
    case DesignKind::FullGrid:
        return 0;
    case DesignKind::LatinHypercube:
        return design.samples;
    case DesignKind::Sobol:
        // Two base blocks and one mixed block per factor: 256 samples of 3 factors make 1280 rows.
        return design.samples * (k + 2);
    case DesignKind::Morris:
        return design.trajectories * (k + 1);
    }
    return 0;
}

UnitDesign DrawUnitDesign(const PlanDesign& design, std::size_t dimensions, std::int64_t seed)
{
    switch (design.kind) {
    case DesignKind::LatinHypercube:
        return LatinHypercube(design.samples, dimensions, seed);
    case DesignKind::Sobol:
        return SobolSaltelli(design.samples, dimensions, seed);
    case DesignKind::Morris:
        return MorrisTrajectories(design.trajectories, design.levels, dimensions, seed);
    case DesignKind::FullGrid:
        break;
    }
    return {};
}

std::int64_t LevelAt(DesignKind kind, double unit, std::int64_t levelCount)
{
    if (kind == DesignKind::Morris) {
        // Morris's grid values are l / (levels - 1) with levels even, so x (count - 1) is never
        // half-way between two whole numbers and rounding has no tie to break.
        return std::llround(unit * static_cast<double>(levelCount - 1));
    }
    const auto level =
        static_cast<std::int64_t>(std::floor(unit * static_cast<double>(levelCount)));
    // A coordinate that rounds up to 1.0 would give levelCount itself: with 4 levels, 1.0 becomes
    // 4 and is held to 3.
    return std::clamp<std::int64_t>(level, 0, levelCount - 1);
}

std::string DesignHashText(const PlanDesign& design)
{
    if (design.kind == DesignKind::FullGrid) {
        return "";
    }
    std::string text = "design=" + DesignKinds().Name(static_cast<std::int32_t>(design.kind)) + ';';
    // Only the settings this kind draws from are written, so a leftover samples value does not
    // alter a Morris plan's hash.
    if (design.kind == DesignKind::Morris) {
        text += "trajectories=" + std::to_string(design.trajectories) +
                ";levels=" + std::to_string(design.levels) + ';';
    } else {
        text += "samples=" + std::to_string(design.samples) + ';';
    }
    text += "cross=";
    for (const Factor factor : design.cross) {
        text += FactorName(factor) + ',';
    }
    return text + ';';
}

} // namespace morvale
