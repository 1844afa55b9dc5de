/*
 * Turns the red component of four pictures into coarse resource levels and hands them to the
 * season generators. ConvertSeasonBitmaps has to run before a season landscape is drawn, because
 * CopySeason takes whatever SeasonGrids holds at that moment. The generators ignore their settings
 * and report nothing.
 */
#include "landscapes/Seasons.hpp"

#include "landscapes/ResourceGenerators.hpp"

#include <algorithm>
#include <array>

namespace morvale {

static_assert(GridSize <= PictureExtent, "a season grid would read beyond what a picture keeps");

void LoadSeasonGrid(const Picture& bitmap, Grid& seasonGrid)
{
    const int rows = std::min(bitmap.Height(), int{GridSize});
    const int columns = std::min(bitmap.Width(), int{GridSize});
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < columns; ++x) {
            // The grid is indexed column first, the picture row first. Red is the third byte of a
            // pixel: for x = 2 it is byte 8 of the row. The division drops the remainder, so 19
            // gives 0 and 255 gives 12.
            seasonGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                row[3 * static_cast<std::size_t>(x) + 2] / 20;
        }
    }
}

void ConvertSeasonBitmaps(World& world)
{
    for (int season = 0; season < SeasonCount; ++season) {
        LoadSeasonGrid(world.SeasonBitmaps[static_cast<std::size_t>(season)],
                       world.SeasonGrids[static_cast<std::size_t>(season)]);
    }
}

namespace {

LandscapeReport CopySeason(World& world, Season season)
{
    world.ResourceGrid = world.SeasonGrids[static_cast<std::size_t>(season)];
    return {};
}

} // namespace

LandscapeReport FillFall(World& world, const LandscapeSettings& /*settings*/)
{
    return CopySeason(world, Season::Fall);
}

LandscapeReport FillWinter(World& world, const LandscapeSettings& /*settings*/)
{
    return CopySeason(world, Season::Winter);
}

LandscapeReport FillSpring(World& world, const LandscapeSettings& /*settings*/)
{
    return CopySeason(world, Season::Spring);
}

LandscapeReport FillSummer(World& world, const LandscapeSettings& /*settings*/)
{
    return CopySeason(world, Season::Summer);
}

std::optional<std::size_t> SeasonOfLandscape(std::int32_t landscape)
{
    if (landscape < 0 || landscape >= static_cast<std::int32_t>(ResourceGeneratorCount)) {
        return std::nullopt;
    }
    // The generator's address is compared, not its position, so the table may be reordered freely.
    // As it stands, landscape 11 finds FillFall and gives 0, while landscape 0 matches none and
    // gives nullopt.
    const ResourceGenerator generate =
        ResourceGenerators[static_cast<std::size_t>(landscape)].generate;
    const std::array<ResourceGenerator, SeasonCount> seasons{&FillFall, &FillWinter, &FillSpring,
                                                             &FillSummer};
    for (std::size_t season = 0; season < seasons.size(); ++season) {
        if (seasons[season] == generate) {
            return season;
        }
    }
    return std::nullopt;
}

} // namespace morvale
