// The lab's results view on Qt's offscreen platform: it follows a store while runs are added,
// filters and sorts its table, shows capped runs as capped, exports the same files as the
// command line, and a double-clicked run opened in the main window repeats the stored run.
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "drive/Drivers.hpp"
#include "drive/StoredPlan.hpp"
#include "form/Form.hpp"
#include "records/Catalog.hpp"
#include "records/RecordColumns.hpp"
#include "sound/SoundPlayer.hpp"
#include "store/RunStore.hpp"
#include "window/LabResultsView.hpp"
#include "window/MainWindow.hpp"
#include "window/PlotView.hpp"
#include "window/QtHost.hpp"
#include "window/QtTestWindows.hpp"
#include "world/World.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace morvale {
namespace {

int Column(const char* name)
{
    return static_cast<int>(ColumnIndex(name).value());
}

// Pumps the event loop until `done` holds or a minute has passed (a loaded machine is slow,
// never this slow); the caller checks `done` again.
void PumpUntil(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        QTest::qWait(20);
    }
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows written by hand: three rations of two replicates, the second replicate of ration 100
// capped.
const std::string HandPlan = "[experiment]\nseed = 3\nreplicates = 2\nmax_iterations = 50\n"
                             "[factors]\nration = [5, 30, 100]\nlandscape = 'uniform'\n";

RunRecord HandRow(std::int64_t point, std::int32_t replicate)
{
    static const std::int32_t rations[] = {5, 30, 100};
    RunRecord row;
    row.point = point;
    row.replicate = replicate;
    row.values.landscape = Landscapes().Find("uniform").value();
    row.values.ration = rations[point];
    row.outcome.seed = 100 * point + replicate;
    row.outcome.efficiency = static_cast<std::int32_t>(10 * point + replicate);
    row.outcome.iterations = point == 2 && replicate == 2 ? 51 : 20;
    row.outcome.hitMaxIterations = point == 2 && replicate == 2;
    return row;
}

class LabResultsViewTest : public ::testing::Test {
protected:
    LabResultsViewTest() : store(path, ParsePlan(HandPlan, "hand.toml"), HandPlan, 1) {}

    void Write(const std::vector<std::pair<std::int64_t, std::int32_t>>& runs)
    {
        for (const auto& [point, replicate] : runs) {
            store.Record(HandRow(point, replicate));
        }
        store.Commit();
    }
    QString Cell(int row, const char* column)
    {
        return view.Table()->model()->index(row, Column(column)).data().toString();
    }

    TemporaryFolder folder;
    std::string path = folder.File("hand.sqlite");
    RunStore store;
    LabResultsView view;
};

TEST_F(LabResultsViewTest, TheTableGrowsAsTheWriterCommitsRuns)
{
    Write({{0, 1}, {1, 2}});
    view.Follow(path);
    PumpUntil([this] { return view.Runs().rowCount() == 2; });
    ASSERT_EQ(view.Runs().rowCount(), 2);
    EXPECT_EQ(view.ProgressText().toStdString(), "2 / 6 runs stored");
    EXPECT_FALSE(view.EfficiencyImage().isNull());

    Write({{2, 1}, {2, 2}, {0, 2}});
    PumpUntil([this] { return view.Runs().rowCount() == 5; });
    ASSERT_EQ(view.Runs().rowCount(), 5);
    EXPECT_EQ(view.ProgressText().left(17).toStdString(), "5 / 6 runs stored");
    // Every run once, in the order they were first read.
    EXPECT_EQ(Cell(0, "point"), "0");
    EXPECT_EQ(Cell(1, "point"), "1");

    Write({{1, 1}});
    view.LookNow();
    EXPECT_EQ(view.Runs().rowCount(), 6);
    EXPECT_EQ(view.ProgressText().toStdString(), "6 / 6 runs stored, complete");
}

// The hand-written store keeps no series: their exports stay disabled, the others do not.
TEST_F(LabResultsViewTest, SeriesExportsAreDisabledForAStoreWithoutSeries)
{
    Write({{0, 1}});
    view.Follow(path);
    view.LookNow();
    for (const auto& [text, enabled] : {std::pair{"Runs CSV...", true},
                                        {"Summary CSV...", true},
                                        {"Series CSV...", false},
                                        {"Efficiency plot...", true},
                                        {"Series plot...", false}}) {
        QPushButton* button = test::ButtonCaptioned(view, text);
        ASSERT_NE(button, nullptr) << text;
        EXPECT_EQ(button->isEnabled(), enabled) << text;
    }
}

TEST_F(LabResultsViewTest, SortsNumbersAsNumbersAndFiltersByAFactorsValue)
{
    Write({{2, 1}, {0, 1}, {1, 1}, {2, 2}, {0, 2}});
    view.Follow(path);
    view.LookNow();
    view.Table()->sortByColumn(Column("ration"), Qt::AscendingOrder);
    std::vector<std::string> rations;
    for (int row = 0; row < view.Table()->model()->rowCount(); ++row) {
        rations.push_back(Cell(row, "ration").toStdString());
    }
    EXPECT_EQ(rations, (std::vector<std::string>{"5", "5", "30", "100", "100"}));

    QComboBox* ration = view.FactorFilter(Column("ration"));
    ASSERT_NE(ration, nullptr);
    EXPECT_FALSE(ration->isHidden());
    // One landscape only: nothing to choose.
    EXPECT_TRUE(view.FactorFilter(Column("landscape"))->isHidden());
    QStringList items;
    for (int i = 0; i < ration->count(); ++i) {
        items << ration->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"any ration", "5", "30", "100"}));

    ration->setCurrentIndex(ration->findText("100"));
    ASSERT_EQ(view.Table()->model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, "ration"), "100");
    EXPECT_EQ(Cell(1, "ration"), "100");
    // A run that arrives while the filter is set shows when it matches.
    Write({{1, 2}});
    view.LookNow();
    EXPECT_EQ(view.Table()->model()->rowCount(), 2);
    ration->setCurrentIndex(0);
    EXPECT_EQ(view.Table()->model()->rowCount(), 6);
}

TEST_F(LabResultsViewTest, ACappedRunShowsAsCappedAndARunThatEndedDoesNot)
{
    Write({{2, 1}, {2, 2}});
    view.Follow(path);
    view.LookNow();
    const QAbstractItemModel& runs = view.Runs();
    for (int row = 0; row < runs.rowCount(); ++row) {
        const bool capped = runs.index(row, Column("replicate")).data().toInt() == 2;
        const QModelIndex flag = runs.index(row, Column("hit_max_iterations"));
        EXPECT_EQ(flag.data().toString(), capped ? "capped" : "") << row;
        EXPECT_EQ(runs.index(row, Column("efficiency")).data(Qt::BackgroundRole).isValid(), capped)
            << row;
        EXPECT_EQ(flag.data(Qt::ToolTipRole).toString().contains("max_iterations"), capped);
    }
}

TEST_F(LabResultsViewTest, AFailedRunStoredAgainByAResumeReplacesItsRow)
{
    RunRecord failed = HandRow(1, 1);
    failed.outcome.error = "Division by zero";
    store.Record(failed);
    Write({{0, 1}});
    view.Follow(path);
    view.LookNow();
    ASSERT_EQ(view.Runs().rowCount(), 2);
    const auto errorOfPoint1 = [this] {
        for (int row = 0; row < view.Runs().rowCount(); ++row) {
            if (view.Runs().Run(row).row.point == 1) {
                return LabRunsModel::CellText(view.Runs().Run(row), Column("error"));
            }
        }
        return QStringLiteral("missing");
    };
    EXPECT_EQ(errorOfPoint1(), "Division by zero");
    Write({{1, 1}});
    view.LookNow();
    EXPECT_EQ(view.Runs().rowCount(), 2);
    EXPECT_EQ(errorOfPoint1(), "");
}

TEST_F(LabResultsViewTest, AStoreMadeAfterTheViewFollowsItIsShownOnceItIsThere)
{
    const std::string later = folder.File("later.sqlite");
    view.Follow(later);
    view.LookNow();
    EXPECT_TRUE(view.ProgressText().startsWith("Cannot read the store: "))
        << view.ProgressText().toStdString();
    EXPECT_TRUE(view.ProgressText().contains(QString::fromStdString(later)));
    RunStore laterStore(later, ParsePlan(HandPlan, "hand.toml"), HandPlan, 1);
    laterStore.Record(HandRow(1, 1));
    laterStore.Commit();
    PumpUntil([this] { return view.Runs().rowCount() == 1; });
    EXPECT_EQ(view.ProgressText().toStdString(), "1 / 6 runs stored");
}

// A small experiment run for real, with series: two landscapes, three moves, two rations, two
// replicates. Maximum-food runs outlast the bound and are capped; the others end.
const std::string RealPlan = "[experiment]\nseed = 11\nreplicates = 2\nmax_iterations = 200\n"
                             "[factors]\nlandscape = ['uniform', 'sine']\n"
                             "move = ['random', 'converge', 'maximum-food']\n"
                             "ration = [5, 10]\npopulation = 10\n[record]\nevery = 10\n";

class RealStore : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder;
        storePath = folder->File("real.sqlite");
        drive::StoredPlanRequest request;
        request.plan = {RealPlan, "real.toml"};
        request.storePath = storePath;
        request.jobs = 1;
        drive::Watcher watcher;
        drive::RunPlanIntoStore(request, {}, watcher);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    static TemporaryFolder* folder;
    static std::string storePath;
};

TemporaryFolder* RealStore::folder = nullptr;
std::string RealStore::storePath;

class LabExportTest : public RealStore {};

TEST_F(LabExportTest, EveryExportIsTheCommandLinesFileByteForByte)
{
    LabResultsView view;
    view.Follow(storePath);
    view.LookNow();
    ASSERT_EQ(view.Runs().rowCount(), 24);
    EXPECT_FALSE(view.SeriesImage().isNull());

    // Folders of their own, so that the files share their names, which a .meta.json holds.
    const TemporaryFolder cliFolder;
    const TemporaryFolder labFolder;
    const auto cli = [&](const std::string& name) { return cliFolder.File(name); };
    const auto lab = [&](const std::string& name) { return labFolder.File(name); };
    QProcess command;
    command.start(QStringLiteral(MORVALE_CLI_PATH),
                  {"export", QString::fromStdString(storePath), "--csv",
                   QString::fromStdString(cli("runs.csv")), "--summary-csv",
                   QString::fromStdString(cli("summary.csv")), "--series-csv",
                   QString::fromStdString(cli("series.csv")), "--plot",
                   QString::fromStdString(cli("efficiency.png")), "--series-plot",
                   QString::fromStdString(cli("series.png"))});
    ASSERT_TRUE(command.waitForFinished(120000));
    ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();

    // Every export through its button and save dialog, which suggests the file's name: a button
    // that wrote another export than its own would not match the command line's file.
    view.chooseSaveFile = [&](const QString&, const QString& suggested, const QString&) {
        return QString::fromStdString(lab(suggested.toStdString()));
    };
    for (const char* text : {"Runs CSV...", "Summary CSV...", "Series CSV...", "Efficiency plot...",
                             "Series plot..."}) {
        QPushButton* button = test::ButtonCaptioned(view, text);
        ASSERT_NE(button, nullptr) << text;
        EXPECT_TRUE(button->isEnabled()) << text;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    for (const char* name :
         {"runs.csv", "summary.csv", "series.csv", "efficiency.png", "series.png",
          "runs.csv.meta.json", "summary.csv.meta.json", "series.csv.meta.json"}) {
        const std::string expected = FileText(cli(name));
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(FileText(lab(name)) == expected) << name;
    }
}

// With a filter chosen, the exports hold the runs the table shows, and nothing else: here the
// sine landscape's 12 of the store's 24 runs, in the runs, summary and series tables alike.
TEST_F(LabExportTest, WithAFilterChosenTheExportsHoldTheRunsShown)
{
    LabResultsView view;
    view.Follow(storePath);
    view.LookNow();
    const QImage wholeSeries = view.SeriesImage();
    QComboBox* landscape = view.FactorFilter(Column("landscape"));
    ASSERT_NE(landscape, nullptr);
    landscape->setCurrentIndex(landscape->findText(QStringLiteral("sine")));
    ASSERT_GT(landscape->currentIndex(), 0);
    QCoreApplication::processEvents();
    EXPECT_NE(view.SeriesImage(), wholeSeries);

    const TemporaryFolder labFolder;
    view.chooseSaveFile = [&](const QString&, const QString& suggested, const QString&) {
        return QString::fromStdString(labFolder.File(suggested.toStdString()));
    };
    for (const char* text : {"Runs CSV...", "Summary CSV...", "Series CSV..."}) {
        QTest::mouseClick(test::ButtonCaptioned(view, text), Qt::LeftButton);
    }
    // Every table starts with the point; the runs table has the landscape in its third column.
    const auto rows = [](const std::string& path) {
        std::vector<std::vector<std::string>> table;
        std::istringstream lines(FileText(path));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');) {
                fields.push_back(cell);
            }
            table.push_back(fields);
        }
        return table;
    };
    const auto runs = rows(labFolder.File("runs.csv"));
    ASSERT_EQ(runs.size(), 12U);
    std::set<std::string> sinePoints;
    for (const auto& run : runs) {
        EXPECT_EQ(run.at(2), "sine");
        sinePoints.insert(run.at(0));
    }
    const auto summary = rows(labFolder.File("summary.csv"));
    EXPECT_EQ(summary.size(), sinePoints.size());
    for (const auto& point : summary) {
        EXPECT_EQ(point.at(1), "sine");
    }
    const auto series = rows(labFolder.File("series.csv"));
    ASSERT_FALSE(series.empty());
    for (const auto& row : series) {
        EXPECT_EQ(row.at(2), "sine");
    }
}

class LabPlotsTest : public RealStore {};

// The plots are drawn at the size of their panel, so their text keeps its size, and resting
// the mouse on a point tells its values.
TEST_F(LabPlotsTest, APlotIsDrawnAtItsPanelsSizeAndTellsAPointsValues)
{
    LabResultsView view;
    view.Follow(storePath);
    view.LookNow();
    view.resize(1400, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // (PlotView has no meta-object of its own: found by name, as a widget.)
    auto* found = test::Named<QWidget>(view, "LabEfficiencyPlot");
    ASSERT_NE(found, nullptr);
    PlotView& efficiency = *static_cast<PlotView*>(found);
    ASSERT_FALSE(view.EfficiencyImage().isNull());
    EXPECT_EQ(view.EfficiencyImage().size(), efficiency.size());
    const QSize large = efficiency.size();
    view.resize(1000, 620);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.EfficiencyImage().size(), efficiency.size());
    EXPECT_LT(efficiency.width(), large.width());

    QString told;
    for (int y = 0; y < efficiency.height() && told.isEmpty(); y += 2) {
        for (int x = 0; x < efficiency.width() && told.isEmpty(); x += 2) {
            told = efficiency.TextAt(QPoint(x, y));
        }
    }
    EXPECT_TRUE(told.contains(QStringLiteral("ration"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(" runs, "))) << told.toStdString();
    EXPECT_TRUE(efficiency.TextAt(QPoint(2, 2)).isEmpty());
}

// A filter narrows the efficiency plot to the runs the table shows: only the chosen landscape's
// lines are left, with the same points the whole store gives them.
TEST_F(LabPlotsTest, TheFiltersNarrowTheEfficiencyPlotToTheRunsShown)
{
    LabResultsView view;
    view.Follow(storePath);
    view.LookNow();
    view.resize(1400, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto& efficiency = *static_cast<PlotView*>(test::Named<QWidget>(view, "LabEfficiencyPlot"));
    const auto hoverTexts = [&efficiency] {
        std::set<std::string> texts;
        for (const PlotPoint& point : efficiency.Points()) {
            texts.insert(point.text.toStdString());
        }
        return texts;
    };
    const std::set<std::string> all = hoverTexts();
    QComboBox* landscape = view.FactorFilter(Column("landscape"));
    ASSERT_NE(landscape, nullptr);
    const int sine = landscape->findText(QStringLiteral("sine"));
    ASSERT_GT(sine, 0);
    landscape->setCurrentIndex(sine);
    QCoreApplication::processEvents();
    const std::set<std::string> shown = hoverTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), all.size());
    for (const std::string& text : shown) {
        EXPECT_EQ(text.rfind("sine, ", 0), 0U) << text;
        EXPECT_EQ(all.count(text), 1U) << text;
    }
    landscape->setCurrentIndex(0);
    EXPECT_EQ(hoverTexts(), all);
}

struct OpenCase {
    std::string name;
    std::string landscape;
    std::string move;
};
using test::PrintTo;

class LabOpenRunTest : public RealStore, public ::testing::WithParamInterface<OpenCase> {};

// Double-clicking a stored run that ended sets the main window to it; Start then ends with the
// stored figures and the state a fresh run of the same settings and seed leaves.
TEST_P(LabOpenRunTest, StartInTheMainWindowRepeatsTheDoubleClickedRun)
{
    LabResultsView view;
    view.Follow(storePath);
    view.LookNow();
    QTableView* table = view.Table();
    int row = -1;
    for (int i = 0; i < table->model()->rowCount() && row < 0; ++i) {
        const auto text = [&](const char* column) {
            return table->model()->index(i, Column(column)).data().toString().toStdString();
        };
        if (text("landscape") == GetParam().landscape && text("move") == GetParam().move &&
            text("hit_max_iterations").empty() && text("error").empty()) {
            row = i;
        }
    }
    ASSERT_GE(row, 0) << "no run of " << GetParam().name << " ended in the store";

    test::QuietMainWindow main;
    MainWindow& window = main.window;
    test::QuietHost& host = main.host;
    const std::unique_ptr<World>& world = main.world;
    window.show();
    std::optional<StoredRun> opened;
    view.onOpenRun = [&](const StoredRun& run) {
        opened = run;
        window.OpenRun(run.row.values, run.row.outcome.seed);
    };
    view.resize(1200, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    table->scrollTo(table->model()->index(row, 0));
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    // A double-click as the platform delivers it: press, release, then the double-click event.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->row.point, view.Runs().Run(row).row.point);
    ASSERT_EQ(opened->row.replicate, view.Runs().Run(row).row.replicate);

    QTest::mouseClick(window.findChild<QPushButton*>("ButtonStart"), Qt::LeftButton);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(opened->landscape, GetParam().landscape);
    EXPECT_EQ(opened->move, GetParam().move);
    test::ExpectTheWorldRepeats(*world, *opened);
}

INSTANTIATE_TEST_SUITE_P(StoredRuns, LabOpenRunTest,
                         ::testing::Values(OpenCase{"UniformRandom", "uniform", "random"},
                                           OpenCase{"SineConverge", "sine", "converge"},
                                           OpenCase{"UniformConverge", "uniform", "converge"}),
                         test::RowName());

TEST(LabOpenRun, ARunTheWindowCannotHoldIsRefusedWithTheReason)
{
    test::QuietMainWindow main;
    MainWindow& window = main.window;
    const std::unique_ptr<World>& world = main.world;
    PlanPoint point;
    point.ration = 45;
    try {
        window.OpenRun(point, 9);
        ADD_FAILURE() << "a ration past the bar was taken";
    } catch (const InputError& error) {
        EXPECT_STREQ(error.what(),
                     "the run's ration 45 cannot be set in the window (its bar stops at 30)");
    }
    // The refused run's seed never reached the clock.
    EXPECT_EQ(world->SeedClock, &World::DefaultClock());
}

} // namespace
} // namespace morvale
