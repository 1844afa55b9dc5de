// A user's event during the window's sweep acts at the run and iteration it came at, whether
// the sweep makes its runs one after another or takes them from workers that computed them
// ahead: each row scripts events through the form's input methods, as the window delivers a
// user's clicks, and the sweep must give the same rows, histogram, canvas, controls, pumps and
// world with 1 and 2 workers. Each row also says whether its events change the sweep at all,
// so an event that was lost (or that should have been ignored and was not) fails it. Runs
// under ThreadSanitizer in CI.
#include "drive/Session.hpp"
#include "engine/StateHash.hpp"
#include "form/Form.hpp"
#include "form/HeadlessHost.hpp"
#include "support/NamedRows.hpp"
#include "world/StrToInt.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

using Act = std::function<void(TForm1& form)>;

struct ScriptedEvent {
    std::int32_t run;       // the sweep's run number, from 1
    std::int32_t iteration; // iterations the run has begun, 0 before its first
    Act act;
    int pumpOfIteration = 1; // which of the pumps made at that iteration, from 1
};

struct EventsCase {
    std::string name;
    std::vector<ScriptedEvent> events;
    bool changesSweep; // against the same sweep without these events
};

std::int32_t LandscapeIndex(const std::string& name)
{
    return drive::Session(drive::CommonOptions{name, "0", 1, {}, {}, {}}, {}).Landscape();
}

std::int32_t MoveIndex(const std::string& name)
{
    return drive::Session(drive::CommonOptions{"0", name, 1, {}, {}, {}}, {}).Move();
}

Act ClickOn(ButtonId button)
{
    return [button](TForm1& form) { form.Click(button); };
}

Act Drag(TrackBarId bar, std::int32_t position)
{
    return [bar, position](TForm1& form) { form.DragTrackBar(bar, position); };
}

Act Type(EditId edit, std::string text)
{
    return [edit, text](TForm1& form) { form.TypeText(edit, text); };
}

Act SelectLandscape(const std::string& name)
{
    return [name](TForm1& form) { form.SelectItem(ComboBoxId::Resource, LandscapeIndex(name)); };
}

Act SelectMove(const std::string& name)
{
    return [name](TForm1& form) { form.SelectItem(ComboBoxId::Move, MoveIndex(name)); };
}

struct SweepSeen {
    std::vector<std::tuple<std::int64_t, std::int32_t, std::int64_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, std::int32_t>>
        rows;
    StatsTable histogram{};
    std::int32_t runs = 0;
    std::string stateHash;
    std::vector<std::uint32_t> canvas;
    std::vector<std::string> fields;
    int pumps = 0;
    std::vector<int> fired; // each event's count of acts
    bool operator==(const SweepSeen&) const = default;
};

// Every sweep is ended by its Stop button at this run, to keep the rows short.
constexpr std::int32_t LastRun = 24;

// The sweep every case makes: Cone, Maximum Food, population 10, increment 2, a fixed seed.
struct ConeSweep {
    explicit ConeSweep(int workers)
    {
        world->SeedClock = &session.SeedClock();
        host.Attach(form);
        form.SelectItem(ComboBoxId::Resource, session.Landscape());
        form.SelectItem(ComboBoxId::Move, session.Move());
        form.SetTrackBarPosition(TrackBarId::InitialPopulation, 10);
        form.SetEditText(EditId::Increment, "2");
        form.SetSweepWorkers(workers);
    }
    const drive::Session session{drive::CommonOptions{"cone", "maximum-food", 4242, {}, {}, {}},
                                 {}};
    const std::unique_ptr<World> world = MakeWorld();
    HeadlessHost host;
    TForm1 form{*world, host};
};

SweepSeen SweepWithEvents(const std::vector<ScriptedEvent>& scripted, int workers)
{
    std::vector<ScriptedEvent> events = scripted;
    events.push_back({LastRun, 0, ClickOn(ButtonId::MultipleRunsStop)});
    ConeSweep sweep(workers);
    World& world = *sweep.world;
    HeadlessHost& host = sweep.host;
    TForm1& form = sweep.form;

    SweepSeen seen;
    seen.fired.assign(events.size(), 0);
    form.SetSweepRunObserver([&seen](const RunRecord& record) {
        const RunFigures& figures = record.outcome;
        seen.rows.emplace_back(record.point, record.replicate, figures.seed,
                               record.values.population,
                               record.values.landscape * 100 + record.values.move,
                               figures.iterations, figures.presentFood, figures.efficiency);
    });
    std::int32_t runSeen = 0;
    std::int32_t runStart = 0;
    std::int32_t iterationSeen = -1;
    int pumpsOfIteration = 0;
    host.EveryPump([&](TForm1& pumped, int) {
        if (!pumped.SweepRunning()) {
            return;
        }
        if (world.Runs != runSeen) {
            runSeen = world.Runs;
            runStart = world.Iterations;
            iterationSeen = -1;
        }
        const std::int32_t iteration = world.Iterations - runStart;
        pumpsOfIteration = iteration == iterationSeen ? pumpsOfIteration + 1 : 1;
        iterationSeen = iteration;
        // An event's handler may pump again before the next event of this pump is looked at.
        const int pump = pumpsOfIteration;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const ScriptedEvent& event = events[i];
            if (seen.fired[i] == 0 && event.run == world.Runs && event.iteration == iteration &&
                event.pumpOfIteration == pump) {
                ++seen.fired[i];
                event.act(pumped);
            }
        }
    });
    form.Click(ButtonId::MultipleRunsStart);

    seen.histogram = world.StatsGrid;
    seen.runs = world.Runs;
    seen.stateHash = StateHashText(world);
    const Canvas& canvas = form.ClientCanvas();
    seen.canvas.assign(canvas.Data(), canvas.Data() + canvas.Width() * canvas.Height());
    for (const EditId edit : {EditId::Runs, EditId::Ration, EditId::InitialPopulation}) {
        seen.fields.push_back(form.EditControl(edit).Text());
    }
    seen.pumps = host.Pumps();
    EXPECT_TRUE(host.Errors().empty());
    return seen;
}

class SweepEventsTest : public ::testing::TestWithParam<EventsCase> {};

TEST_P(SweepEventsTest, ActWhereTheyCameWithAndWithoutWorkers)
{
    const EventsCase& row = GetParam();
    const SweepSeen undisturbed = SweepWithEvents({}, 1);
    const SweepSeen alone = SweepWithEvents(row.events, 1);
    for (std::size_t i = 0; i < row.events.size(); ++i) {
        EXPECT_EQ(alone.fired[i], 1) << "event " << i << ": its run and iteration never came";
    }
    EXPECT_EQ(alone.rows != undisturbed.rows || alone.stateHash != undisturbed.stateHash ||
                  alone.canvas != undisturbed.canvas,
              row.changesSweep);
    const SweepSeen ahead = SweepWithEvents(row.events, 2);
    EXPECT_EQ(ahead.rows, alone.rows);
    EXPECT_EQ(ahead.histogram, alone.histogram);
    EXPECT_EQ(ahead.runs, alone.runs);
    EXPECT_EQ(ahead.stateHash, alone.stateHash);
    EXPECT_EQ(ahead.canvas, alone.canvas);
    EXPECT_EQ(ahead.fields, alone.fields);
    EXPECT_EQ(ahead.pumps, alone.pumps);
    EXPECT_EQ(ahead.fired, alone.fired);
}

INSTANTIATE_TEST_SUITE_P(
    Events, SweepEventsTest,
    ::testing::Values(
        EventsCase{"StopInARun", {{7, 40, ClickOn(ButtonId::MultipleRunsStop)}}, true},
        EventsCase{"StopBeforeARunsFirstIteration", {{5, 0, ClickOn(ButtonId::Stop)}}, true},
        // The second run's last iteration, as the sweep without events makes it.
        EventsCase{"StopAtARunsLastIteration", {{2, 178251, ClickOn(ButtonId::Stop)}}, true},
        EventsCase{"RationDraggedInARun", {{5, 30, Drag(TrackBarId::Ration, 20)}}, true},
        EventsCase{"RationTypedBeyondTheBar", {{4, 10, Type(EditId::Ration, "45")}}, true},
        EventsCase{"PopulationInARun", {{6, 25, Drag(TrackBarId::InitialPopulation, 16)}}, true},
        EventsCase{"LandscapeThatGoesAhead", {{5, 15, SelectLandscape("funnel")}}, true},
        EventsCase{"LandscapeThatCarriesOver", {{5, 15, SelectLandscape("noisy-sine")}}, true},
        EventsCase{"RuleThatGoesAhead", {{4, 20, SelectMove("random")}}, true},
        EventsCase{"RuleThatTurns", {{4, 20, SelectMove("in-and-maximum")}}, true},
        // As the command line's watcher asks for a stop: written straight into the world.
        EventsCase{"StopWrittenInAPump",
                   {{6, 77, [](TForm1& form) { form.GetWorld().StopRequested = 1; }}},
                   true},
        // The run that starts ration 2 writes it into the bar, whose handler pumps: the second
        // pump of its iteration 0, after the run has placed its agents.
        EventsCase{"PlotInTheRationBarsPump", {{4, 0, ClickOn(ButtonId::PlotAgents), 2}}, true},
        // They draw the food and the agents of the iteration in progress.
        EventsCase{
            "PlotsInARun",
            {{5, 40, ClickOn(ButtonId::PlotResource)}, {5, 40, ClickOn(ButtonId::PlotAgents)}},
            true},
        EventsCase{
            "NestedStarts",
            {{3, 12, ClickOn(ButtonId::Start)}, {8, 5, ClickOn(ButtonId::MultipleRunsStart)}},
            false},
        EventsCase{"SeveralInOneRun",
                   {{9, 3, Drag(TrackBarId::Ration, 12)},
                    {9, 9, Drag(TrackBarId::InitialPopulation, 13)},
                    {9, 9, Type(EditId::Ration, "9")},
                    {11, 50, ClickOn(ButtonId::MultipleRunsStop)}},
                   true}),
    test::RowName());

// The command line's watcher looks only every few hundred pumps, and the pumps between, of a
// run taken from a worker, are counted at once: it must still look at the same pumps, see the
// same run and iteration there, and stop the sweep at the same iteration with 1 and 2 workers.
struct WatchedSweep {
    std::vector<std::tuple<int, std::int32_t, std::int32_t>> looks; // pump, run, iteration
    std::vector<std::tuple<std::int64_t, std::int32_t, std::int32_t, std::int32_t>> rows;
    int pumps = 0;
    std::string stateHash;
};

WatchedSweep SweepWatchedEvery(int period, std::size_t stopAtLook, int workers)
{
    ConeSweep sweep(workers);
    World& world = *sweep.world;
    HeadlessHost& host = sweep.host;
    TForm1& form = sweep.form;
    WatchedSweep seen;
    form.SetSweepRunObserver([&seen](const RunRecord& record) {
        seen.rows.emplace_back(record.point, record.replicate, record.outcome.iterations,
                               record.outcome.presentFood);
    });
    host.EveryPump(
        [&](TForm1&, int pump) {
            seen.looks.emplace_back(pump, world.Runs, world.Iterations);
            if (seen.looks.size() == stopAtLook) {
                world.StopRequested = 1;
            }
        },
        period);
    form.Click(ButtonId::MultipleRunsStart);
    seen.pumps = host.Pumps();
    seen.stateHash = StateHashText(world);
    return seen;
}

TEST(SweepWatched, EveryFewHundredPumpsSeesAndStopsAsWithoutWorkers)
{
    for (const std::size_t stopAtLook : {std::size_t{0}, std::size_t{2000}}) {
        SCOPED_TRACE(stopAtLook);
        const WatchedSweep alone = SweepWatchedEvery(256, stopAtLook, 1);
        ASSERT_FALSE(alone.looks.empty());
        const WatchedSweep ahead = SweepWatchedEvery(256, stopAtLook, 2);
        EXPECT_EQ(ahead.looks, alone.looks);
        EXPECT_EQ(ahead.rows, alone.rows);
        EXPECT_EQ(ahead.pumps, alone.pumps);
        EXPECT_EQ(ahead.stateHash, alone.stateHash);
    }
    // Look 2,000 (pump 512,000) comes in a run of the sweep's first ration and ends it there.
    const WatchedSweep whole = SweepWatchedEvery(256, 0, 1);
    const WatchedSweep stopped = SweepWatchedEvery(256, 2000, 1);
    EXPECT_EQ(stopped.looks.size(), 2000U);
    EXPECT_GT(whole.looks.size(), 2000U);
    EXPECT_LT(stopped.rows.size(), whole.rows.size());
    ASSERT_FALSE(stopped.rows.empty());
    EXPECT_EQ(std::get<0>(stopped.rows.back()), 0) << "stopped at the first ration";
}

} // namespace
} // namespace morvale
