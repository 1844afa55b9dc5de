// The main window's handlers driven as a user drives them: clicks, typed text and dragged bars,
// many of them inside the event pumps of a running loop. Every test runs on the headless host
// with seeds from a fixed clock.
#include "support/HeadlessForm.hpp"
#include "support/NamedRows.hpp"

#include "display/GridDisplay.hpp"
#include "world/Errors.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvale {
namespace {

namespace c = colours;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The host keeps its sounds as std::string, so the string_view constant is copied into one here
// before the two are compared.
std::string Sound(std::string_view path)
{
    return std::string(path);
}

// The members stand for the start, pause, step, resume and stop panels, in that order. At the end
// of a run the first four show their resting colours and the stop panel is lit, Red instead of
// DarkRed.
constexpr RunPanels EndOfRunPanels{c::DarkGreen, c::Olive, c::DarkRed, c::Olive, c::Red};
// Painted on the step panel before a handler that must leave it as it was.
constexpr Rgb Marker = c::Teal;

using test::PrintTo;
using test::RowName;

// The form, its host and the world come from HeadlessForm, and the test framework builds a new
// fixture object for each test, so clicks and settings of one test don't reach the next.
class FormTest : public ::testing::Test, public HeadlessForm {
protected:
    // With ration 0 nobody starves on the zero landscape: the run lasts until something ends it.
    void MakeRunsEndless() { form.TypeText(EditId::Ration, "0"); }
};

// ---- Start at once after start-up ----

TEST_F(FormTest, StartRightAfterStartUpRunsZeroLandscapeWithTheWorldsInitialSettings)
{
    // The click returns only when the whole run is over, because the loop runs inside the button's
    // handler. The checks below can therefore read the final state directly.
    form.Click(ButtonId::Start);

    EXPECT_THAT(host.Errors(), IsEmpty());
    EXPECT_EQ(world->Iterations, 1);
    // With no resource chosen the cells hold no food, so ten agents with ration 1 die together in
    // iteration 1. Ten equal survival times of 1 give a mean of 1 and a deviation of 0.
    const struct {
        EditId edit;
        const char* text;
    } fields[] = {
        {EditId::BeginFood, "0"},
        {EditId::PresentFood, "0"},
        {EditId::Efficiency, "0"},
        {EditId::Iterations, "1"},
        {EditId::Days, "0"},
        {EditId::Mean, "1"},
        {EditId::StdDev, "0"},
        {EditId::MaxGlobalFood, "0"},
        {EditId::MinGlobalFood, "0"},
        {EditId::Ration, "1"},
        {EditId::InitialPopulation, "10"},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(form.EditText(field.edit), field.text)
            << "field " << static_cast<int>(field.edit);
    }
    // The bars are checked apart from the fields because they are separate controls, and a
    // start-up that filled in just the text would leave a bar at another position.
    EXPECT_EQ(form.TrackBarPosition(TrackBarId::Ration), 1);
    EXPECT_EQ(form.TrackBarPosition(TrackBarId::InitialPopulation), 10);
    EXPECT_THAT(host.Sounds(), ElementsAre(Sound(sounds::Question), Sound(sounds::Asterisk)));
    // The hourglass is set when the run starts and the cross when it ends. A run that ends in an
    // error never gets to the second one, as the test with a bad delay shows.
    EXPECT_THAT(host.Cursors(), ElementsAre(Cursor::HourGlass, Cursor::Cross));
    EXPECT_EQ(PanelsOf(form), EndOfRunPanels);
    // Every agent died in iteration 1 where it was placed; its white pixel stays there.
    for (std::int32_t i = 0; i < 10; ++i) {
        // Only the first ten entries are looked at, since the initial population is 10 and the
        // agent array is longer than that.
        const Agent& agent = world->Agents[static_cast<std::size_t>(i)];
        EXPECT_EQ(agent.alive, 0);
        EXPECT_EQ(agent.deathIteration, 1);
        EXPECT_EQ(form.ClientCanvas().Pixel(agent.x + GridOrigin, agent.y + GridOrigin), c::White);
    }
}

// ---- The run buttons and the delay controls colour the panels before they pump ----

struct ButtonCase {
    const char* name;
    // A plain function pointer, so the lambdas in the rows can't capture anything and get the form
    // as their argument.
    void (*act)(TForm1& form);
    RunPanels panels; // Marker: the step panel is left as it was
    // In this and the flags below an empty optional means something different: without a sound the
    // handler must be silent, while a flag without a value is neither prepared nor checked.
    std::optional<std::string_view> sound;
    std::optional<std::uint8_t> paused;
    std::optional<std::uint8_t> stepRequested;
    std::optional<std::uint8_t> stopRequested;
};

class RunButtonTest : public FormTest, public ::testing::WithParamInterface<ButtonCase> {};

// The state has to be caught at the first pump because the Start handler goes on to run a whole
// simulation. By the time it returns, its panels have been replaced by those of a finished run and
// the end sound has been added.
TEST_P(RunButtonTest, SoundThenPanelsAndFlagsAreInPlaceAtItsFirstPump)
{
    const ButtonCase& row = GetParam();
    // Teal is not among the colours the rows expect from a handler, so a step panel that is still
    // teal was not repainted.
    form.SetPanelColour(PanelId::Step, Marker);
    // Start from the opposite of every flag the handler writes, so each write shows.
    const auto oppose = [](std::optional<std::uint8_t> expected, std::uint8_t& flag) {
        // An expected 0 sets the flag to 1 and an expected 1 sets it to 0. For Start, both Paused
        // and StopRequested begin at 1, and the handler must clear them before it pumps.
        if (expected) {
            flag = *expected != 0 ? 0 : 1;
        }
    };
    oppose(row.paused, world->Paused);
    oppose(row.stepRequested, world->StepRequested);
    oppose(row.stopRequested, world->StopRequested);

    RunPanels panels{};
    std::vector<std::string> soundsBefore;
    std::uint8_t paused = 0;
    std::uint8_t stepRequested = 0;
    std::uint8_t stopRequested = 0;
    // The hook is set for the very next pump and copies the values out, because the world and the
    // panels go on changing after it. It must be registered before the handler is called, or that
    // pump would be missed.
    host.AtPump(host.Pumps() + 1, [&](TForm1& shown) {
        panels = PanelsOf(shown);
        soundsBefore = host.Sounds();
        paused = world->Paused;
        stepRequested = world->StepRequested;
        stopRequested = world->StopRequested;
    });
    row.act(form);

    EXPECT_EQ(panels, row.panels);
    // For Start the list holds just the question sound, since the closing asterisk is played after
    // this pump.
    if (row.sound) {
        EXPECT_THAT(soundsBefore, ElementsAre(Sound(*row.sound)));
    } else {
        EXPECT_THAT(soundsBefore, IsEmpty());
    }
    if (row.paused) {
        EXPECT_EQ(paused, *row.paused);
    }
    if (row.stepRequested) {
        EXPECT_EQ(stepRequested, *row.stepRequested);
    }
    if (row.stopRequested) {
        EXPECT_EQ(stopRequested, *row.stopRequested);
    }
    EXPECT_THAT(host.Errors(), IsEmpty());
}

// Step clears the pause and sets the step request together, which lets a waiting loop go on and
// stop again. It leaves its own panel alone because pressing and releasing the mouse paint that
// one. The two delay controls pause without a sound, and Stop leaves the pause flag unchecked, as
// a stop doesn't lift a pause.
INSTANTIATE_TEST_SUITE_P(
    Form, RunButtonTest,
    ::testing::Values(
        ButtonCase{"Start", [](TForm1& form) { form.Click(ButtonId::Start); },
                   RunPanels{c::Lime, c::Olive, c::DarkRed, c::Olive, c::DarkRed}, sounds::Question,
                   0, std::nullopt, 0},
        ButtonCase{"Pause", [](TForm1& form) { form.Click(ButtonId::Pause); },
                   RunPanels{c::DarkGreen, c::Yellow, c::DarkRed, c::Olive, c::DarkRed},
                   sounds::CriticalStop, 1, std::nullopt, std::nullopt},
        ButtonCase{"Step", [](TForm1& form) { form.Click(ButtonId::Step); },
                   RunPanels{c::DarkGreen, c::Olive, Marker, c::Olive, c::DarkRed}, sounds::Close,
                   0, 1, std::nullopt},
        ButtonCase{"Resume", [](TForm1& form) { form.Click(ButtonId::Resume); },
                   RunPanels{c::DarkGreen, c::Olive, c::DarkRed, c::Yellow, c::DarkRed},
                   sounds::Question, 0, std::nullopt, std::nullopt},
        ButtonCase{"Stop", [](TForm1& form) { form.Click(ButtonId::Stop); },
                   RunPanels{c::DarkGreen, c::Olive, c::DarkRed, c::Olive, c::Red}, std::nullopt,
                   std::nullopt, std::nullopt, 1},
        ButtonCase{"DelayBar", [](TForm1& form) { form.DragTrackBar(TrackBarId::Delay, 5); },
                   RunPanels{c::DarkGreen, c::Yellow, Marker, c::Olive, c::DarkRed}, std::nullopt,
                   1, std::nullopt, std::nullopt},
        ButtonCase{"DelayField", [](TForm1& form) { form.TypeText(EditId::Delay, "5"); },
                   RunPanels{c::DarkGreen, c::Yellow, Marker, c::Olive, c::DarkRed}, std::nullopt,
                   1, std::nullopt, std::nullopt}),
    RowName());

// Pressing and releasing the mouse are sent separately from the click, so the test can see that
// the click itself leaves the colour alone and is the one step of the three that makes a sound.
TEST_F(FormTest, StepPanelIsLimeWhileHeldAndTurnsRedWhenReleased)
{
    form.MouseDown(ButtonId::Step);
    EXPECT_EQ(form.PanelControl(PanelId::Step).Colour(), c::Lime);
    form.Click(ButtonId::Step);
    EXPECT_EQ(form.PanelControl(PanelId::Step).Colour(), c::Lime);
    form.MouseUp(ButtonId::Step);
    EXPECT_EQ(form.PanelControl(PanelId::Step).Colour(), c::Red);
    EXPECT_THAT(host.Sounds(), ElementsAre(Sound(sounds::Close)));
}

// ---- The edit and track bar pairs ----

struct PairCase {
    const char* name;
    EditId edit;
    TrackBarId bar;
    // A pointer to a member of World, so one test body can read whichever setting the row is
    // about.
    std::int32_t World::*setting;
    std::int32_t barAt; // where the bar is dragged first; the edit then shows the same
    const char* typed;
    // What the field shows after typing, which differs from the typed text when the value is
    // limited: \"-3\" as a population becomes \"1\".
    const char* text;
    std::int32_t position;
    std::int32_t value;
};

class PairTest : public FormTest, public ::testing::WithParamInterface<PairCase> {};

// The bar is dragged first to give a known starting point. Where it stands matters: a typed value
// that moves the bar can be replaced by the bar's own position, while one that leaves it in place
// is kept.
TEST_P(PairTest, TypedValueMovesTheBarAndSetsTheSetting)
{
    const PairCase& row = GetParam();
    form.DragTrackBar(row.bar, row.barAt);
    ASSERT_EQ(form.EditText(row.edit), std::to_string(row.barAt));
    ASSERT_EQ((*world).*row.setting, row.barAt);

    form.TypeText(row.edit, row.typed);

    EXPECT_EQ(form.EditText(row.edit), row.text);
    EXPECT_EQ(form.TrackBarPosition(row.bar), row.position);
    EXPECT_EQ((*world).*row.setting, row.value);
    EXPECT_THAT(host.Errors(), IsEmpty());
}

constexpr auto Population = TrackBarId::InitialPopulation;
constexpr auto PopulationEdit = EditId::InitialPopulation;

// The two rations beyond the bar show the difference. From 30, typing 305 can't move the bar, so
// the text and the setting stay 305. From 10, typing 105 moves the bar to its end, and both become
// 30. A population is limited to 1 to 50 even when the bar is already at its end, as 505 typed at
// 50 shows. Empty text changes no setting and reports no error.
INSTANTIATE_TEST_SUITE_P(
    Form, PairTest,
    ::testing::Values(PairCase{"PopulationAboveFifty", PopulationEdit, Population,
                               &World::Population, 50, "505", "50", 50, 50},
                      PairCase{"PopulationNegative", PopulationEdit, Population, &World::Population,
                               50, "-3", "1", 1, 1},
                      PairCase{"PopulationZero", PopulationEdit, Population, &World::Population, 50,
                               "0", "1", 1, 1},
                      PairCase{"PopulationWithLeadingBlank", PopulationEdit, Population,
                               &World::Population, 50, " 7", "7", 7, 7},
                      PairCase{"PopulationEmptyIgnored", PopulationEdit, Population,
                               &World::Population, 50, "", "", 50, 50},
                      PairCase{"RationBeyondBarAtItsEnd", EditId::Ration, TrackBarId::Ration,
                               &World::Ration, 30, "305", "305", 30, 305},
                      PairCase{"RationBeyondBarBelowItsEnd", EditId::Ration, TrackBarId::Ration,
                               &World::Ration, 10, "105", "30", 30, 30},
                      PairCase{"RationNegative", EditId::Ration, TrackBarId::Ration, &World::Ration,
                               10, "-4", "0", 0, 0},
                      PairCase{"RationEmptyIgnored", EditId::Ration, TrackBarId::Ration,
                               &World::Ration, 10, "", "", 10, 10}),
    RowName());

struct DragCase {
    const char* name;
    EditId edit;
    TrackBarId bar;
    std::int32_t World::*setting;
    std::int32_t value; // what dragging the bar to 0 gives
};

class DragToZeroTest : public FormTest, public ::testing::WithParamInterface<DragCase> {};

// The first drag to 5 makes sure that the drag to 0 is a real move of the bar. The population
// can't be 0, so its bar is put back to 1, while a ration of 0 is allowed and stays.
TEST_P(DragToZeroTest, BarDraggedToZero)
{
    const DragCase& row = GetParam();
    form.DragTrackBar(row.bar, 5);
    form.DragTrackBar(row.bar, 0);
    EXPECT_EQ(form.TrackBarPosition(row.bar), row.value);
    EXPECT_EQ(form.EditText(row.edit), std::to_string(row.value));
    EXPECT_EQ((*world).*row.setting, row.value);
}

INSTANTIATE_TEST_SUITE_P(Form, DragToZeroTest,
                         ::testing::Values(DragCase{"PopulationGoesBackToOne", PopulationEdit,
                                                    Population, &World::Population, 1},
                                           DragCase{"RationBecomesZero", EditId::Ration,
                                                    TrackBarId::Ration, &World::Ration, 0}),
                         RowName());

struct BadNumberCase {
    const char* name;
    EditId edit;
    std::int32_t World::*setting;
};

class BadNumberTest : public FormTest, public ::testing::WithParamInterface<BadNumberCase> {};

// The valid 12 comes first so that an unchanged setting can be told from one that was reset to its
// start-up value. The field keeps the wrong text, so from then on the field and the setting differ
// until something valid is typed.
TEST_P(BadNumberTest, TextThatIsNotANumberIsReportedAndChangesNothing)
{
    const BadNumberCase& row = GetParam();
    form.TypeText(row.edit, "12");
    ASSERT_EQ((*world).*row.setting, 12);

    form.TypeText(row.edit, "abc");

    EXPECT_THAT(host.Errors(), ElementsAre("'abc' is not a valid integer value"));
    EXPECT_EQ((*world).*row.setting, 12);
    EXPECT_EQ(form.EditText(row.edit), "abc");
}

// Increment is tested here though it has no row among the pairs of field and bar, since the rule
// for bad text applies to it too.
INSTANTIATE_TEST_SUITE_P(
    Form, BadNumberTest,
    ::testing::Values(BadNumberCase{"Ration", EditId::Ration, &World::Ration},
                      BadNumberCase{"Population", PopulationEdit, &World::Population},
                      BadNumberCase{"Increment", EditId::Increment, &World::Increment}),
    RowName());

struct DelayCase {
    const char* name;
    const char* typed;
    const char* text;
    std::int32_t position;
    // The colour of the field: Lime when the bar ends up at 0, Fuchsia when it ends up above 0.
    Rgb colour;
};

class DelayFieldTest : public FormTest, public ::testing::WithParamInterface<DelayCase> {};

// The pause is checked for each row, so typing a delay pauses even when the value is the one the
// bar already had.
TEST_P(DelayFieldTest, TypedDelayMovesTheBarColoursTheFieldAndPauses)
{
    const DelayCase& row = GetParam();
    form.TypeText(EditId::Delay, row.typed);
    EXPECT_EQ(form.EditText(EditId::Delay), row.text);
    EXPECT_EQ(form.TrackBarPosition(TrackBarId::Delay), row.position);
    EXPECT_EQ(form.EditControl(EditId::Delay).Colour(), row.colour);
    EXPECT_EQ(world->Paused, 1);
    EXPECT_THAT(host.Errors(), IsEmpty());
}

// The bar starts at 0, so typing -5 doesn't move it and the text stays \"-5\", while 45 moves it
// to its end at 30 and the text follows. It is the same effect as with the rations beyond their
// bar.
INSTANTIATE_TEST_SUITE_P(Form, DelayFieldTest,
                         ::testing::Values(DelayCase{"Zero", "0", "0", 0, c::Lime},
                                           DelayCase{"Seven", "7", "7", 7, c::Fuchsia},
                                           DelayCase{"BeyondTheBar", "45", "30", 30, c::Fuchsia},
                                           DelayCase{"Negative", "-5", "-5", 0, c::Lime}),
                         RowName());

// Unlike an empty ration or population, an empty delay is an error. The handler colours the panel
// and sets the pause before it reads the text, so the error doesn't undo them.
TEST_F(FormTest, EmptyDelayIsReportedAfterThePanelsAndPauseAreSet)
{
    form.TypeText(EditId::Delay, "");
    EXPECT_THAT(host.Errors(), ElementsAre("'' is not a valid integer value"));
    EXPECT_EQ(world->Paused, 1);
    EXPECT_EQ(form.PanelControl(PanelId::Pause).Colour(), c::Yellow);
}

// ---- Handlers inside a running loop ----

TEST_F(FormTest, DelayTypedDuringARunPausesItUntilResumeThenSleepsTheNewDelay)
{
    MakeRunsEndless();
    std::int32_t iterationsWhilePaused = 0;
    RunPanels panelsWhilePaused{};
    Rgb delayColour{};
    // This handler runs inside a pump of iteration 3 and sets the pause flag. The loop then keeps
    // pumping without going on, which is what gives the next step its pumps.
    AtIteration(3, [&] { form.TypeText(EditId::Delay, "7"); });
    // Several pumps pass before the values are taken, so an iteration count still at 3 shows that
    // the loop is really held. Without the resume at the end the run would wait for ever.
    PumpsLater(5, [&] {
        iterationsWhilePaused = world->Iterations;
        panelsWhilePaused = PanelsOf(form);
        delayColour = form.EditControl(EditId::Delay).Colour();
        form.Click(ButtonId::Resume);
    });
    AtIteration(6, [&] { form.Click(ButtonId::Stop); });

    form.Click(ButtonId::Start);

    // If the run ended too early, later steps would not have happened and the variables they fill
    // would still hold their initial values. This check tells that case from a wrong result.
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(iterationsWhilePaused, 3);
    EXPECT_EQ(panelsWhilePaused,
              (RunPanels{c::DarkGreen, c::Yellow, c::DarkRed, c::Olive, c::DarkRed}));
    EXPECT_EQ(delayColour, c::Fuchsia);
    // Iterations 1 and 2 slept the start-up " 0"; 3 to 5 the new delay; 6 met the stop.
    EXPECT_THAT(host.Sleeps(), ElementsAre(0, 0, 7, 7, 7));
    EXPECT_EQ(world->Iterations, 6);
}

// Both runs work on the same world, so the inner one replaces the outer one's agents and iteration
// count. The outer loop continues from whatever the inner run left behind.
TEST_F(FormTest, StartDuringARunRunsASecondRunInsideItAfterWhichTheFirstEndsAtOnce)
{
    MakeRunsEndless();
    std::int32_t iterationsAfterInnerRun = 0;
    AtIteration(3, [&] {
        // Ration 1 on zero food: every agent of the inner run dies in its first iteration.
        form.TypeText(EditId::Ration, "1");
        // This call comes back only after the inner run has ended, so the next line reads the
        // inner run's count, 1, and no longer the 3 of the outer run.
        form.Click(ButtonId::Start);
        iterationsAfterInnerRun = world->Iterations;
    });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(iterationsAfterInnerRun, 1);
    // The outer run found every agent dead and ran no further iteration.
    EXPECT_EQ(world->Iterations, 1);
    EXPECT_EQ(form.EditText(EditId::Iterations), "1");
    // The sounds nest like brackets: the outer start, the inner start, the inner end and last the
    // outer end. The outer run still goes through its closing steps although it has nobody left to
    // move.
    EXPECT_THAT(host.Sounds(), ElementsAre(Sound(sounds::Question), Sound(sounds::Question),
                                           Sound(sounds::Asterisk), Sound(sounds::Asterisk)));
    EXPECT_THAT(host.Errors(), IsEmpty());
}

// A stop is a request the loop sees when it opens an iteration, and a paused loop doesn't get
// there. The stop is therefore remembered until the resume lets the iteration in progress finish.
TEST_F(FormTest, StopWhilePausedWaitsForResumeThenOneFullIterationRuns)
{
    form.SelectItem(ComboBoxId::Resource, 2); // " Uniform": 11 on every cell, nobody starves soon
    std::int64_t foodAtPause = 0;
    std::int32_t iterationsBeforeResume = 0;
    AtIteration(3, [&] {
        form.Click(ButtonId::Pause);
        // Taken in the same pump that pauses, before the agents of iteration 3 have eaten, so the
        // later difference includes that iteration's meals.
        foodAtPause = FoodOf(*world);
    });
    PumpsLater(5, [&] { form.Click(ButtonId::Stop); });
    // Five more pumps after the stop show that it alone doesn't release the loop: the count must
    // still be 3 here.
    PumpsLater(5, [&] {
        iterationsBeforeResume = world->Iterations;
        form.Click(ButtonId::Resume);
    });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(iterationsBeforeResume, 3);
    // Iteration 3 ran in full (ten agents ate one each); the stop was seen as iteration 4 opened.
    EXPECT_EQ(foodAtPause - world->PresentFood, 10);
    // The counter goes up before the stop is looked at, so the final count is one more than the
    // number of iterations that ran in full.
    EXPECT_EQ(world->Iterations, 4);
    EXPECT_EQ(form.EditText(EditId::Iterations), "4");
    EXPECT_EQ(host.Sounds().back(), Sound(sounds::Asterisk));
}

// The step releases iteration 3, whose ten agents eat ten units, and the loop then pauses again as
// iteration 4 opens. The count of 4 thus goes with exactly one iteration's worth of eaten food.
TEST_F(FormTest, StepWhilePausedRunsExactlyOneIterationAndPausesAgain)
{
    form.SelectItem(ComboBoxId::Resource, 2);
    std::int64_t foodAtPause = 0;
    std::int64_t foodAfterStep = 0;
    std::int32_t iterationsAfterStep = 0;
    std::uint8_t pausedAfterStep = 0;
    AtIteration(3, [&] {
        form.Click(ButtonId::Pause);
        foodAtPause = FoodOf(*world);
    });
    PumpsLater(5, [&] { form.Click(ButtonId::Step); });
    PumpsLater(5, [&] {
        iterationsAfterStep = world->Iterations;
        pausedAfterStep = world->Paused;
        foodAfterStep = FoodOf(*world);
        // The stop is set while the loop is held, and the resume then releases it. Iteration 4
        // runs in full and iteration 5 opens, sees the stop and ends the run, which gives the 5
        // below.
        form.Click(ButtonId::Stop);
        form.Click(ButtonId::Resume);
    });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(iterationsAfterStep, 4);
    EXPECT_EQ(pausedAfterStep, 1);
    EXPECT_EQ(foodAtPause - foodAfterStep, 10);
    EXPECT_EQ(world->Iterations, 5);
}

// Start clears the pause and the stop but not the step request, so a step clicked earlier is still
// waiting when the run begins. It is used up after iteration 1, and the loop pauses as iteration 2
// opens.
TEST_F(FormTest, StepClickedBetweenRunsPausesTheNextRunAfterItsFirstIteration)
{
    form.Click(ButtonId::Step);
    MakeRunsEndless();
    std::int32_t iterationsWhileWaiting = 0;
    // The action is empty on purpose: it marks the moment iteration 2 is reached, from which the
    // following step counts its pumps.
    AtIteration(2, [] {});
    PumpsLater(5, [&] {
        iterationsWhileWaiting = world->Iterations;
        form.Click(ButtonId::Stop);
        form.Click(ButtonId::Resume);
    });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(iterationsWhileWaiting, 2);
    EXPECT_EQ(world->Iterations, 3);
}

// The error is caught and shown where the handler was called, so it doesn't pass up through the
// pump into the run loop. The ration stays 0, which keeps the agents alive until the stop at
// iteration 5.
TEST_F(FormTest, ErrorOfAHandlerInsideThePumpIsShownAndTheRunGoesOn)
{
    MakeRunsEndless();
    AtIteration(3, [&] { form.TypeText(EditId::Ration, "abc"); });
    AtIteration(5, [&] { form.Click(ButtonId::Stop); });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_THAT(host.Errors(), ElementsAre("'abc' is not a valid integer value"));
    EXPECT_EQ(world->Ration, 0);
    EXPECT_EQ(world->Iterations, 5);
    EXPECT_EQ(form.EditText(EditId::Iterations), "5");
    EXPECT_EQ(host.Sounds().back(), Sound(sounds::Asterisk));
}

// The loop reads the delay from the field's text itself. The field's handler reports the bad text
// and leaves the run paused, and after the resume the loop meets the same text and fails outside
// any inner handler, which ends the run.
TEST_F(FormTest, DelayThatIsNotANumberEndsTheRunWithoutItsClosingSteps)
{
    MakeRunsEndless();
    AtIteration(3, [&] { form.TypeText(EditId::Delay, "abc"); });
    PumpsLater(3, [&] { form.Click(ButtonId::Resume); });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    const std::string message = "'abc' is not a valid integer value";
    // Once from the field's handler, once when the resumed loop reads the delay.
    EXPECT_THAT(host.Errors(), ElementsAre(message, message));
    EXPECT_EQ(world->Iterations, 3);
    // The statistics are written in the closing steps, so the field is still empty, the cursor is
    // still the hourglass and the panels are as Resume left them.
    EXPECT_EQ(form.EditText(EditId::Iterations), "");
    EXPECT_THAT(host.Sounds(), ElementsAre(Sound(sounds::Question), Sound(sounds::Question)));
    EXPECT_EQ(form.CurrentCursor(), Cursor::HourGlass);
    EXPECT_EQ(PanelsOf(form),
              (RunPanels{c::DarkGreen, c::Olive, c::DarkRed, c::Yellow, c::DarkRed}));
}

// ---- Closing the window stops the loop in progress ----

TEST_F(FormTest, ClosingDuringARunEndsItWithoutTheEndSound)
{
    MakeRunsEndless();
    AtIteration(3, [&] { form.Close(); });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(form.Closing());
    EXPECT_EQ(world->Iterations, 3);
    EXPECT_THAT(host.Sounds(), ElementsAre(Sound(sounds::Question), Sound(sounds::WindowsExit)));
}

// Unlike a stop, closing needs no resume to get out of a pause. The held iteration 3 is left and
// the count has moved on to 4 by the time the run ends.
TEST_F(FormTest, ClosingDuringAPauseEndsTheRun)
{
    MakeRunsEndless();
    AtIteration(3, [&] { form.Click(ButtonId::Pause); });
    PumpsLater(5, [&] { form.Close(); });

    form.Click(ButtonId::Start);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(world->Iterations, 4);
}

struct BlinkEndCase {
    const char* name;
    void (*act)(TForm1& form);
    std::string_view sound;
};

class FindAgentsTest : public FormTest, public ::testing::WithParamInterface<BlinkEndCase> {};

// Blinking is a loop inside the handler of the button, so it can be ended only from one of its own
// pumps, by a second click or by closing the window.
TEST_P(FindAgentsTest, BlinkingEndsAfterThePassInProgressWithTheAgentsWhite)
{
    form.Click(ButtonId::Start); // places the agents, which die where they stand
    // The run above has already made sounds and may have slept, so the sizes are noted and just
    // the later entries are compared.
    const std::size_t soundsBefore = host.Sounds().size();
    const std::size_t sleepsBefore = host.Sleeps().size();
    // The pumps used by the run are added so that the action falls into the blinking, a few pumps
    // after it begins.
    PumpsLater(host.Pumps() + 3, [&] { GetParam().act(form); });

    form.Click(ButtonId::FindAgents);

    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(world->FindAgentsOn, 0);
    EXPECT_EQ(form.PanelControl(PanelId::FindAgents).Colour(), c::Silver);
    for (std::int32_t i = 0; i < world->Population; ++i) {
        const Agent& agent = world->Agents[static_cast<std::size_t>(i)];
        EXPECT_EQ(form.ClientCanvas().Pixel(agent.x + GridOrigin, agent.y + GridOrigin), c::White);
    }
    // The first Minimize comes from the click that starts the blinking, the second sound from
    // whatever ended it.
    EXPECT_THAT(
        std::vector<std::string>(host.Sounds().begin() + static_cast<std::ptrdiff_t>(soundsBefore),
                                 host.Sounds().end()),
        ElementsAre(Sound(sounds::Minimize), Sound(GetParam().sound)));
    // Each pass holds the black and the white picture for a time a person sees.
    const std::vector<std::int32_t> holds(
        host.Sleeps().begin() + static_cast<std::ptrdiff_t>(sleepsBefore), host.Sleeps().end());
    // Each also accepts an empty list, so the test for emptiness is needed to prove that there was
    // blinking to hold.
    EXPECT_THAT(holds, ::testing::AllOf(::testing::Not(IsEmpty()), Each(BlinkHoldMilliseconds)));
    // A pass sleeps twice, once for each picture. An odd number would mean that it was broken off
    // between them, possibly with the agents left black.
    EXPECT_EQ(holds.size() % 2, 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Form, FindAgentsTest,
    ::testing::Values(
        BlinkEndCase{"SecondClick", [](TForm1& form) { form.Click(ButtonId::FindAgents); },
                     sounds::Minimize},
        BlinkEndCase{"Closing", [](TForm1& form) { form.Close(); }, sounds::WindowsExit}),
    RowName());

// ---- Choices ----

struct ComboCase {
    const char* name;
    ComboBoxId combo;
    std::int32_t World::*choice;
    std::int32_t index;
    const char* text;
    // Indexes that must be ignored: -1, which means no choice, and one beyond the end of the list.
    std::int32_t outside[2];
};

class ComboBoxTest : public FormTest, public ::testing::WithParamInterface<ComboCase> {};

// The list starts without a choice. A bad index must leave both the setting and the shown item
// alone, or the list would show something other than what the next run uses.
TEST_P(ComboBoxTest, ChoosesAnItemAndIgnoresAnIndexOutsideTheList)
{
    const ComboCase& row = GetParam();
    EXPECT_EQ(form.ComboBoxControl(row.combo).ItemIndex(), -1);

    form.SelectItem(row.combo, row.index);
    EXPECT_EQ((*world).*row.choice, row.index);
    EXPECT_EQ(form.ComboBoxControl(row.combo).Text(), row.text);

    for (const std::int32_t index : row.outside) {
        form.SelectItem(row.combo, index);
        EXPECT_EQ((*world).*row.choice, row.index) << "index " << index;
        EXPECT_EQ(form.ComboBoxControl(row.combo).ItemIndex(), row.index) << "index " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Form, ComboBoxTest,
    ::testing::Values(
        ComboCase{"Resource", ComboBoxId::Resource, &World::ResourceChoice, 7, " Cone", {-1, 15}},
        ComboCase{"Move", ComboBoxId::Move, &World::MoveChoice, 3, " Converge", {-1, 8}}),
    RowName());

// ---- Season pictures ----

// Three by two pixels; red / 20 gives 0 1 12 on the top row and 2 11 0 below.
Picture SmallPicture()
{
    // The red values lie at the edges of the division: 19 gives 0, 20 gives 1, 239 gives 11 and
    // 255 gives 12. Green and blue differ from red, so a conversion that read the wrong channel
    // would give other numbers.
    Picture picture(3, 2);
    picture.SetPixel(0, 0, 19, 200, 7);
    picture.SetPixel(1, 0, 20, 0, 255);
    picture.SetPixel(2, 0, 255, 1, 2);
    picture.SetPixel(0, 1, 40, 9, 9);
    picture.SetPixel(1, 1, 239, 255, 255);
    picture.SetPixel(2, 1, 0, 255, 0);
    return picture;
}

Rgb PixelOf(const Picture& picture, int x, int y)
{
    // A scan line holds three bytes for each pixel in the order blue, green, red, so pixel 2
    // starts at byte 6 and its red is byte 8.
    const std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
    return Rgb{pixel[2], pixel[1], pixel[0]};
}

std::int64_t TotalOf(const Grid& grid)
{
    // The sum is wider than the cells, so adding up a whole grid of 32-bit values can't overflow
    // it.
    std::int64_t total = 0;
    for (const auto& column : grid) {
        for (const std::int32_t cell : column) {
            total += cell;
        }
    }
    return total;
}

struct SeasonCase {
    const char* name;
    ButtonId button;
    Season season;
};

class SeasonButtonTest : public FormTest, public ::testing::WithParamInterface<SeasonCase> {};

// Loading and converting are two separate clicks. The first fills the bitmap and draws it, and the
// second turns the red values into grid cells, so the grid is checked both before and after.
TEST_P(SeasonButtonTest, LoadsTheChosenPictureDrawsItAtTheCornerAndConvertsIt)
{
    const SeasonCase& row = GetParam();
    std::vector<std::string> loaded;
    // The loader stands in for reading a file and notes the path, which shows that the dialog's
    // answer is what gets loaded, and that it is loaded once.
    host.SetPictureLoader([&](const std::string& path) {
        loaded.push_back(path);
        return SmallPicture();
    });
    host.QueueDialogAnswer("season.bmp");

    form.Click(row.button);

    EXPECT_THAT(loaded, ElementsAre("season.bmp"));
    const Picture expected = SmallPicture();
    const Picture& bitmap = world->SeasonBitmaps[static_cast<std::size_t>(row.season)];
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    const Canvas& canvas = form.ClientCanvas();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelOf(bitmap, x, y), PixelOf(expected, x, y));
            EXPECT_EQ(canvas.Pixel(x, y), PixelOf(expected, x, y)) << x << ", " << y;
        }
    }
    // The pixels just right of and below the picture are still background, so it was drawn at its
    // own size and not stretched.
    EXPECT_EQ(canvas.Pixel(3, 0), c::FormBackground);
    EXPECT_EQ(canvas.Pixel(0, 2), c::FormBackground);
    EXPECT_THAT(host.Sounds(), IsEmpty());
    EXPECT_THAT(host.Errors(), IsEmpty());
    // Loading alone changes no grid; "BMP to Array" converts.
    EXPECT_EQ(TotalOf(world->SeasonGrids[static_cast<std::size_t>(row.season)]), 0);

    form.Click(ButtonId::BMPtoArray);

    const Grid& grid = world->SeasonGrids[static_cast<std::size_t>(row.season)];
    // Written as the picture looks, row by row, while the grid is indexed by x first. The 12 at
    // the right end of the top row is therefore converted[0][2] but grid[2][0].
    const std::int32_t converted[2][3] = {{0, 1, 12}, {2, 11, 0}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(grid[x][y], converted[y][x]) << x << ", " << y;
        }
    }
    // 0 + 1 + 12 + 2 + 11 + 0 is 26, so the cells outside the small picture add nothing.
    EXPECT_EQ(TotalOf(grid), 26);
    // The conversion button is not tied to one season, so the three seasons without a picture must
    // come out of it still empty.
    for (int season = 0; season < SeasonCount; ++season) {
        if (season != static_cast<int>(row.season)) {
            EXPECT_EQ(TotalOf(world->SeasonGrids[static_cast<std::size_t>(season)]), 0)
                << "season " << season;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Form, SeasonButtonTest,
                         ::testing::Values(SeasonCase{"Fall", ButtonId::Fall, Season::Fall},
                                           SeasonCase{"Winter", ButtonId::Winter, Season::Winter},
                                           SeasonCase{"Spring", ButtonId::Spring, Season::Spring},
                                           SeasonCase{"Summer", ButtonId::Summer, Season::Summer}),
                         RowName());

// The exception leaves the loader before there is a new picture to store, so the season keeps its
// old one and nothing is drawn.
TEST_F(FormTest, PictureThatFailsToLoadIsReportedAndTheOldOneStays)
{
    host.SetPictureLoader([](const std::string& path) -> Picture {
        if (path == "bad.bmp") {
            throw PictureError::NotValid();
        }
        return SmallPicture();
    });
    host.QueueDialogAnswer("good.bmp");
    form.Click(ButtonId::Fall);
    // The canvas is cleared between the two loads. Otherwise the first picture would still be on
    // it, and a wrong redraw after the failure couldn't be seen.
    form.Click(ButtonId::Clear);

    host.QueueDialogAnswer("bad.bmp");
    form.Click(ButtonId::Fall);

    EXPECT_THAT(host.Errors(), ElementsAre("Bitmap image is not valid"));
    EXPECT_EQ(world->SeasonBitmaps[0].Width(), 3);
    EXPECT_EQ(form.ClientCanvas().Pixel(0, 0), c::FormBackground);

    // A cancelled dialog draws what the bitmap holds.
    host.QueueDialogAnswer(std::nullopt);
    // The errors below are still the single one from before, so cancelling the dialog is not an
    // error itself.
    form.Click(ButtonId::Fall);
    EXPECT_EQ(form.ClientCanvas().Pixel(0, 0), PixelOf(SmallPicture(), 0, 0));
    EXPECT_THAT(host.Errors(), ElementsAre("Bitmap image is not valid"));
}

// ---- Display buttons ----

TEST_F(FormTest, ClearScreenErasesEverythingAndThePlotButtonsDrawItAgain)
{
    form.Click(ButtonId::Start);
    const Canvas& canvas = form.ClientCanvas();
    // This pixel lies just outside the grid's first cell at (20, 20) and shows that the run has
    // drawn something for the clearing to remove.
    ASSERT_EQ(canvas.Pixel(19, 19), c::Lime);
    const std::size_t soundsBefore = host.Sounds().size();

    form.Click(ButtonId::Clear);

    // The differing pixels are counted and checked once, so a failure gives one number and not a
    // message for each pixel.
    int drawn = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            drawn += canvas.Pixel(x, y) == c::FormBackground ? 0 : 1;
        }
    }
    EXPECT_EQ(drawn, 0);

    // Plotting the resources paints the agents' cells as well, which turns the agent's pixel
    // black. The agents must be plotted after it to be seen, and they are drawn white even though
    // they died in the run.
    form.Click(ButtonId::PlotResource);
    EXPECT_EQ(canvas.Pixel(19, 19), c::Lime);
    EXPECT_EQ(canvas.Pixel(20, 20), c::Black);
    const Agent& agent = world->Agents[0];
    EXPECT_EQ(canvas.Pixel(agent.x + GridOrigin, agent.y + GridOrigin), c::Black);
    form.Click(ButtonId::PlotAgents);
    EXPECT_EQ(canvas.Pixel(agent.x + GridOrigin, agent.y + GridOrigin), c::White);
    // Three clicks since the size was noted, the clearing and the two plots, with one sound for
    // each.
    EXPECT_EQ(host.Sounds().size() - soundsBefore, 3U);
    EXPECT_THAT(
        std::vector<std::string>(host.Sounds().begin() + static_cast<std::ptrdiff_t>(soundsBefore),
                                 host.Sounds().end()),
        Each(Sound(sounds::Close)));
}

// ---- Pumps counted at once ----

// A host counts at once only the pumps before the next one that does something (a scripted
// action, a call of the hook at its period) and at most as many as asked; while the window
// closes, none, since each pump stops the loop again.
TEST(QuietPumps, EndBeforeTheNextPumpThatActsAndNeverWhileClosing)
{
    const auto world = MakeWorld();
    HeadlessHost host;
    // The form is given the world and the host, so it is declared after them and destroyed before
    // them. The host is then attached to it, since its hooks are called with the form.
    TForm1 form(*world, host);
    host.Attach(form);
    std::vector<int> hooked;
    host.EveryPump([&hooked](TForm1&, int pump) { hooked.push_back(pump); }, 4);
    int scripted = 0;
    host.AtPump(10, [&scripted](TForm1&) { ++scripted; });

    std::vector<std::int32_t> quiet;
    for (int i = 0; i < 6; ++i) {
        // One hundred is more than can be quiet with a hook at each fourth pump, so the result is
        // set by the next acting pump. The first round counts pumps 1 to 3, and ProcessMessages is
        // then pump 4, which calls the hook.
        quiet.push_back(form.PumpQuietly(100));
        form.ProcessMessages();
    }
    // The third round starts after pump 8: pump 9 is quiet and the scripted action comes at 10.
    // The fourth has pump 11 before the hook at 12. That is why the two middle values are 1.
    EXPECT_THAT(quiet, ElementsAre(3, 3, 1, 1, 3, 3));
    EXPECT_THAT(hooked, ElementsAre(4, 8, 12, 16, 20));
    EXPECT_EQ(scripted, 1);
    EXPECT_EQ(host.Pumps(), 20);

    // Pumps 21 and 22 are counted because just two were asked for. Zero and negative requests
    // count nothing, and a request for 100 then gets pump 23 alone, as the hook is due at 24.
    EXPECT_EQ(form.PumpQuietly(2), 2);
    EXPECT_EQ(form.PumpQuietly(0), 0);
    EXPECT_EQ(form.PumpQuietly(-5), 0);
    EXPECT_EQ(form.PumpQuietly(100), 1);
    EXPECT_EQ(host.Pumps(), 23);

    form.Close();
    EXPECT_TRUE(form.Closing());
    // The hook's next turn no longer matters here: the answer is 0 because the window is closing,
    // and the pump counter must not move either.
    EXPECT_EQ(form.PumpQuietly(100), 0);
    EXPECT_EQ(host.Pumps(), 23);
}

} // namespace
} // namespace morvale
