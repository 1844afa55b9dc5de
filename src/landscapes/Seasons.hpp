// Season landscapes: pictures converted into season grids (red component / 20 per pixel),
// which the four season generators copy into the resource grid when a run starts.
// Used by whichever thread owns the world.
#pragma once

#include "world/Picture.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <optional>

namespace morvale {

// Converts the picture's top-left 400 x 400 pixels at most; cells outside keep their values.
void LoadSeasonGrid(const Picture& bitmap, Grid& seasonGrid);

// "BMP to Array": converts all four bitmaps, Fall, Winter, Spring, Summer.
void ConvertSeasonBitmaps(World& world);

// The season (0 Fall .. 3 Summer) whose grid the landscape copies, if it is a picture landscape.
std::optional<std::size_t> SeasonOfLandscape(std::int32_t landscape);

} // namespace morvale
