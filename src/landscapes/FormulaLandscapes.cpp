// The landscapes that are closed formulas or plain random fields. Each writes every cell,
// visiting x in the outer loop and y in the inner one, so draws go to cells in that order.
#include "landscapes/ResourceGenerators.hpp"

#include <cmath>
#include <cstdint>
#include <memory>

namespace morvale {

namespace {

template <typename CellValue> void FillEachCell(World& world, CellValue value)
{
    for (std::int32_t x = 0; x < GridSize; ++x) {
        auto& column = world.ResourceGrid[static_cast<std::size_t>(x)];
        for (std::int32_t y = 0; y < GridSize; ++y) {
            column[static_cast<std::size_t>(y)] = value(x, y);
        }
    }
}

double SineOf(std::int32_t t)
{
    return std::sin(0.025 * t);
}

std::int32_t SineTerm(std::int32_t x, std::int32_t y, double factor)
{
    return std::abs(static_cast<std::int32_t>((SineOf(x) + SineOf(y)) * factor));
}

// Distance from the centre scaled to food units; 4/51 makes the distances 51, 102, 153 and
// 204 come out as exact whole numbers.
double ScaledDistance(std::int32_t x, std::int32_t y)
{
    const std::int32_t dx = x - 200;
    const std::int32_t dy = y - 200;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy)) * (4.0 / 51.0);
}

// The formula landscapes never change: compute each once per process and copy it after that.
// Worlds share these grids only as constant data.
template <typename CellValue> void FillFromCache(World& world, const Grid& cache, CellValue value)
{
    if (world.Policy.referenceForms) {
        FillEachCell(world, value);
    } else {
        world.ResourceGrid = cache;
    }
}

template <typename CellValue> std::unique_ptr<const Grid> ComputeOnce(CellValue value)
{
    auto grid = std::make_unique<Grid>();
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            (*grid)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = value(x, y);
        }
    }
    return grid;
}

// A formula landscape's grid, computed at its first use in the process.
template <auto Cell> const Grid& FormulaGrid()
{
    static const auto cache = ComputeOnce(Cell);
    return *cache;
}

template <auto Cell> LandscapeReport FillFromFormula(World& world)
{
    FillFromCache(world, FormulaGrid<Cell>(), Cell);
    return {};
}

std::int32_t InclineCell(std::int32_t x, std::int32_t y)
{
    return (x + y) / 33;
}

std::int32_t SineCell(std::int32_t x, std::int32_t y)
{
    return SineTerm(x, y, 14.0);
}

std::int32_t InvertedSineCell(std::int32_t x, std::int32_t y)
{
    return 19 - SineTerm(x, y, 10.0);
}

std::int32_t ConeCell(std::int32_t x, std::int32_t y)
{
    return static_cast<std::int32_t>(24.0 - ScaledDistance(x, y));
}

std::int32_t FunnelCell(std::int32_t x, std::int32_t y)
{
    return static_cast<std::int32_t>(ScaledDistance(x, y));
}

} // namespace

const Grid* FormulaLandscapeGrid(std::int32_t landscape)
{
    if (landscape < 0 || landscape >= static_cast<std::int32_t>(ResourceGeneratorCount)) {
        return nullptr;
    }
    const ResourceGenerator generate =
        ResourceGenerators[static_cast<std::size_t>(landscape)].generate;
    if (generate == &FillIncline) {
        return &FormulaGrid<&InclineCell>();
    }
    if (generate == &FillSine) {
        return &FormulaGrid<&SineCell>();
    }
    if (generate == &FillInvertedSine) {
        return &FormulaGrid<&InvertedSineCell>();
    }
    if (generate == &FillCone) {
        return &FormulaGrid<&ConeCell>();
    }
    if (generate == &FillFunnel) {
        return &FormulaGrid<&FunnelCell>();
    }
    return nullptr;
}

LandscapeReport FillZero(World& world, const LandscapeSettings& /*settings*/)
{
    FillEachCell(world, [](std::int32_t, std::int32_t) { return 0; });
    return {};
}

LandscapeReport FillRandom(World& world, const LandscapeSettings& /*settings*/)
{
    SeedFromClock(world);
    FillEachCell(world, [&world](std::int32_t, std::int32_t) { return RandomBelow(world, 24); });
    return {};
}

LandscapeReport FillUniform(World& world, const LandscapeSettings& /*settings*/)
{
    FillEachCell(world, [](std::int32_t, std::int32_t) { return 11; });
    return {};
}

LandscapeReport FillIncline(World& world, const LandscapeSettings& /*settings*/)
{
    return FillFromFormula<&InclineCell>(world);
}

LandscapeReport FillSine(World& world, const LandscapeSettings& /*settings*/)
{
    return FillFromFormula<&SineCell>(world);
}

LandscapeReport FillNoisySine(World& world, const LandscapeSettings& /*settings*/)
{
    FillEachCell(world, [&world](std::int32_t x, std::int32_t y) {
        return SineTerm(x, y, 10.0) + RandomBelow(world, 8);
    });
    return {};
}

LandscapeReport FillInvertedSine(World& world, const LandscapeSettings& /*settings*/)
{
    return FillFromFormula<&InvertedSineCell>(world);
}

LandscapeReport FillCone(World& world, const LandscapeSettings& /*settings*/)
{
    return FillFromFormula<&ConeCell>(world);
}

LandscapeReport FillFunnel(World& world, const LandscapeSettings& /*settings*/)
{
    return FillFromFormula<&FunnelCell>(world);
}

LandscapeReport FillUniformlyOne(World& world, const LandscapeSettings& /*settings*/)
{
    FillEachCell(world, [](std::int32_t, std::int32_t) { return 1; });
    return {};
}

} // namespace morvale
