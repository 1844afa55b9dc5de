/*
 * Saves what the window gave its world, renews the world, and then writes the saved values over
 * the renewed ones.
 */
#include "runs/WindowWorld.hpp"

#include "runs/FreshRun.hpp"

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace morvale {

namespace {

// What a window's controls and hooks put into its world, which no run of its own resets.
struct WindowSettings {
    std::int32_t population;
    std::int32_t ration;
    std::int32_t centreX;
    std::int32_t centreY;
    std::int32_t resourceChoice;
    std::int32_t moveChoice;
    std::uint8_t displayOn;
    std::uint8_t findAgentsOn;
    SearchPolicy policy;
    // Only the pointers to the clocks and the recorder are kept; the objects stay with their
    // owners.
    const Clock* seedClock;
    const Clock* wallClock;
    std::optional<std::int64_t> seedSecondOverride;
    SeriesRecorder* recorder;
};

// The values are matched to the fields by position, so their order must follow WindowSettings.
// Swapping two neighbours of one type would still compile.
WindowSettings SettingsOf(const World& world)
{
    return {world.Population,     world.Ration,     world.CentreX,   world.CentreY,
            world.ResourceChoice, world.MoveChoice, world.DisplayOn, world.FindAgentsOn,
            world.Policy,         world.SeedClock,  world.WallClock, world.SeedSecondOverride,
            world.Recorder};
}

// A field added to WindowSettings must be added here as well, or its renewed value stays in the
// world.
void PutBack(World& world, const WindowSettings& kept)
{
    world.Population = kept.population;
    world.Ration = kept.ration;
    world.CentreX = kept.centreX;
    world.CentreY = kept.centreY;
    world.ResourceChoice = kept.resourceChoice;
    world.MoveChoice = kept.moveChoice;
    world.DisplayOn = kept.displayOn;
    world.FindAgentsOn = kept.findAgentsOn;
    world.Policy = kept.policy;
    world.SeedClock = kept.seedClock;
    world.WallClock = kept.wallClock;
    world.SeedSecondOverride = kept.seedSecondOverride;
    world.Recorder = kept.recorder;
}

} // namespace

void RenewWindowWorld(World& world)
{
    const WindowSettings kept = SettingsOf(world);
    // What "BMP to Array" made of the loaded pictures; a renewed world keeps both.
    const auto seasons = std::make_unique<std::array<Grid, SeasonCount>>(world.SeasonGrids);
    // Moved rather than copied, so the world's pictures are unspecified until they are moved back
    // below.
    std::array<Picture, SeasonCount> bitmaps = std::move(world.SeasonBitmaps);
    // Everything to be kept must be saved by now, and the writes back must follow, or the renewal
    // would overwrite them.
    RenewWorld(world, SeasonsGiven{});
    world.SeasonGrids = *seasons;
    world.SeasonBitmaps = std::move(bitmaps);
    PutBack(world, kept);
}

} // namespace morvale
