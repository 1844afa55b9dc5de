/*
 * Checks how season pictures become food: the red channel divided by 20 in whole numbers, stored
 * at column x and row y. Grids are filled beforehand with a value the conversion would not give
 * there, so an untouched cell can be told from one set to 0. The last test follows the whole path,
 * from bitmaps in the world through conversion to the landscape entries that copy a season over
 * the resource grid.
 */
#include "landscapes/Seasons.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "support/Cell.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace morvale {
namespace {

using test::PrintTo;

// Allocated on the heap because a grid of 160000 cells is large for a test's stack.
std::unique_ptr<Grid> GridFilledWith(std::int32_t value)
{
    auto grid = std::make_unique<Grid>();
    for (auto& column : *grid) {
        column.fill(value);
    }
    return grid;
}

struct RedCase {
    std::string name;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::int32_t food;
};

class RedComponent : public ::testing::TestWithParam<RedCase> {};

TEST_P(RedComponent, DividedBy20BecomesFood)
{
    const RedCase& c = GetParam();
    Picture picture(1, 1);
    picture.SetPixel(0, 0, c.red, c.green, c.blue);
    auto grid = GridFilledWith(-1);
    LoadSeasonGrid(picture, *grid);
    EXPECT_EQ((*grid)[0][0], c.food);
}

// The rows sit on both sides of a step: 239 / 20 is 11 and 240 / 20 is 12. The highest red, 255,
// still gives 12.
INSTANTIATE_TEST_SUITE_P(
    Pixels, RedComponent,
    ::testing::Values(RedCase{"Black", 0, 0, 0, 0}, RedCase{"Red19", 19, 0, 0, 0},
                      RedCase{"Red20", 20, 0, 0, 1}, RedCase{"Red39", 39, 0, 0, 1},
                      RedCase{"Red239", 239, 0, 0, 11}, RedCase{"Red240", 240, 0, 0, 12},
                      RedCase{"Red255", 255, 0, 0, 12}, RedCase{"PureGreen", 0, 255, 0, 0},
                      RedCase{"PureBlue", 0, 0, 255, 0}, RedCase{"White", 255, 255, 255, 12},
                      RedCase{"GreenAndBlueIgnored", 40, 255, 255, 2}),
    test::RowName());

TEST(LoadSeasonGrid, PixelInColumnXRowYBecomesCellXY)
{
    Picture picture(200, 100);
    picture.SetPixel(10, 3, 255, 0, 0);
    picture.SetPixel(199, 99, 60, 0, 0);
    auto grid = GridFilledWith(77);
    LoadSeasonGrid(picture, *grid);

    EXPECT_EQ((*grid)[10][3], 12);
    EXPECT_EQ((*grid)[3][10], 0);
    EXPECT_EQ((*grid)[199][99], 3);
    // Cells outside the picture must keep 77. ASSERT stops at the first wrong one, where EXPECT
    // could print up to 140000 failures.
    for (std::size_t x = 0; x < 400; ++x) {
        for (std::size_t y = 0; y < 400; ++y) {
            if (x >= 200 || y >= 100) {
                ASSERT_EQ((*grid)[x][y], 77) << Cell{static_cast<int>(x), static_cast<int>(y)};
            }
        }
    }
}

TEST(LoadSeasonGrid, LargerPictureIsClippedToTheGrid)
{
    Picture picture(450, 420);
    picture.SetPixel(399, 399, 100, 0, 0);
    // This pixel lies off the grid in both directions, so its food of 12 must not be stored
    // anywhere.
    picture.SetPixel(449, 419, 255, 0, 0);
    auto grid = GridFilledWith(77);
    LoadSeasonGrid(picture, *grid);
    EXPECT_EQ((*grid)[399][399], 5);
    EXPECT_EQ((*grid)[0][0], 0);
}

TEST(LoadSeasonGrid, EmptyPictureChangesNothing)
{
    auto grid = GridFilledWith(77);
    LoadSeasonGrid(Picture{}, *grid);
    EXPECT_EQ((*grid)[0][0], 77);
}

TEST(SeasonLandscapes, EachSeasonReachesItsOwnTableEntry)
{
    auto world = MakeWorld();
    FakeWindow window;
    // Fall, Winter, Spring, Summer: red 20, 40, 60, 80 give food 1 to 4.
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        Picture picture(2, 1);
        picture.SetPixel(1, 0, static_cast<std::uint8_t>(20 * (season + 1)), 0, 0);
        world->SeasonBitmaps[season] = picture;
    }
    // Has to run after the bitmaps are set and before an entry is generated, since the entries
    // copy the converted grids.
    ConvertSeasonBitmaps(*world);

    const std::size_t entries[] = {11, 12, 13, 14};
    for (std::size_t season = 0; season < SeasonCount; ++season) {
        SCOPED_TRACE(std::string(ResourceGenerators[entries[season]].itemText));
        for (auto& column : world->ResourceGrid) {
            column.fill(9); // a season copies every cell over what the grid held
        }
        ResourceGenerators[entries[season]].generate(*world, LandscapeSettings{});
        EXPECT_EQ(world->ResourceGrid[1][0], static_cast<std::int32_t>(season + 1));
        EXPECT_EQ(world->ResourceGrid[0][0], 0);
        // This cell lies outside the 2 x 1 picture, so the 0 shows that the copy covers the whole
        // grid and not just the picture's area.
        EXPECT_EQ(world->ResourceGrid[399][399], 0);
    }
}

} // namespace
} // namespace morvale
