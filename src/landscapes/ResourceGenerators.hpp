// The fifteen landscape generators and their table. A generator fills (or, for Patches, adds
// to) the resource grid from typed settings; the table is the one list of landscapes that the
// combo box and the command line both read. The window's road reads the settings from its
// fields first (GenerateLandscape with a window). Generators run on the thread that owns the
// world.
#pragma once

#include "landscapes/LandscapeSettings.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <array>
#include <string_view>

namespace morvale {

using ResourceGenerator = LandscapeReport (*)(World& world, const LandscapeSettings& settings);
// A generator's window road when it reads fields of the window: reads them with StrToInt, draws
// and shows what it reports.
using FieldGenerator = void (*)(World& world, WindowOps& window);

LandscapeReport FillZero(World& world, const LandscapeSettings& settings);
LandscapeReport FillRandom(World& world, const LandscapeSettings& settings);
LandscapeReport FillUniform(World& world, const LandscapeSettings& settings);
LandscapeReport FillIncline(World& world, const LandscapeSettings& settings);
LandscapeReport FillSine(World& world, const LandscapeSettings& settings);
LandscapeReport FillNoisySine(World& world, const LandscapeSettings& settings);
LandscapeReport FillInvertedSine(World& world, const LandscapeSettings& settings);
LandscapeReport FillCone(World& world, const LandscapeSettings& settings);
LandscapeReport FillFunnel(World& world, const LandscapeSettings& settings);
LandscapeReport FillPatches(World& world, const LandscapeSettings& settings);
LandscapeReport FillUniformlyOne(World& world, const LandscapeSettings& settings);
LandscapeReport FillFall(World& world, const LandscapeSettings& settings);
LandscapeReport FillWinter(World& world, const LandscapeSettings& settings);
LandscapeReport FillSpring(World& world, const LandscapeSettings& settings);
LandscapeReport FillSummer(World& world, const LandscapeSettings& settings);

// How a generator writes the grid: what a run may skip before and after it.
enum class LandscapeFill {
    Whole,          // every cell, from its own seed, settings or a season grid
    WholeFromDraws, // every cell, from the generator where the world's last draws left it
    Fixed,          // every cell, the same grid every time (a formula or a constant)
    Adds,           // onto what the grid holds (Patches): the grid must be zeroed first
};

struct ResourceGeneratorEntry {
    std::string_view itemText; // as listed in the landscape combo box
    std::string_view cliName;  // as accepted by --landscape
    ResourceGenerator generate;
    FieldGenerator fromFields = nullptr; // null: the window gives it no settings
    LandscapeFill fill = LandscapeFill::Whole;
};

void FillPatchesFromFields(World& world, WindowOps& window);

inline constexpr std::size_t ResourceGeneratorCount = 15;

inline constexpr std::array<ResourceGeneratorEntry, ResourceGeneratorCount> ResourceGenerators{{
    {" Zero", "zero", &FillZero, nullptr, LandscapeFill::Fixed},
    {" Random", "random", &FillRandom},
    {" Uniform", "uniform", &FillUniform, nullptr, LandscapeFill::Fixed},
    {" Incline", "incline", &FillIncline, nullptr, LandscapeFill::Fixed},
    {" Sine", "sine", &FillSine, nullptr, LandscapeFill::Fixed},
    {" Noisy Sine", "noisy-sine", &FillNoisySine, nullptr, LandscapeFill::WholeFromDraws},
    {" Inverted Sine", "inverted-sine", &FillInvertedSine, nullptr, LandscapeFill::Fixed},
    {" Cone", "cone", &FillCone, nullptr, LandscapeFill::Fixed},
    {" Funnel", "funnel", &FillFunnel, nullptr, LandscapeFill::Fixed},
    {" Patches", "patches", &FillPatches, &FillPatchesFromFields, LandscapeFill::Adds},
    {"Uniformly One", "uniformly-one", &FillUniformlyOne, nullptr, LandscapeFill::Fixed},
    {"Fall", "fall", &FillFall},
    {"Winter", "winter", &FillWinter},
    {"Spring", "spring", &FillSpring},
    {"Summer", "summer", &FillSummer},
}};

// The grid a formula landscape (Incline, Sine, Inverted Sine, Cone, Funnel) always draws, made
// once per process and shared as constant data; null for any other landscape. What a fresh run
// copies back where the run before it ate.
const Grid* FormulaLandscapeGrid(std::int32_t landscape);

// The world's landscape (World::ResourceChoice) drawn from typed settings: the road of fresh
// runs and of the command line. Returns what the generator reports.
LandscapeReport GenerateLandscape(World& world, const LandscapeSettings& settings);

// The world's landscape drawn as the window's Start does: a generator that reads fields reads
// them at this moment (its errors with them), the others draw from default settings; a report
// goes into its field.
void GenerateLandscape(World& world, WindowOps& window);

// Writes a generator's report into the window's fields (Bad Indices).
void ShowLandscapeReport(const LandscapeReport& report, WindowOps& window);

} // namespace morvale
