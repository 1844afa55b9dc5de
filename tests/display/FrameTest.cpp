/*
 * Checks that the frames FrameDrawer makes in memory show the grid and agents as the window does.
 * Each test draws the world from SmallScene and reads colours back with FramePixel: against a
 * FakeWindow filled by PlotResource and PlotAgents, against an earlier frame of the same drawer,
 * or against a frame without a caption. Frames that must outlast a later Draw are held as copies.
 */
#include "display/Frame.hpp"
#include "display/GridDisplay.hpp"
#include "engine/RunSetup.hpp"
#include "support/FakeWindow.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace morvale {
namespace {

// Pixels lie row by row from the top, three bytes each: (5, 6) in a frame 400 wide starts at byte
// 3 * (6 * 400 + 5) = 7215. Nothing checks the range, so x and y must lie inside the frame.
Rgb FramePixel(const Frame& frame, int x, int y)
{
    const std::uint8_t* pixel =
        frame.rgb.data() + 3 * (static_cast<std::size_t>(y) * frame.width + x);
    return {pixel[0], pixel[1], pixel[2]};
}

// A grid with every ramp colour, a negative patch where the lattice shows through, and agents.
std::unique_ptr<World> SmallScene()
{
    auto world = MakeWorld();
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            // Gives values from 0 to 22; cell (5, 6) holds 53 % 23 = 7.
            world->ResourceGrid[x][y] = (x * 7 + y * 3) % 23;
        }
    }
    // Written after the ramp, which would otherwise overwrite it.
    for (std::int32_t x = 10; x < 30; ++x) {
        for (std::int32_t y = 10; y < 30; ++y) {
            world->ResourceGrid[x][y] = -3;
        }
    }
    ClearAgents(*world);
    world->Population = 3;
    // Matches the agents below: two have 1 in their third field and the last has 0. The second
    // stands on the grid's right edge.
    world->Living = 2;
    world->Agents[0] = Agent{5, 6, 1, 0};
    world->Agents[1] = Agent{399, 0, 1, 0};
    world->Agents[2] = Agent{200, 300, 0, 0};
    return world;
}

TEST(FrameTest, EveryPixelIsTheWindowsOwnAtEveryScale)
{
    const auto world = SmallScene();
    FakeWindow window;
    PlotResource(*world, window);
    PlotAgents(*world, window);
    for (const int scale : {1, 3}) {
        FrameDrawer drawer({scale, false});
        const Frame& frame = drawer.Draw(*world, 0);
        ASSERT_EQ(frame.width, 400 * scale);
        ASSERT_EQ(frame.height, 400 * scale);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                // Integer division maps a block of pixels to one cell: at scale 3, x = 3, 4 and 5
                // all read cell 1.
                const Rgb expected =
                    window.canvas.Pixel(GridOrigin + x / scale, GridOrigin + y / scale);
                ASSERT_EQ(FramePixel(frame, x, y), expected)
                    << "scale " << scale << " at " << x << ", " << y;
            }
        }
    }
}

TEST(FrameTest, AFrameDrawnAgainForgetsTheStateBefore)
{
    auto world = SmallScene();
    FrameDrawer drawer({1, false});
    const Frame first = drawer.Draw(*world, 0);
    world->Agents[0].x = 100;
    world->ResourceGrid[12][12] = 7;
    const Frame second = drawer.Draw(*world, 1);
    // The agent has left this cell, so its food colour must be back.
    EXPECT_EQ(FramePixel(second, 5, 6), RampColour(world->ResourceGrid[5][6]).value());
    EXPECT_EQ(FramePixel(second, 100, 6), colours::White);
    EXPECT_EQ(FramePixel(second, 12, 12), colours::Red);
    EXPECT_EQ(FramePixel(first, 12, 12), FramePixel(second, 13, 13)); // the untouched patch
}

TEST(FrameTest, TheCaptionStripSitsBelowTheGridAndShowsTheFigures)
{
    const auto world = SmallScene();
    FrameDrawer plain({2, false});
    FrameDrawer captioned({2, true});
    const Frame grid = plain.Draw(*world, 1500);
    const Frame early = captioned.Draw(*world, 0);
    const Frame late = Frame(captioned.Draw(*world, 1500));
    ASSERT_EQ(late.width, 800);
    ASSERT_GT(late.height, 800);
    EXPECT_EQ(late.height % 2, 0); // the video encoders' 4:2:0 needs even sides
    // The grid part is the plain frame's.
    EXPECT_TRUE(std::equal(grid.rgb.begin(), grid.rgb.end(), late.rgb.begin()));
    // Gathers the distinct colours of the strip, so one blended pixel at a letter's edge would
    // fail the comparison below.
    std::set<std::uint32_t> strip;
    int lit = 0;
    for (int y = 800; y < late.height; ++y) {
        for (int x = 0; x < late.width; ++x) {
            const Rgb colour = FramePixel(late, x, y);
            strip.insert(Canvas::Pack(colour));
            lit += colour == colours::White ? 1 : 0;
        }
    }
    EXPECT_EQ(strip, (std::set<std::uint32_t>{Canvas::Pack(colours::Black),
                                              Canvas::Pack(colours::White)}));
    EXPECT_GT(lit, 100);
    EXPECT_NE(early.rgb, late.rgb); // the iteration and day are written out
}

} // namespace
} // namespace morvale
