// The ration sweep, started and stopped through the form's Multiple Runs buttons on the headless
// host: how many runs each ration takes, where a run is counted and plotted, how each run is
// seeded, and what the window shows while the sweep runs and after it.
#include "support/Cell.hpp"
#include "support/HeadlessForm.hpp"
#include "support/NamedRows.hpp"

#include "display/GridDisplay.hpp"
#include "runs/MultipleRuns.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

namespace c = colours;
using ::testing::IsEmpty;

using test::PrintTo;
using test::RowName;

// A wall clock that a test moves by hand, in days as the sweep reads it.
class ManualClock final : public Clock {
public:
    // Both readings come from the one days_ value, so moving the clock shifts them together. The
    // cast drops the fraction of a second: 45000.25 days times 86400 gives 3888021600.
    std::int64_t UnixSeconds() const override { return static_cast<std::int64_t>(days_ * 86400.0); }
    double NowDays() const override { return days_; }
    void SetDays(double days) { days_ = days; }

private:
    double days_ = 45000.25;
};

// Where PlaceAgents puts `count` agents after seeding from `second`.
std::vector<Cell> Placement(std::int64_t second, std::int32_t count)
{
    // A fresh generator is built and seeded for each call, so the same second gives the same cells
    // whatever ran before. The draws form one stream, x before y for each agent, and a different
    // order or an extra draw would move the cells that follow.
    IntegerGenerator generator;
    generator.Seed(static_cast<std::uint32_t>(second));
    std::vector<Cell> cells;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t x = RandomBelow(generator, GridSize);
        const std::int32_t y = RandomBelow(generator, GridSize);
        cells.push_back(Cell{x, y});
    }
    return cells;
}

// Shared fixture. HeadlessForm supplies the form, the world, the host and the When and Watch
// scripting, and this class adds a manual wall clock and readers for the histogram and the agents.
class MultipleRunsTest : public ::testing::Test, public HeadlessForm {
protected:
    // Bases and members are built before this body runs, so both the world and wallClock exist
    // when the pointer is set. The clock object belongs to the fixture and the world merely points
    // at it.
    MultipleRunsTest() { world->WallClock = &wallClock; }

    // The click returns once the sweep is over, so the tests check results on the next line.
    // Anything that must happen during a sweep has to be registered with When or Watch before this
    // call.
    void Sweep() { form.Click(ButtonId::MultipleRunsStart); }

    // Sums the whole table in 64 bits. Tests pair it with a check of a single cell, which shows
    // that no run was counted anywhere else.
    std::int64_t HistogramTotal() const
    {
        std::int64_t total = 0;
        for (const auto& row : world->StatsGrid) {
            for (const std::int32_t count : row) {
                total += count;
            }
        }
        return total;
    }

    // The rations whose histogram row does not hold exactly `runs` runs, all at efficiency 0.
    std::vector<std::int32_t> RationsNotAllAtZero(std::int32_t runs) const
    {
        // Gathers the failing rations instead of stopping at the first, so that a failure message
        // lists them together.
        std::vector<std::int32_t> wrong;
        for (std::int32_t ration = 1; ration <= 100; ++ration) {
            const auto& row = world->StatsGrid[static_cast<std::size_t>(ration - 1)];
            std::int64_t total = 0;
            for (const std::int32_t count : row) {
                total += count;
            }
            // Both conditions are needed. With runs at 9, a row holding 9 in column 0 and 1 in
            // column 5 passes the first test but has a total of 10, so its ration is reported.
            if (row[0] != runs || total != runs) {
                wrong.push_back(ration);
            }
        }
        return wrong;
    }

    // Reads the agents from index 0 up, in the order Placement draws them, so the two vectors can
    // be compared directly. The count must not exceed the size of world->Agents.
    std::vector<Cell> AgentCells(std::int32_t count) const
    {
        std::vector<Cell> cells;
        for (std::int32_t i = 0; i < count; ++i) {
            const Agent& agent = world->Agents[static_cast<std::size_t>(i)];
            cells.push_back(Cell{agent.x, agent.y});
        }
        return cells;
    }

    ManualClock wallClock;
};

// ---- Counting runs ----

struct CountCase {
    const char* name;
    const char* increment;
    // Total over the 100 rations, so it has to equal 100 times runsPerRation, as 900 does for 9.
    std::int32_t runs;
    std::int32_t runsPerRation;
};

class RunCountTest : public MultipleRunsTest, public ::testing::WithParamInterface<CountCase> {};

// Right after start-up: the zero landscape, efficiency 0 for every run, the population bar at 0.
TEST_P(RunCountTest, EveryRationOfTheZeroLandscapeTakesTheSameNumberOfRuns)
{
    const CountCase& row = GetParam();
    form.TypeText(EditId::Increment, row.increment);
    // Stays empty if the scripted action does not fire. The later comparison with false then
    // fails, so a missed action cannot pass for a run without agents.
    std::optional<bool> firstRunPlacedAnAgent;
    // The action fires as the run number turns to 2, while the agent array is still as run 1 left
    // it.
    When([&] { return world->Runs == 2; },
         [&] {
             bool placed = false;
             for (const Agent& agent : world->Agents) {
                 // An agent that has died may still hold the cell it was placed on, so the
                 // coordinates are tested as well as the alive flag.
                 placed = placed || agent.alive != 0 || agent.x != 0 || agent.y != 0;
             }
             firstRunPlacedAnAgent = placed;
         });
    // The runs field names the run in progress: it is written before the run begins.
    int runsFieldBehind = 0;
    Watch([&](int) {
        // Pumps made before the first run are skipped, since Runs is still 0 then and the field
        // has no run to name.
        if (world->Runs > 0 && form.EditText(EditId::Runs) != std::to_string(world->Runs)) {
            ++runsFieldBehind;
        }
    });

    Sweep();

    EXPECT_EQ(world->Runs, row.runs);
    EXPECT_EQ(form.EditText(EditId::Runs), std::to_string(row.runs));
    EXPECT_THAT(RationsNotAllAtZero(row.runsPerRation), IsEmpty());
    // The ration is stepped past its last value to end the sweep, so it finishes one beyond 100.
    EXPECT_EQ(world->Ration, 101);
    EXPECT_EQ(firstRunPlacedAnAgent, false);
    // The first run's writes into the population controls left the bar at 1.
    EXPECT_EQ(form.TrackBarPosition(TrackBarId::InitialPopulation), 1);
    EXPECT_EQ(runsFieldBehind, 0);
    EXPECT_THAT(host.Errors(), IsEmpty());
    EXPECT_THAT(host.Sounds(), IsEmpty());
}

// A ration takes at least one run, so increments of 0 and -4 expect the same 100 runs as an
// increment of 1.
INSTANTIATE_TEST_SUITE_P(MultipleRuns, RunCountTest,
                         ::testing::Values(CountCase{"IncrementZero", "0", 100, 1},
                                           CountCase{"IncrementOne", "1", 100, 1},
                                           CountCase{"IncrementNegative", "-4", 100, 1},
                                           CountCase{"IncrementNine", "9", 900, 9}),
                         RowName());

// ---- Stopping ----

struct StopCase {
    const char* name;
    void (*stop)(TForm1& form);
};

class SweepStopTest : public MultipleRunsTest, public ::testing::WithParamInterface<StopCase> {};

// The stop arrives while run 5 is in progress. That run still reaches the histogram, so cell
// [0][0] holds 5 rather than 4, and no sixth run begins.
TEST_P(SweepStopTest, RunInProgressIsStillCountedAndTheSweepEnds)
{
    When([&] { return world->Runs == 5; }, [&] { GetParam().stop(form); });

    Sweep();

    // Confirms that the stop was really issued; otherwise the checks below could describe a sweep
    // that ended for another reason.
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(world->Runs, 5);
    EXPECT_EQ(form.EditText(EditId::Runs), "5");
    EXPECT_EQ(world->StatsGrid[0][0], 5);
    EXPECT_EQ(HistogramTotal(), 5);
    EXPECT_EQ(world->Ration, 1);
    EXPECT_EQ(form.PanelControl(PanelId::MultipleRunsStart).Colour(), c::DarkGreen);
    EXPECT_EQ(form.PanelControl(PanelId::MultipleRunsStop).Colour(), c::Red);
    EXPECT_EQ(form.CurrentCursor(), Cursor::Cross);
    // The manual clock is not moved in this test, so start and end read the same time.
    EXPECT_EQ(form.EditText(EditId::SecondsElapsed), "0");
}

INSTANTIATE_TEST_SUITE_P(
    MultipleRuns, SweepStopTest,
    ::testing::Values(
        StopCase{"SweepStopButton", [](TForm1& form) { form.Click(ButtonId::MultipleRunsStop); }},
        StopCase{"SingleRunStopButton", [](TForm1& form) { form.Click(ButtonId::Stop); }},
        StopCase{"ClosingTheWindow", [](TForm1& form) { form.Close(); }}),
    RowName());

// ---- Where a run is counted and plotted ----

struct BlockCase {
    const char* name;
    std::int32_t ration;
    std::int32_t efficiency;
    // The ration sets the horizontal place and the efficiency the vertical one, growing upwards:
    // left is 20 + 4 * row and top is 416 - 4 * column. Ration 12 at efficiency 37 is row 11,
    // column 37, giving 64 and 268.
    int left;
    int top;
};

class PlotBlockTest : public MultipleRunsTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(PlotBlockTest, CountedRunFillsItsFourByFourBlockAndNothingAround)
{
    const BlockCase& row = GetParam();
    const std::int32_t statsRow = StatsRow(row.ration);
    const std::int32_t statsColumn = StatsColumn(row.efficiency);
    // These must be ASSERTs, which leave the test at once, because the two values index StatsGrid
    // right below.
    ASSERT_GE(statsRow, 0);
    ASSERT_LT(statsRow, StatsSize);
    ASSERT_GE(statsColumn, 0);
    ASSERT_LT(statsColumn, StatsSize);
    world->StatsGrid[static_cast<std::size_t>(statsRow)][static_cast<std::size_t>(statsColumn)] = 1;

    PlotStatsBlock(*world, form, statsRow, statsColumn);

    const Canvas& canvas = form.ClientCanvas();
    // Walks 6 by 6 pixels, the block and a ring one pixel wide around it. The frame is not drawn
    // in this test; its dot at (20, 420) would otherwise fall into the ring of the block at left
    // 20, top 416.
    for (int y = row.top - 1; y <= row.top + 4; ++y) {
        for (int x = row.left - 1; x <= row.left + 4; ++x) {
            const bool inside =
                x >= row.left && x < row.left + 4 && y >= row.top && y < row.top + 4;
            EXPECT_EQ(canvas.Pixel(x, y), inside ? c::Gray : c::FormBackground) << x << ", " << y;
        }
    }
}

// The last four rows go past the table's edges. Efficiency 100 is held to column 99, so its top is
// 416 - 396 = 20, and ration 101 is held to row 99, so its left is 20 + 396 = 416.
INSTANTIATE_TEST_SUITE_P(
    MultipleRuns, PlotBlockTest,
    ::testing::Values(BlockCase{"Ration12Efficiency37", 12, 37, 64, 268},
                      BlockCase{"FirstRationEfficiency0", 1, 0, 20, 416},
                      BlockCase{"LastRationEfficiency99", 100, 99, 416, 20},
                      BlockCase{"Efficiency100GoesToColumn99", 12, 100, 64, 20},
                      BlockCase{"NegativeEfficiencyGoesToColumn0", 12, -5, 64, 416},
                      BlockCase{"RationBeyond100GoesToTheLastRow", 101, 37, 416, 268},
                      BlockCase{"Ration0GoesToTheFirstRow", 0, 37, 20, 268}),
    RowName());

TEST_F(MultipleRunsTest, BlockColourIsTheRampColourOfTheCount)
{
    // Counts 1 and 11 share a colour while 10 differs from both, so the cases cover the point
    // where the ramp starts over.
    const struct {
        std::int32_t count;
        Rgb colour;
    } counts[] = {{1, c::Gray}, {9, c::White}, {10, c::Black}, {11, c::Gray}, {15, c::Lime}};
    for (const auto& row : counts) {
        world->StatsGrid[11][37] = row.count;
        PlotStatsBlock(*world, form, 11, 37);
        // The two pixels are opposite corners of the block for row 11, column 37. It is painted
        // again over the previous colour on each pass, so a plot that left old pixels would show
        // here.
        EXPECT_EQ(form.ClientCanvas().Pixel(64, 268), row.colour) << "count " << row.count;
        EXPECT_EQ(form.ClientCanvas().Pixel(67, 271), row.colour) << "count " << row.count;
    }
}

// The zero landscape has no food to work an efficiency from, so the value in the world stays at 37
// and picks the column. The run being stopped is counted too, which makes 4.
TEST_F(MultipleRunsTest, RunWithoutFoodIsCountedAtTheEfficiencyLeftFromBefore)
{
    world->Efficiency = 37; // as a previous run left it
    When([&] { return world->Runs == 4; }, [&] { form.Click(ButtonId::MultipleRunsStop); });

    Sweep();

    EXPECT_EQ(world->StatsGrid[0][37], 4);
    EXPECT_EQ(HistogramTotal(), 4);
}

// A hand-made Fall landscape puts food exactly under the first run's only agent.
struct OutsideCase {
    const char* name;
    // In the first case the food falls from 1 to 0, so 100 percent is gone. In the second, taking
    // -5 from under the agent raises the total from 95 to 100, which is -5.26 percent and is
    // expected as -5.
    std::int32_t foodUnderAgent;
    std::int32_t foodElsewhere;
    std::int32_t efficiency;
    std::int32_t column;
};

class OutsideRangeTest : public MultipleRunsTest,
                         public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideRangeTest, EfficiencyOutsideTheTableIsCountedInTheNearestColumn)
{
    const OutsideCase& row = GetParam();
    // Run 1 of a sweep is seeded from the start second itself, so this predicts where its one
    // agent will stand. The population must be 1, as set below, for no other agent to touch the
    // food.
    const Cell agent = Placement(TestSeedSecond, 1).front();
    Grid& fall = world->SeasonGrids[static_cast<std::size_t>(Season::Fall)];
    fall[agent.x][agent.y] = row.foodUnderAgent;
    // The remainder wraps the index back into the grid when the agent's y is within 200 of the
    // end.
    fall[agent.x][(agent.y + 200) % GridSize] = row.foodElsewhere;
    form.SelectItem(ComboBoxId::Resource, 11);
    form.DragTrackBar(TrackBarId::InitialPopulation, 1);
    std::int32_t efficiency = 0;
    std::int32_t count = 0;
    std::int64_t total = 0;
    Rgb block{};
    // Run 1 is counted and plotted by now and run 2 is not. The values are copied here because run
    // 2 is still counted after the stop and would spoil the total of 1.
    When([&] { return world->Runs == 2; },
         [&] {
             efficiency = world->Efficiency;
             count = world->StatsGrid[0][static_cast<std::size_t>(row.column)];
             total = HistogramTotal();
             // Ration 1 has its block at left 20, and the column gives the top: 20 for column 99
             // and 416 for column 0.
             block = form.ClientCanvas().Pixel(20, 416 - 4 * row.column);
             form.Click(ButtonId::MultipleRunsStop);
         });

    Sweep();

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(efficiency, row.efficiency);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(block, c::Gray);
}

INSTANTIATE_TEST_SUITE_P(MultipleRuns, OutsideRangeTest,
                         ::testing::Values(OutsideCase{"RunLeavesNoFood", 1, 0, 100, 99},
                                           OutsideCase{"RunEndsWithMoreFood", -5, 100, -5, 0}),
                         RowName());

// ---- Seeding ----

TEST_F(MultipleRunsTest, RunKIsSeededFromTheSweepsStartSecondPlusKMinusOne)
{
    constexpr std::int32_t agents = 3;
    form.DragTrackBar(TrackBarId::InitialPopulation, agents);
    form.TypeText(EditId::Increment, "1");
    // On zero food every agent dies where it was placed, so the cells a run leaves are its
    // placement. They are read as the next run begins.
    std::map<std::int32_t, std::vector<Cell>> placed;
    std::int32_t lastRun = 0;
    Watch([&](int) {
        if (world->Runs != lastRun) {
            // Run 0 does not exist, so the first change of the run number has no finished run to
            // store.
            if (lastRun > 0) {
                placed[lastRun] = AgentCells(agents);
            }
            lastRun = world->Runs;
        }
    });

    Sweep();
    // No later run begins after the last one, so the watcher cannot store its cells and they are
    // read here.
    placed[lastRun] = AgentCells(agents);

    ASSERT_EQ(placed.size(), 100U);
    std::vector<std::int32_t> wrong;
    for (const auto& [run, cells] : placed) {
        // Run 1 uses the start second unchanged and run 100 uses it plus 99.
        if (cells != Placement(TestSeedSecond + run - 1, agents)) {
            wrong.push_back(run);
        }
    }
    EXPECT_THAT(wrong, IsEmpty());
    // Shows that neighbouring seeds really give different cells. If they did not, the comparison
    // above could not tell a wrong seed from a right one.
    EXPECT_NE(placed[1], placed[2]);

    // A single run afterwards reads the plain clock again.
    form.Click(ButtonId::Start);
    EXPECT_EQ(AgentCells(agents), Placement(TestSeedSecond, agents));
}

// ---- Start during a sweep ----

struct NestedStartCase {
    const char* name;
    ButtonId button;
};

class StartDuringSweepTest : public MultipleRunsTest,
                             public ::testing::WithParamInterface<NestedStartCase> {};

// The click lands inside run 5 of a sweep of 100. An accepted start would disturb the run count,
// the one run per ration or the display state, and all three are checked.
TEST_P(StartDuringSweepTest, IsRefusedAndLeavesTheHistogramIntact)
{
    form.TypeText(EditId::Increment, "1");
    When([&] { return world->Runs == 5; }, [&] { form.Click(GetParam().button); });

    Sweep();

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(world->Runs, 100);
    EXPECT_THAT(RationsNotAllAtZero(1), IsEmpty());
    EXPECT_EQ(HistogramTotal(), 100);
    EXPECT_EQ(world->DisplayOn, 0);
    EXPECT_EQ(form.EditText(EditId::Iterations), "");
    EXPECT_THAT(host.Sounds(), IsEmpty());
    EXPECT_THAT(host.Errors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(MultipleRuns, StartDuringSweepTest,
                         ::testing::Values(NestedStartCase{"SingleRunStart", ButtonId::Start},
                                           NestedStartCase{"SweepStart",
                                                           ButtonId::MultipleRunsStart}),
                         RowName());

TEST_F(MultipleRunsTest, IncrementThatIsNotANumberEndsTheSweepBeforeItsFirstRun)
{
    world->StatsGrid[5][5] = 7; // left from an earlier sweep
    form.TypeText(EditId::Increment, "abc");

    Sweep();

    const std::string message = "'abc' is not a valid integer value";
    // Once from the field's own handler, once as the sweep reads the field.
    EXPECT_THAT(host.Errors(), ::testing::ElementsAre(message, message));
    EXPECT_EQ(world->Runs, 0);
    // The 7 is gone although no run was made, so the table is cleared before the increment is
    // read. The black frame dot checked next shows the frame is drawn before it too.
    EXPECT_EQ(HistogramTotal(), 0);
    EXPECT_EQ(form.ClientCanvas().Pixel(19, 19), c::Black);
    EXPECT_EQ(form.CurrentCursor(), Cursor::HourGlass);
    EXPECT_EQ(form.PanelControl(PanelId::MultipleRunsStart).Colour(), c::Lime);
    EXPECT_EQ(form.PanelControl(PanelId::MultipleRunsStop).Colour(), c::DarkRed);

    // The failed sweep does not keep the next one from starting.
    form.TypeText(EditId::Increment, "1");
    Sweep();
    EXPECT_EQ(world->Runs, 100);
}

TEST_F(MultipleRunsTest, RationTypedDuringTheSweepIsRecordedInsideTheHistogram)
{
    // Two runs at ration 1; the third runs at the typed ration, is counted in the last row, and
    // the sweep ends since the ration is past 100. A ration beyond the bar is taken as typed only
    // once the bar stands at its end.
    When([&] { return world->Runs == 3; },
         [&] {
             form.TypeText(EditId::Ration, "30");
             form.TypeText(EditId::Ration, "500");
         });

    Sweep();

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(world->StatsGrid[0][0], 2);
    // Ration 500 has no row of its own and is held to the last one, index 99, while world->Ration
    // keeps the typed 500.
    EXPECT_EQ(world->StatsGrid[99][0], 1);
    EXPECT_EQ(HistogramTotal(), 3);
    EXPECT_EQ(world->Runs, 3);
    EXPECT_EQ(world->Ration, 500);
}

// ---- What the window shows ----

TEST_F(MultipleRunsTest, StatsFrameIsTheLatticeOf121BlackDots)
{
    DrawStatsFrame(form);

    std::vector<std::pair<int, int>> misplaced;
    int dots = 0;
    const Canvas& canvas = form.ClientCanvas();
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            // Ten columns by ten rows, at 19, 59 and so on to 379, give 100 dots.
            const bool inner = x < 400 && y < 400 && x % 40 == 19 && y % 40 == 19;
            // Eleven dots, from y 20 to 420. The corner at (420, 420) belongs here, which is why
            // the bottom row stops at x 380 with ten dots; together that is 100 + 11 + 10 = 121.
            const bool rightColumn = x == 420 && y % 40 == 20 && y <= 420;
            const bool bottomRow = y == 420 && x % 40 == 20 && x <= 380;
            const bool dot = inner || rightColumn || bottomRow;
            dots += dot ? 1 : 0;
            // Compares in both directions, so a missing dot and a stray black pixel are both
            // recorded.
            if ((canvas.Pixel(x, y) == c::Black) != dot) {
                misplaced.emplace_back(x, y);
            }
        }
    }
    // This counts the dots the formula above expects, not those on the canvas; the empty misplaced
    // list then ties the canvas to the formula.
    EXPECT_EQ(dots, 121);
    EXPECT_THAT(misplaced, IsEmpty());
}

TEST_F(MultipleRunsTest, WindowShowsTheSweepWhileItRunsAndWhenItEnds)
{
    // A mark away from the frame and the blocks, which disappears only if the window is erased.
    form.ClientCanvas().SetPixel(500, 100, c::White);
    form.TypeText(EditId::Increment, "1");
    Rgb startPanel{};
    Rgb stopPanel{};
    Cursor cursor = Cursor::Default;
    When([&] { return world->Runs == 3; },
         [&] {
             startPanel = form.PanelControl(PanelId::MultipleRunsStart).Colour();
             stopPanel = form.PanelControl(PanelId::MultipleRunsStop).Colour();
             cursor = form.CurrentCursor();
         });

    Sweep();

    EXPECT_EQ(startPanel, c::Lime);
    EXPECT_EQ(stopPanel, c::DarkRed);
    EXPECT_EQ(cursor, Cursor::HourGlass);
    EXPECT_EQ(form.PanelControl(PanelId::MultipleRunsStart).Colour(), c::DarkGreen);
    EXPECT_EQ(form.PanelControl(PanelId::MultipleRunsStop).Colour(), c::Red);
    EXPECT_THAT(host.Cursors(), ::testing::ElementsAre(Cursor::HourGlass, Cursor::Cross));
    // The sweep erased the window, then drew its frame and one block per cell counted.
    const Canvas& canvas = form.ClientCanvas();
    EXPECT_EQ(canvas.Pixel(500, 100), c::FormBackground);
    EXPECT_EQ(canvas.Pixel(420, 420), c::Black);
    EXPECT_EQ(canvas.Pixel(20, 416), c::Gray);
    // Ration 100 at efficiency 0: 20 + 4 * 99 = 416 across, 416 down. The pixel checked next, at
    // height 412, lies in column 1, where no run was counted.
    EXPECT_EQ(canvas.Pixel(416, 416), c::Gray);
    EXPECT_EQ(canvas.Pixel(20, 412), c::FormBackground);
    EXPECT_THAT(host.Sounds(), IsEmpty());
}

struct ElapsedCase {
    const char* name;
    double seconds;
    const char* shown;
};

class ElapsedTest : public MultipleRunsTest, public ::testing::WithParamInterface<ElapsedCase> {};

TEST_P(ElapsedTest, SecondsFieldShowsTheWholeSecondsOfTheWallClock)
{
    const ElapsedCase& row = GetParam();
    const double start = wallClock.NowDays();
    When([&] { return world->Runs == 3; },
         [&] {
             // The clock jumps once, in run 3, and stays there, so the time at the sweep's end is
             // exactly this value. Dividing by 86400 turns the seconds into the clock's days.
             wallClock.SetDays(start + row.seconds / 86400.0);
             form.Click(ButtonId::MultipleRunsStop);
         });

    Sweep();

    EXPECT_EQ(form.EditText(EditId::SecondsElapsed), row.shown);
    // Near 45000 days a double steps by about 7e-12 days, some 6e-7 seconds, so the difference
    // cannot be exact and the tolerance of 1e-3 leaves ample room.
    EXPECT_NEAR(world->RunsElapsed * 86400.0, row.seconds, 1e-3);
}

// The seconds lie off whole numbers, because the same rounding could bring an exact 3600 back
// slightly low and show 3599. The field drops the fraction and does not round: 59.9 shows as 59.
INSTANTIATE_TEST_SUITE_P(MultipleRuns, ElapsedTest,
                         ::testing::Values(ElapsedCase{"UnderASecond", 0.4, "0"},
                                           ElapsedCase{"JustUnderAMinute", 59.9, "59"},
                                           ElapsedCase{"AnHourAndAHalfSecond", 3600.5, "3600"}),
                         RowName());

} // namespace
} // namespace morvale
