// The Series view on Qt's offscreen platform: it opens from its button and from F2, draws the
// rows its recorder makes while the window's run goes and up to the run's end figures, starts
// afresh for a new run, stops recording once closed, and its button leaves every control of
// the main window where the layout puts it.
#include "window/SeriesWindow.hpp"
#include "form/Form.hpp"
#include "form/Layout.hpp"
#include "sound/SoundPlayer.hpp"
#include "window/MainWindow.hpp"
#include "window/QtHost.hpp"
#include "window/SeriesChart.hpp"
#include "world/World.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace morvale {
namespace {

constexpr int Cone = 7;
constexpr int Funnel = 8;
// Ration 10 ends these runs within a few thousand iterations: short, yet dozens of rows.
constexpr int ShortRunRation = 10;

// Runs a check of the test's own at one chosen pump of a running loop.
class PumpHookHost final : public QtHost {
public:
    using QtHost::QtHost;

    void PumpEvents() override
    {
        ++pumps;
        if (pumps == hookAtPump && hook) {
            hook();
        }
        QtHost::PumpEvents();
    }

    int pumps = 0;
    int hookAtPump = -1;
    std::function<void()> hook;
};

class SeriesWindowTest : public ::testing::Test {
protected:
    SeriesWindowTest()
    {
        world->SeedClock = &clock;
        host.Attach(window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }

    QPushButton* Button(const char* name)
    {
        auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    const SeriesChart& Chart() { return window.SeriesView()->Chart(); }
    const SeriesRecorder& Recorder() { return window.SeriesView()->Recorder(); }

    void RunThroughTheForm(int landscape)
    {
        form.SelectItem(ComboBoxId::Resource, landscape);
        form.DragTrackBar(TrackBarId::Ration, ShortRunRation);
        host.pumps = 0;
        QTest::mouseClick(Button("ButtonStart"), Qt::LeftButton);
    }
    // The view's timer takes the last rows once the run has handed control back.
    void WaitForTheViewToCatchUp()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return Chart().Rows().size() == Recorder().Rows().size(); }, 5000));
    }
    void ExpectTheViewHoldsTheRecordersRows()
    {
        const std::vector<SeriesRow>& made = Recorder().Rows();
        const std::vector<SeriesRow>& shown = Chart().Rows();
        ASSERT_EQ(shown.size(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(shown[i].iteration, made[i].iteration) << "row " << i;
            EXPECT_EQ(shown[i].living, made[i].living) << "row " << i;
            EXPECT_EQ(shown[i].totalFood, made[i].totalFood) << "row " << i;
        }
    }

    MuteSoundPlayer sound;
    std::unique_ptr<World> world = MakeWorld();
    FixedClock clock{3};
    PumpHookHost host{sound};
    TForm1 form{*world, host};
    MainWindow window{form, host};
};

TEST_F(SeriesWindowTest, ViewDrawsTheRowsWhileTheRunGoesAndEndsOnTheRunsFigures)
{
    QTest::mouseClick(Button("ButtonSeries"), Qt::LeftButton);
    ASSERT_NE(window.SeriesView(), nullptr);
    EXPECT_TRUE(window.SeriesView()->isVisible());
    EXPECT_EQ(world->Recorder, &Recorder());

    // Halfway through the run, give the view's timer time to fire between two iterations.
    std::size_t shownMidway = 0;
    std::size_t madeMidway = 0;
    std::int32_t iterationMidway = 0;
    host.hookAtPump = 1000;
    bool tookRowsMidway = false;
    host.hook = [&] {
        tookRowsMidway = QTest::qWaitFor([&] { return !Chart().Rows().empty(); }, 5000);
        shownMidway = Chart().Rows().size();
        madeMidway = Recorder().Rows().size();
        iterationMidway = world->Iterations;
    };
    RunThroughTheForm(Cone);
    WaitForTheViewToCatchUp();

    EXPECT_TRUE(tookRowsMidway);
    EXPECT_GT(shownMidway, 0U);
    EXPECT_EQ(shownMidway, madeMidway);
    EXPECT_LT(iterationMidway, world->Iterations);
    ExpectTheViewHoldsTheRecordersRows();
    const SeriesRow& last = Chart().Rows().back();
    EXPECT_EQ(last.iteration, world->Iterations);
    EXPECT_EQ(last.living, world->Living);
    EXPECT_EQ(last.totalFood, world->PresentFood);
    EXPECT_EQ(last.day, world->Days);
}

TEST_F(SeriesWindowTest, ANewRunStartsTheViewAfresh)
{
    window.OpenSeriesView();
    RunThroughTheForm(Funnel);
    WaitForTheViewToCatchUp();
    const std::size_t firstRunRows = Chart().Rows().size();
    ASSERT_GT(firstRunRows, 1U);

    // A longer second run: a view that kept the first run's rows would hold as many rows as
    // the recorder, but the first run's ones at the front.
    RunThroughTheForm(Cone);
    WaitForTheViewToCatchUp();
    ASSERT_GT(Recorder().Rows().size(), firstRunRows);
    ExpectTheViewHoldsTheRecordersRows();
    EXPECT_EQ(Chart().Rows().front().iteration, SeriesWindow::RowEvery);
    EXPECT_EQ(Chart().Rows().back().iteration, world->Iterations);
}

TEST_F(SeriesWindowTest, ClosingTheViewStopsTheRecordingAndOpeningResumesIt)
{
    window.OpenSeriesView();
    window.SeriesView()->close();
    EXPECT_EQ(world->Recorder, nullptr);

    RunThroughTheForm(Cone);
    EXPECT_EQ(Recorder().Runs(), 0U);
    EXPECT_TRUE(Recorder().Rows().empty());

    window.OpenSeriesView();
    EXPECT_EQ(world->Recorder, &Recorder());
    RunThroughTheForm(Cone);
    EXPECT_EQ(Recorder().Runs(), 1U);
    EXPECT_EQ(Recorder().Rows().back().iteration, world->Iterations);
}

// The program ends when its main window closes: an open Series view must not keep it going.
TEST_F(SeriesWindowTest, ClosingTheMainWindowClosesTheView)
{
    window.OpenSeriesView();
    window.close();
    EXPECT_FALSE(window.SeriesView()->isVisible());
    EXPECT_EQ(world->Recorder, nullptr);
}

struct OpenerCase {
    const char* name;
    const char* focusedField; // empty: the focus stays where the window put it
    std::function<void(MainWindow&)> open;
};

void PrintTo(const OpenerCase& row, std::ostream* out)
{
    *out << row.name;
}

class SeriesOpenerTest : public SeriesWindowTest,
                         public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(SeriesOpenerTest, OpensTheViewAndRecords)
{
    if (*GetParam().focusedField != '\0') {
        auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(GetParam().focusedField));
        ASSERT_NE(field, nullptr);
        window.activateWindow();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    }
    ASSERT_EQ(window.SeriesView(), nullptr);
    GetParam().open(window);
    ASSERT_NE(window.SeriesView(), nullptr);
    EXPECT_TRUE(window.SeriesView()->isVisible());
    EXPECT_TRUE(window.SeriesView()->Recording());
    EXPECT_TRUE(window.SeriesView()->isWindow());
}

const auto ClickSeriesButton = [](MainWindow& window) {
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonSeries")),
                      Qt::LeftButton);
};
const auto PressF2 = [](MainWindow& window) {
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, Qt::Key_F2);
};

INSTANTIATE_TEST_SUITE_P(
    Openers, SeriesOpenerTest,
    ::testing::Values(OpenerCase{"SeriesButton", "", ClickSeriesButton},
                      OpenerCase{"F2", "", PressF2},
                      OpenerCase{"F2WhileTypingInTheRationField", "EditRation", PressF2},
                      OpenerCase{"OpenSeriesViewAsForTheSeriesOption", "",
                                 [](MainWindow& window) { window.OpenSeriesView(); }}),
    [](const ::testing::TestParamInfo<OpenerCase>& row) { return std::string(row.param.name); });

QRect LayoutRect(const ControlSpec& entry)
{
    return {entry.left, entry.top, entry.width, entry.height};
}

// The Series button is the window's only control beyond the layout table: every other widget
// keeps its place and size, and the button covers none of them.
TEST_F(SeriesWindowTest, SeriesButtonMovesNoControlAndCoversNone)
{
    QPushButton* series = Button("ButtonSeries");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->parentWidget(), &window);
    EXPECT_TRUE(
        QRect(0, 0, MainForm.clientWidth, MainForm.clientHeight).contains(series->geometry()));
    for (const ControlSpec& entry : FormLayout()) {
        auto* widget = window.findChild<QWidget*>(
            QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        ASSERT_NE(widget, nullptr) << entry.name;
        EXPECT_EQ(widget->geometry(), LayoutRect(entry)) << entry.name;
        if (entry.parent.empty()) {
            EXPECT_FALSE(series->geometry().intersects(LayoutRect(entry))) << entry.name;
        }
    }
}

} // namespace
} // namespace morvale
