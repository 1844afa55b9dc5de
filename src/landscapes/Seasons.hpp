// Season landscapes: pictures converted into season grids (red component / 20 per pixel),
// which the four season generators copy into the resource grid when a run starts.
#pragma once

#include "world/Picture.hpp"
#include "world/World.hpp"

namespace morvale {

// Converts the picture's top-left 400 x 400 pixels at most; cells outside keep their values.
void LoadSeasonGrid(const Picture& bitmap, Grid& seasonGrid);

// "BMP to Array": converts all four bitmaps, Fall, Winter, Spring, Summer.
void ConvertSeasonBitmaps(World& world);

} // namespace morvale
