// The fifteen landscape generators and their table. A generator fills (or, for Patches, adds
// to) the resource grid; the table is the one list of landscapes that the combo box and the
// command line both read. Generators run on the thread that owns the world.
#pragma once

#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <array>
#include <string_view>

namespace morvale {

using ResourceGenerator = void (*)(World& world, WindowOps& window);

void FillZero(World& world, WindowOps& window);
void FillRandom(World& world, WindowOps& window);
void FillUniform(World& world, WindowOps& window);
void FillIncline(World& world, WindowOps& window);
void FillSine(World& world, WindowOps& window);
void FillNoisySine(World& world, WindowOps& window);
void FillInvertedSine(World& world, WindowOps& window);
void FillCone(World& world, WindowOps& window);
void FillFunnel(World& world, WindowOps& window);
void FillPatches(World& world, WindowOps& window);
void FillUniformlyOne(World& world, WindowOps& window);
void FillFall(World& world, WindowOps& window);
void FillWinter(World& world, WindowOps& window);
void FillSpring(World& world, WindowOps& window);
void FillSummer(World& world, WindowOps& window);

struct ResourceGeneratorEntry {
    std::string_view itemText; // as listed in the landscape combo box
    std::string_view cliName;  // as accepted by --landscape
    ResourceGenerator generate;
};

inline constexpr std::size_t ResourceGeneratorCount = 15;

inline constexpr std::array<ResourceGeneratorEntry, ResourceGeneratorCount> ResourceGenerators{{
    {" Zero", "zero", &FillZero},
    {" Random", "random", &FillRandom},
    {" Uniform", "uniform", &FillUniform},
    {" Incline", "incline", &FillIncline},
    {" Sine", "sine", &FillSine},
    {" Noisy Sine", "noisy-sine", &FillNoisySine},
    {" Inverted Sine", "inverted-sine", &FillInvertedSine},
    {" Cone", "cone", &FillCone},
    {" Funnel", "funnel", &FillFunnel},
    {" Patches", "patches", &FillPatches},
    {"Uniformly One", "uniformly-one", &FillUniformlyOne},
    {"Fall", "fall", &FillFall},
    {"Winter", "winter", &FillWinter},
    {"Spring", "spring", &FillSpring},
    {"Summer", "summer", &FillSummer},
}};

} // namespace morvale
