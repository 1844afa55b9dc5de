/*
 * Runs the generator that the world's ResourceChoice picks from the table, with the settings given
 * or, for the window, through the entry's own field reader if it has one.
 */
#include "landscapes/ResourceGenerators.hpp"
#include "world/StrToInt.hpp"

namespace morvale {

namespace {

const ResourceGeneratorEntry& EntryOf(const World& world)
{
    // ResourceChoice must already be a valid index here.
    return ResourceGenerators[static_cast<std::size_t>(world.ResourceChoice)];
}

} // namespace

LandscapeReport GenerateLandscape(World& world, const LandscapeSettings& settings)
{
    return EntryOf(world).generate(world, settings);
}

void GenerateLandscape(World& world, WindowOps& window)
{
    const ResourceGeneratorEntry& entry = EntryOf(world);
    if (entry.fromFields != nullptr) {
        entry.fromFields(world, window);
        return;
    }
    ShowLandscapeReport(entry.generate(world, LandscapeSettings{}), window);
}

void ShowLandscapeReport(const LandscapeReport& report, WindowOps& window)
{
    // Tests presence, not value: a count of 0 is shown, while no count leaves the field untouched.
    if (report.badIndices) {
        window.SetEditText(EditId::BadIndices, IntToStr(*report.badIndices));
    }
}

} // namespace morvale
