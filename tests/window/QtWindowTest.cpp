// The real widgets of the window, on Qt's offscreen platform: user input on them reaches the
// form's handlers, and what the handlers and the logic write shows in them after a pump.
#include "engine/StateHash.hpp"
#include "form/Form.hpp"
#include "form/HeadlessHost.hpp"
#include "form/Layout.hpp"
#include "sound/SoundPlayer.hpp"
#include "window/MainWindow.hpp"
#include "window/QtColour.hpp"
#include "window/QtHost.hpp"
#include "window/QtTestWindows.hpp"
#include "world/World.hpp"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace morvale {
namespace {

// Records errors instead of opening a modal box, and can close the window at a given pump, as
// a user would between two iterations of a running loop.
class TestHost final : public QtHost {
public:
    using QtHost::QtHost;

    void ShowError(const std::string& message) override { errors.push_back(message); }
    void PumpEvents() override
    {
        ++pumps;
        if (window != nullptr && pumps == closeAtPump) {
            window->close();
        }
        QtHost::PumpEvents();
    }

    std::vector<std::string> errors;
    MainWindow* window = nullptr;
    int pumps = 0;
    int closeAtPump = -1;
};

class QtWindowTest : public ::testing::Test {
protected:
    QtWindowTest()
    {
        host.Attach(window);
        host.window = &window;
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    ~QtWindowTest() override { host.SetCursor(Cursor::Default); }

    template <typename Widget> Widget* Find(const char* name)
    {
        auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QColor PanelColour(const char* name)
    {
        return Find<QLabel>(name)->palette().color(QPalette::Window);
    }
    // What the window really shows: its backing store, not a fresh rendering.
    QColor ScreenPixel(int x, int y)
    {
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(x, y);
    }

    MuteSoundPlayer sound;
    std::unique_ptr<World> world = MakeWorld();
    TestHost host{sound};
    TForm1 form{*world, host};
    MainWindow window{form, host};
};

// The window's sweep and the command line's run the same code on different hosts: for the same
// seed they build the same histogram.
TEST_F(QtWindowTest, SweepInTheWindowMatchesTheHeadlessSweepForTheSameSeed)
{
    const auto sweepOn = [](TForm1& sweepForm) {
        sweepForm.SelectItem(ComboBoxId::Resource, 7);
        sweepForm.DragTrackBar(TrackBarId::InitialPopulation, 10);
        sweepForm.TypeText(EditId::Increment, "1");
    };
    FixedClock clock(5);
    world->SeedClock = &clock;
    sweepOn(form);
    QTest::mouseClick(Find<QPushButton>("ButtonMultipleRunsStart"), Qt::LeftButton);
    ASSERT_EQ(world->Runs, 100);

    const auto headlessWorld = MakeWorld();
    headlessWorld->SeedClock = &clock;
    HeadlessHost headless;
    TForm1 headlessForm(*headlessWorld, headless);
    headless.Attach(headlessForm);
    sweepOn(headlessForm);
    headlessForm.Click(ButtonId::MultipleRunsStart);

    EXPECT_TRUE(world->StatsGrid == headlessWorld->StatsGrid);
    // Everything else the sweep leaves behind, too: grids, agents, generators, counters.
    EXPECT_EQ(StateHashText(*world), StateHashText(*headlessWorld));
    world->SeedClock = &World::DefaultClock();
}

TEST_F(QtWindowTest, StartButtonRunsARunAndTheWindowShowsItsEnd)
{
    QTest::mouseClick(Find<QPushButton>("ButtonStart"), Qt::LeftButton);

    // Landscape Zero starves every agent in the first iteration.
    EXPECT_EQ(world->Iterations, 1);
    EXPECT_EQ(world->Living, 0);
    EXPECT_EQ(form.PanelControl(PanelId::Start).Colour(), colours::DarkGreen);
    EXPECT_EQ(PanelColour("PanelStart"), ToQColor(colours::DarkGreen));
    EXPECT_EQ(PanelColour("PanelStop"), ToQColor(colours::Red));
    EXPECT_EQ(Find<QLineEdit>("EditIterations")->text(), QStringLiteral("1"));
    EXPECT_EQ(Find<QLineEdit>("EditInitialPopulation")->text(), QStringLiteral("10"));
    EXPECT_EQ(Find<QSlider>("TrackBarInitialPopulation")->value(), 10);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
}

// Every control says what it does when the mouse rests on it; a run control names its key.
TEST_F(QtWindowTest, EveryControlHasATooltipAndTheRunControlsNameTheirKeys)
{
    for (const ControlSpec& entry : FormLayout()) {
        auto* widget = window.findChild<QWidget*>(
            QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        ASSERT_NE(widget, nullptr) << entry.name;
        EXPECT_FALSE(widget->toolTip().isEmpty()) << entry.name;
    }
    EXPECT_TRUE(Find<QPushButton>("ButtonStart")->toolTip().contains(QStringLiteral("(F5)")));
    EXPECT_TRUE(Find<QPushButton>("ButtonFindAgents")->toolTip().contains(QStringLiteral("held")));
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    // The flag of the world the key's button sets, and its value then.
    std::uint8_t World::*flag;
    std::uint8_t value;
};

class RunKeyTest : public QtWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// A run control's key reaches its handler as a click on the button does.
TEST_P(RunKeyTest, PressesItsButton)
{
    world->Paused = GetParam().value == 0 ? 1 : 0;
    world->StopRequested = GetParam().value == 0 ? 1 : 0;
    QTest::keyClick(&window, GetParam().key);
    EXPECT_EQ((*world).*GetParam().flag, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Keys, RunKeyTest,
                         ::testing::Values(KeyCase{"Pause", Qt::Key_F6, &World::Paused, 1},
                                           KeyCase{"Resume", Qt::Key_F8, &World::Paused, 0},
                                           KeyCase{"Stop", Qt::Key_F9, &World::StopRequested, 1}),
                         [](const ::testing::TestParamInfo<KeyCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(QtWindowTest, StartsKeyRunsARun)
{
    QTest::keyClick(&window, Qt::Key_F5);
    // Landscape Zero starves every agent in the first iteration.
    EXPECT_EQ(world->Iterations, 1);
    EXPECT_EQ(Find<QLineEdit>("EditIterations")->text(), QStringLiteral("1"));
}

TEST_F(QtWindowTest, TextTypedIntoTheRationFieldMovesTheSlider)
{
    auto* edit = Find<QLineEdit>("EditRation");
    auto* slider = Find<QSlider>("TrackBarRation");

    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(world->Ration, 12);
    EXPECT_EQ(form.TrackBarPosition(TrackBarId::Ration), 12);
    EXPECT_EQ(slider->value(), 12);

    // 125 is beyond the bar, which stops at 30 and rewrites the field.
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_EQ(world->Ration, 30);
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
}

TEST_F(QtWindowTest, SliderMovedByTheUserReachesItsHandler)
{
    auto* ration = Find<QSlider>("TrackBarRation");
    QTest::keyClick(ration, Qt::Key_Right);
    QTest::keyClick(ration, Qt::Key_Right);
    EXPECT_EQ(world->Ration, 2);
    EXPECT_EQ(Find<QLineEdit>("EditRation")->text(), QStringLiteral("2"));

    // The population cannot be 0: the handler puts the bar back to 1 under the user's hand.
    auto* population = Find<QSlider>("TrackBarInitialPopulation");
    QTest::keyClick(population, Qt::Key_End);
    QTest::keyClick(population, Qt::Key_Home);
    EXPECT_EQ(world->Population, 1);
    EXPECT_EQ(population->value(), 1);
    EXPECT_EQ(Find<QLineEdit>("EditInitialPopulation")->text(), QStringLiteral("1"));
}

TEST_F(QtWindowTest, ComboBoxChoiceReachesItsHandler)
{
    auto* resource = Find<QComboBox>("ComboBoxResource");
    EXPECT_EQ(resource->currentIndex(), -1);
    EXPECT_EQ(resource->placeholderText(), QStringLiteral(" Select Resource"));
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(resource, Qt::Key_Down);
    }
    EXPECT_EQ(resource->currentText(), QStringLiteral(" Cone"));
    EXPECT_EQ(world->ResourceChoice, 7);

    QTest::keyClick(Find<QComboBox>("ComboBoxMove"), Qt::Key_End);
    EXPECT_EQ(world->MoveChoice, 7);
}

TEST_F(QtWindowTest, StepButtonColoursItsPanelWhileHeldAndAfterRelease)
{
    auto* step = Find<QPushButton>("ButtonStep");
    QTest::mousePress(step, Qt::LeftButton);
    EXPECT_EQ(PanelColour("PanelStep"), ToQColor(colours::Lime));
    EXPECT_EQ(world->StepRequested, 0);

    QTest::mouseRelease(step, Qt::LeftButton);
    EXPECT_EQ(world->StepRequested, 1);
    EXPECT_EQ(PanelColour("PanelStep"), ToQColor(colours::Red));
    EXPECT_EQ(PanelColour("PanelResume"), ToQColor(colours::Olive));
}

TEST_F(QtWindowTest, RightButtonOnStepColoursItsPanelButMakesNoClick)
{
    auto* step = Find<QPushButton>("ButtonStep");
    QTest::mousePress(step, Qt::RightButton);
    EXPECT_EQ(PanelColour("PanelStep"), ToQColor(colours::Lime));
    QTest::mouseRelease(step, Qt::RightButton);
    EXPECT_EQ(PanelColour("PanelStep"), ToQColor(colours::Red));
    EXPECT_EQ(world->StepRequested, 0);
}

TEST_F(QtWindowTest, ErrorOfATypedValueIsShownAndTheHandlerStops)
{
    // The field shows its text from the start; the user goes to its end and types.
    QTest::keyClick(Find<QLineEdit>("EditDelay"), Qt::Key_End);
    QTest::keyClicks(Find<QLineEdit>("EditDelay"), QStringLiteral("x"));

    ASSERT_EQ(host.errors.size(), 1U);
    EXPECT_EQ(host.errors.front(), "' 0x' is not a valid integer value");
    // The panels were coloured before the number was needed.
    EXPECT_EQ(world->Paused, 1);
    EXPECT_EQ(PanelColour("PanelPause"), ToQColor(colours::Yellow));
}

TEST_F(QtWindowTest, StateWrittenByCodeShowsAfterAPump)
{
    form.SetEditText(EditId::Patches, " 7");
    form.SetPanelColour(PanelId::FindAgents, colours::Fuchsia);
    EXPECT_EQ(Find<QLineEdit>("EditPatches")->text(), QStringLiteral(" 1"));

    host.PumpEvents();
    EXPECT_EQ(Find<QLineEdit>("EditPatches")->text(), QStringLiteral(" 7"));
    EXPECT_EQ(PanelColour("PanelFindAgents"), ToQColor(colours::Fuchsia));

    // The delay bar's handlers pump by themselves.
    form.SetTrackBarPosition(TrackBarId::Delay, 12);
    EXPECT_EQ(Find<QSlider>("TrackBarDelay")->value(), 12);
    EXPECT_EQ(Find<QLineEdit>("EditDelay")->text(), QStringLiteral("12"));
    EXPECT_EQ(Find<QLineEdit>("EditDelay")->palette().color(QPalette::Base),
              ToQColor(colours::Fuchsia));
    EXPECT_EQ(PanelColour("PanelPause"), ToQColor(colours::Yellow));
}

// A number wider than its field reads from its first digit when the program writes it (a
// field scrolled to its end would show "59999" for 3659999), while text the user types keeps
// the cursor where the typing left it.
TEST_F(QtWindowTest, LongNumberSetByTheProgramShowsItsBeginningAndTypingKeepsItsCursor)
{
    auto* badIndices = Find<QLineEdit>("EditBadIndices");
    const QString longNumber = QStringLiteral("3659999123");
    ASSERT_GT(badIndices->fontMetrics().horizontalAdvance(longNumber), badIndices->width());
    form.SetEditText(EditId::BadIndices, longNumber.toStdString());
    host.PumpEvents();
    EXPECT_EQ(badIndices->text(), longNumber);
    EXPECT_EQ(badIndices->cursorPosition(), 0);

    auto* patches = Find<QLineEdit>("EditPatches");
    patches->selectAll();
    QTest::keyClicks(patches, QStringLiteral("123456789012"));
    host.PumpEvents();
    EXPECT_EQ(patches->text(), QStringLiteral("123456789012"));
    EXPECT_EQ(patches->cursorPosition(), 12);
}

TEST_F(QtWindowTest, CanvasPixelsReachTheScreenBeforeASleepAndOnUpdate)
{
    EXPECT_EQ(ScreenPixel(30, 40), ToQColor(colours::FormBackground));

    form.ClientCanvas().SetPixel(30, 40, colours::Red);
    host.Sleep(1);
    EXPECT_EQ(ScreenPixel(30, 40), ToQColor(colours::Red));

    form.ClientCanvas().SetPixel(419, 419, colours::Aqua);
    form.ClientCanvas().SetPixel(20, 419, colours::Purple);
    form.Update();
    EXPECT_EQ(ScreenPixel(419, 419), ToQColor(colours::Aqua));
    EXPECT_EQ(ScreenPixel(20, 419), ToQColor(colours::Purple));
    EXPECT_EQ(ScreenPixel(30, 40), ToQColor(colours::Red));
}

// Closing the window while a loop runs ends that loop, so control returns to the event loop
// and the program can end. Each row starts a loop that would not end by itself soon.
struct CloseCase {
    const char* name;
    const char* button;
    int closeAtPump;
};

void PrintTo(const CloseCase& row, std::ostream* out)
{
    *out << row.name;
}

class CloseWhileRunningTest : public QtWindowTest,
                              public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWhileRunningTest, LoopEndsAndWindowCloses)
{
    // A uniform landscape with a ration of 0 feeds the agents for ever.
    world->ResourceChoice = 2;
    world->Ration = 0;
    host.closeAtPump = GetParam().closeAtPump;

    QTest::mouseClick(Find<QPushButton>(GetParam().button), Qt::LeftButton);

    EXPECT_TRUE(form.Closing());
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(host.pumps, GetParam().closeAtPump);
}

INSTANTIATE_TEST_SUITE_P(Loops, CloseWhileRunningTest,
                         ::testing::Values(CloseCase{"RunAtItsFirstPump", "ButtonStart", 1},
                                           CloseCase{"RunMidway", "ButtonStart", 40},
                                           CloseCase{"SweepMidway", "ButtonMultipleRunsStart", 5},
                                           CloseCase{"FindAgentsBlinking", "ButtonFindAgents", 3}),
                         [](const ::testing::TestParamInfo<CloseCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace morvale

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // No test needs a screen; this also serves the listing of tests at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The lab remembers its plans and folders in the user's settings: the tests keep theirs in
    // a folder of their own, forgotten before every test.
    const QTemporaryDir settingsFolder;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    ::testing::UnitTest::GetInstance()->listeners().Append(new morvale::test::ForgetSettings);
    // Never the real user's file: a test that found itself writing there would stop here.
    if (!QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Morvale"),
                   QStringLiteral("lab"))
             .fileName()
             .startsWith(settingsFolder.path())) {
        std::fputs("the lab's settings would not go to the tests' own folder\n", stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
