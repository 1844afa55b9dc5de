/*
 * Checks the painting of the food landscape and the agents pixel by pixel, starting with the rule
 * that turns a cell's value into a colour. The fixture gives each test a new world and a fake
 * window; a test sets cells or agent records, calls a drawing function and reads the canvas back.
 * Cell (x, y) appears at pixel (x + 20, y + 20), so the 400 by 400 cells cover pixels 20 to 419.
 * The search for agents repeats until its flag is clear, so its test clears the flag from inside
 * the window's pump callback.
 */
#include "display/GridDisplay.hpp"
#include "engine/RunSetup.hpp"
#include "support/FakeWindow.hpp"
#include "support/NamedRows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

// ---- The colour ramp ----

struct RampCase {
    std::string name;
    std::int32_t value;
    // Empty when the value has no colour, in which case the cell's pixel is left as it was.
    std::optional<Rgb> colour;
};

class Ramp : public ::testing::TestWithParam<RampCase> {};

TEST_P(Ramp, LastDigitSelectsTheColour)
{
    EXPECT_EQ(RampColour(GetParam().value), GetParam().colour);
}

// The digit is the remainder of division by 10, which in C++ takes the sign of the value: -10
// leaves 0 and is black, while -3 leaves -3 and INT32_MIN, -2147483648, leaves -8, so neither has
// a colour.
INSTANTIATE_TEST_SUITE_P(
    Values, Ramp,
    ::testing::Values(RampCase{"Zero", 0, colours::Black}, RampCase{"Ten", 10, colours::Black},
                      RampCase{"TwoThousand", 2000, colours::Black},
                      RampCase{"One", 1, colours::Gray}, RampCase{"Two", 2, colours::Purple},
                      RampCase{"Three", 3, colours::Blue}, RampCase{"Four", 4, colours::Aqua},
                      RampCase{"Fifteen", 15, colours::Lime}, RampCase{"Six", 6, colours::Yellow},
                      RampCase{"Seven", 7, colours::Red}, RampCase{"Eight", 8, colours::Fuchsia},
                      RampCase{"Nine", 9, colours::White}, RampCase{"Nineteen", 19, colours::White},
                      RampCase{"MinusTen", -10, colours::Black},
                      RampCase{"MinusThree", -3, std::nullopt},
                      RampCase{"Smallest", INT32_MIN, std::nullopt}),
    test::RowName());

// ---- Drawing the landscape and the agents ----

class GridDisplayTest : public ::testing::Test {
protected:
    void FillFood(std::int32_t value)
    {
        for (auto& column : world->ResourceGrid) {
            column.fill(value);
        }
    }

    // Takes canvas coordinates, so a caller adds the origin of 20 to a cell's x and y.
    Rgb Pixel(int x, int y) const { return window.canvas.Pixel(x, y); }

    std::unique_ptr<World> world = MakeWorld();
    FakeWindow window;
};

TEST_F(GridDisplayTest, LatticeFrameStaysVisibleAroundTheLandscape)
{
    PlotResource(*world, window);
    // Row 19 and column 19 lie just before the first cell at 20, so no cell covers these dots,
    // which stand at 19, 39 and so on to 399.
    for (int k = 0; k < 20; ++k) {
        const int inner = 20 * k + 19;
        EXPECT_EQ(Pixel(inner, 19), colours::Lime) << inner;
        EXPECT_EQ(Pixel(19, inner), colours::Lime) << inner;
    }
    // On the far side the frame is at 420, one past the last cell at 419, and its dots fall on
    // multiples of 20, from 20 to 420.
    for (int k = 1; k <= 21; ++k) {
        const int outer = 20 * k;
        EXPECT_EQ(Pixel(outer, 420), colours::Lime) << outer;
        EXPECT_EQ(Pixel(420, outer), colours::Lime) << outer;
    }
    EXPECT_EQ(Pixel(18, 19), colours::FormBackground);
    EXPECT_EQ(Pixel(19, 420), colours::FormBackground);
    EXPECT_EQ(Pixel(421, 420), colours::FormBackground);
    EXPECT_EQ(Pixel(39, 39), colours::Black); // interior dots lie under the cells
}

TEST_F(GridDisplayTest, CellXYIsDrawnAtPixelOffsetByTheOrigin)
{
    world->ResourceGrid[5][9] = 7;
    world->ResourceGrid[0][0] = 3;
    world->ResourceGrid[399][399] = 1;
    PlotResource(*world, window);
    EXPECT_EQ(Pixel(25, 29), colours::Red);
    // The mirrored pixel belongs to cell [9][5], still 0, so swapped axes would fail here.
    EXPECT_EQ(Pixel(29, 25), colours::Black);
    EXPECT_EQ(Pixel(20, 20), colours::Blue);
    EXPECT_EQ(Pixel(419, 419), colours::Gray);
}

TEST_F(GridDisplayTest, EveryCellShowsItsRampColourOrKeepsWhatWasThere)
{
    const std::int32_t values[] = {0, 7, 19, -10, -3, INT32_MIN, INT32_MAX, 1234567};
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            // A step in y moves one place through the eight values and a step in x three places; 3
            // and 8 share no factor, so each row and each column meets all eight.
            world->ResourceGrid[x][y] = values[(x * 3 + y) % 8];
        }
    }
    // Teal is no ramp colour, so a cell that was wrongly left unpainted shows up.
    window.canvas.Fill(colours::Teal);
    PlotResource(*world, window);
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            const auto colour = RampColour(world->ResourceGrid[x][y]);
            if (colour) {
                ASSERT_EQ(Pixel(x + GridOrigin, y + GridOrigin), *colour) << x << ", " << y;
            } else {
                const Rgb kept = Pixel(x + GridOrigin, y + GridOrigin);
                // Lime is allowed too, because a lattice dot may lie under an unpainted cell.
                ASSERT_TRUE(kept == colours::Teal || kept == colours::Lime) << x << ", " << y;
            }
        }
    }
}

TEST_F(GridDisplayTest, NegativeRemainderKeepsThePreviousPixel)
{
    FillFood(-3);
    window.canvas.SetPixel(25, 29, colours::Aqua);
    PlotResource(*world, window);
    EXPECT_EQ(Pixel(25, 29), colours::Aqua);
    EXPECT_EQ(Pixel(39, 39), colours::Lime); // an interior lattice dot shows through
    EXPECT_EQ(Pixel(40, 40), colours::FormBackground);
}

TEST_F(GridDisplayTest, PlotAgentsDrawsEveryRecordBelowThePopulation)
{
    ClearAgents(*world);
    world->Population = 10;
    world->Agents[3] = Agent{100, 50, 0, 7}; // dead agents are drawn where they died
    // Index 10 is the first one past a population of 10, so this record must not appear.
    world->Agents[10] = Agent{200, 200, 1, 0};
    PlotAgents(*world, window);

    EXPECT_EQ(Pixel(20, 20), colours::White); // the cleared records all stand on (0, 0)
    EXPECT_EQ(Pixel(120, 70), colours::White);
    EXPECT_EQ(Pixel(220, 220), colours::FormBackground);
}

// ---- Find Agents ----

TEST_F(GridDisplayTest, FindAgentsFinishesItsPassWithAgentsWhiteAndPanelSilver)
{
    world->Population = 2;
    world->Agents[0] = Agent{1, 2, 1, 0};
    world->Agents[1] = Agent{30, 40, 0, 9};
    world->FindAgentsOn = 1;
    std::vector<Rgb> agentColourAtPump;
    // Runs inside FindAgents at each pump, with pumps counted from 1, and samples the agent at
    // (30, 40), which stands at pixel (50, 60).
    window.onPump = [&](int pump) {
        agentColourAtPump.push_back(Pixel(50, 60));
        if (pump == 5) { // the second click, during the second pass
            // Ends the loop after this pass; otherwise the flag would stay set and a third pass
            // would begin.
            world->FindAgentsOn = 0;
        }
    };
    FindAgents(*world, window);

    EXPECT_EQ(window.pumps, 6); // three per pass; the flag is tested only between passes
    EXPECT_EQ(Pixel(21, 22), colours::White);
    EXPECT_EQ(Pixel(50, 60), colours::White);
    EXPECT_EQ(window.panels[PanelId::FindAgents], colours::Silver);
    EXPECT_EQ(world->CurrentAgent, 2);
    // The third pump of a pass comes after the agents were drawn black.
    ASSERT_EQ(agentColourAtPump.size(), 6U);
    EXPECT_EQ(agentColourAtPump[2], colours::Black);
    EXPECT_EQ(agentColourAtPump[3], colours::White);
    const std::vector<std::pair<PanelId, Rgb>> onePass{{PanelId::FindAgents, colours::Yellow},
                                                       {PanelId::FindAgents, colours::Fuchsia},
                                                       {PanelId::FindAgents, colours::Silver}};
    EXPECT_EQ(std::vector(window.panelHistory.begin(), window.panelHistory.begin() + 3), onePass);
}

TEST_F(GridDisplayTest, FindAgentsWithTheFlagClearReturnsAtOnce)
{
    FindAgents(*world, window);
    EXPECT_EQ(window.pumps, 0);
    EXPECT_TRUE(window.panelHistory.empty());
}

} // namespace
} // namespace morvale
