// The experiment lab on Qt's offscreen platform: a plan typed into its fields, started, paused,
// resumed and finished gives the runs table that `morvale-cli experiment` gives for the same
// plan file; a store of another plan offers a new store or reading it; closing during a run
// asks and keeps the finished runs, which a new lab resumes; a store that cannot be written
// stops the run with a message; one shard runs into its own store as the command line's shard
// does; a bad entry keeps Start disabled; and the main window opens the lab from a button placed
// where no control is, and from F3.
#include "window/LabWindow.hpp"

#include "drive/Export.hpp"
#include "drive/StoredPlan.hpp"
#include "form/Layout.hpp"
#include "plans/Shards.hpp"
#include "records/Catalog.hpp"
#include "store/StoreReader.hpp"
#include "support/CsvRows.hpp"
#include "support/TemporaryFolder.hpp"
#include "window/LabMemory.hpp"
#include "window/LabPlanEditor.hpp"
#include "window/LabResultsView.hpp"
#include "window/MainWindow.hpp"
#include "window/QtTestWindows.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

// Long enough for one worker to be caught between its first and last runs, short enough for CI:
// 2 landscapes x 2 populations x 3 rations x 2 replicates = 24 runs, those at ration 0 going on
// to the iteration bound (tens of milliseconds each).
constexpr int PlanRuns = 24;
constexpr int WaitMilliseconds = 60000;

// The runs table's rows, without wall_seconds (the one column a rerun changes).
std::vector<test::CsvRow> RunRows(const std::string& csvPath)
{
    std::vector<test::CsvRow> rows = test::ReadCsv(csvPath);
    for (test::CsvRow& row : rows) {
        EXPECT_EQ(row.erase("wall_seconds"), 1U);
    }
    return rows;
}

std::string FirstLine(const std::string& path)
{
    const std::string text = ReadBytes(path);
    return text.substr(0, text.find('\n'));
}

class LabWindowTest : public ::testing::Test {
protected:
    LabWindowTest()
    {
        Configure(*lab);
        // The plans below are typed into the empty plan, not the template the lab opens on.
        lab->NewPlan(drive::PlanDraft{});
        lab->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lab.get()));
    }

    void Configure(LabWindow& window)
    {
        window.SetTeller([this](const QString& text) { told.push_back(text.toStdString()); });
        window.SetAsker([this](const QString& text, const QStringList& choices) {
            asked.push_back(text.toStdString());
            askedChoices = choices;
            return answer;
        });
    }

    template <typename Widget> Widget* Find(const char* name)
    {
        return test::Named<Widget>(*lab, name);
    }
    void Type(const char* field, const QString& text) { test::TypeInto(*lab, field, text); }
    void Click(const char* button) { test::ClickOn(*lab, button); }
    void Tick(const char* list, int row)
    {
        Find<QListWidget>(list)->item(row)->setCheckState(Qt::Checked);
    }

    // The test plan, typed into the editor as a user would.
    void TypeThePlan()
    {
        Type("LabSeed", QStringLiteral("11"));
        Type("LabReplicates", QStringLiteral("2"));
        Type("LabMaxIterations", QStringLiteral("1000000"));
        Tick("LabLandscapes", Landscapes().Index("cone"));
        Tick("LabLandscapes", Landscapes().Index("funnel"));
        Find<QListWidget>("LabLandscapes")->item(0)->setCheckState(Qt::Unchecked);
        Type("LabPopulation", QStringLiteral("5, 10"));
        Type("LabRation", QStringLiteral("0 to 2"));
        auto* workers = lab->findChild<QSpinBox*>(QStringLiteral("LabWorkers"));
        ASSERT_NE(workers, nullptr);
        workers->setValue(1);
    }

    bool WaitForState(LabWindow& window, LabWindow::State state)
    {
        return QTest::qWaitFor([&window, state] { return window.CurrentState() == state; },
                               WaitMilliseconds);
    }

    TemporaryFolder folder;
    std::string planPath = folder.File("plan.toml");
    std::unique_ptr<LabWindow> lab = std::make_unique<LabWindow>();
    std::vector<std::string> told;
    std::vector<std::string> asked;
    QStringList askedChoices;
    int answer = -1;
};

TEST_F(LabWindowTest, PausedResumedAndFinishedGivesTheCommandLinesRunsRowForRow)
{
    TypeThePlan();
    EXPECT_EQ(Find<QLabel>("LabRunCount")->text().section(QStringLiteral("  "), 0, 0),
              QStringLiteral("24 runs = 12 points x 2 replicates"));
    ASSERT_TRUE(lab->SavePlan(planPath));
    Click("LabStart");
    ASSERT_EQ(lab->CurrentState(), LabWindow::State::Running);
    EXPECT_FALSE(Find<QPushButton>("LabStart")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return lab->RunsStored() > 0; }, WaitMilliseconds));
    Click("LabPause");
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Paused)) << told.size();
    const std::int64_t atPause = lab->RunsStored();
    EXPECT_GT(atPause, 0);
    EXPECT_LT(atPause, PlanRuns);
    EXPECT_TRUE(Find<QPushButton>("LabResume")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("LabRation")->isEnabled());

    Click("LabResume");
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(lab->RunsStored(), PlanRuns);
    EXPECT_EQ(lab->StorePath(), drive::DefaultStorePath(planPath));

    // The same plan file, run by the command line into a store of its own.
    const std::string cliStore = folder.File("cli.sqlite");
    const std::string cliCsv = folder.File("cli.csv");
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(MORVALE_CLI_PATH),
              {QStringLiteral("experiment"), QString::fromStdString(planPath),
               QStringLiteral("--store"), QString::fromStdString(cliStore),
               QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--quiet"),
               QStringLiteral("--csv"), QString::fromStdString(cliCsv)});
    ASSERT_TRUE(cli.waitForFinished(WaitMilliseconds));
    ASSERT_EQ(cli.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string labCsv = folder.File("lab.csv");
    drive::WriteExports(lab->StorePath(), drive::OneExport(&drive::StoreExports::csv, labCsv), {});
    EXPECT_EQ(FirstLine(labCsv), FirstLine(cliCsv));
    const std::vector<test::CsvRow> labRows = RunRows(labCsv);
    ASSERT_EQ(labRows.size(), static_cast<std::size_t>(PlanRuns));
    EXPECT_EQ(labRows, RunRows(cliCsv));
}

// One shard of the plan, run by the lab, is the shard `morvale-cli experiment --shard` runs: in
// the shard's own store, with the same runs; opening that store (or the plan, with the shard
// chosen) shows it as that shard.
TEST_F(LabWindowTest, OneShardRunsIntoTheShardsStoreAsTheCommandLinesShard)
{
    TypeThePlan();
    ASSERT_TRUE(lab->SavePlan(planPath));
    Find<QSpinBox>("LabShardCount")->setValue(3);
    Find<QSpinBox>("LabShardIndex")->setValue(2);
    const Shard shard{2, 3};
    const auto shardRuns = static_cast<std::int64_t>(
        RunsOfShard(ParsePlan(ReadBytes(planPath), planPath), shard).size());
    ASSERT_GT(shardRuns, 0);
    ASSERT_LT(shardRuns, PlanRuns);
    EXPECT_NE(Find<QLabel>("LabRunCount")
                  ->text()
                  .indexOf(QStringLiteral("shard 2 of 3: %1 of them").arg(shardRuns)),
              -1)
        << Find<QLabel>("LabRunCount")->text().toStdString();
    Click("LabStart");
    EXPECT_FALSE(Find<QSpinBox>("LabShardCount")->isEnabled());
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    EXPECT_TRUE(told.empty()) << told.front();
    const std::string store = drive::DefaultStorePath(planPath, shard);
    EXPECT_EQ(lab->StorePath(), store);
    EXPECT_FALSE(std::filesystem::exists(drive::DefaultStorePath(planPath)));
    EXPECT_EQ(lab->RunsInPlan(), shardRuns);
    EXPECT_EQ(lab->RunsStored(), shardRuns);
    const std::optional<StoreShard> held = StoreReader(store).HeldShard();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->shard, shard);

    const std::string cliCsv = folder.File("cli.csv");
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(MORVALE_CLI_PATH),
              {QStringLiteral("experiment"), QString::fromStdString(planPath),
               QStringLiteral("--shard"), QStringLiteral("2/3"), QStringLiteral("--store"),
               QString::fromStdString(folder.File("cli.sqlite")), QStringLiteral("--quiet"),
               QStringLiteral("--csv"), QString::fromStdString(cliCsv)});
    ASSERT_TRUE(cli.waitForFinished(WaitMilliseconds));
    ASSERT_EQ(cli.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const std::string labCsv = folder.File("lab.csv");
    drive::WriteExports(store, drive::OneExport(&drive::StoreExports::csv, labCsv), {});
    EXPECT_EQ(FirstLine(labCsv), FirstLine(cliCsv));
    const std::vector<test::CsvRow> labRows = RunRows(labCsv);
    ASSERT_EQ(labRows.size(), static_cast<std::size_t>(shardRuns));
    EXPECT_EQ(labRows, RunRows(cliCsv));

    // A new lab, whose shard control starts at the whole plan.
    for (const bool byStore : {true, false}) {
        lab = std::make_unique<LabWindow>();
        Configure(*lab);
        EXPECT_EQ(Find<QSpinBox>("LabShardCount")->value(), 1);
        if (byStore) {
            lab->OpenStore(store);
            EXPECT_EQ(lab->PlanPath(), planPath);
        } else {
            Find<QSpinBox>("LabShardCount")->setValue(3);
            Find<QSpinBox>("LabShardIndex")->setValue(2);
            lab->OpenPlan(planPath);
        }
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(lab->StorePath(), store) << byStore;
        EXPECT_EQ(Find<QSpinBox>("LabShardIndex")->value(), 2) << byStore;
        EXPECT_EQ(Find<QSpinBox>("LabShardCount")->value(), 3) << byStore;
        EXPECT_EQ(lab->RunsInPlan(), shardRuns) << byStore;
        EXPECT_EQ(lab->RunsStored(), shardRuns) << byStore;
        EXPECT_FALSE(Find<QPushButton>("LabResume")->isEnabled()) << byStore;
    }
}

struct OtherPlanCase {
    const char* name;
    int answer;
    bool runs;          // the new plan is run
    bool oldStoreMoved; // the old store is kept under a new name
};

class LabOtherPlanTest : public LabWindowTest,
                         public ::testing::WithParamInterface<OtherPlanCase> {};

TEST_P(LabOtherPlanTest, AStoreOfAnotherPlanOffersANewStoreOrReadingIt)
{
    Type("LabReplicates", QStringLiteral("1"));
    ASSERT_TRUE(lab->SavePlan(planPath));
    lab->Start();
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    const std::string store = lab->StorePath();
    const std::string oldHash = StoreReader(store).PlanHash();

    Type("LabRation", QStringLiteral("2, 3"));
    answer = GetParam().answer;
    lab->Start();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_NE(asked.front().find("another plan"), std::string::npos) << asked.front();
    ASSERT_EQ(askedChoices.size(), 2);
    EXPECT_EQ(askedChoices[0],
              QStringLiteral("Start a new store (the old one is kept under a new name)"));
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    EXPECT_TRUE(told.empty()) << told.front();

    const std::string newHash = StoreReader(store).PlanHash();
    EXPECT_EQ(newHash != oldHash, GetParam().runs);
    // The plan file beside the store goes with it: rewritten only when the new plan runs.
    EXPECT_EQ(ParsePlan(ReadBytes(planPath), planPath).hash, newHash);
    if (GetParam().runs) {
        EXPECT_EQ(lab->RunsStored(), 2);
    }
    // The old store is never deleted: renamed beside, or left as it was.
    std::size_t stores = 0;
    for (const std::string& name : folder.Names()) {
        stores += name.rfind("plan", 0) == 0 && name.find(".sqlite") != std::string::npos &&
                  name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos;
    }
    EXPECT_EQ(stores, GetParam().oldStoreMoved ? 2U : 1U);
    EXPECT_NE(Find<QLabel>("LabStorePath")->text().indexOf(QString::fromStdString(store)), -1);
}

INSTANTIATE_TEST_SUITE_P(Answers, LabOtherPlanTest,
                         ::testing::Values(OtherPlanCase{"NewStore", 0, true, true},
                                           OtherPlanCase{"ReadOnly", 1, false, false},
                                           OtherPlanCase{"Cancelled", -1, false, false}),
                         [](const ::testing::TestParamInfo<OtherPlanCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(LabWindowTest, ClosingDuringARunAsksAndANewLabResumesTheStore)
{
    TypeThePlan();
    ASSERT_TRUE(lab->SavePlan(planPath));
    lab->Start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return lab->RunsStored() > 0; }, WaitMilliseconds));

    answer = 1; // keep running
    lab->close();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(askedChoices,
              QStringList({QStringLiteral("Stop and close"), QStringLiteral("Keep running")}));
    EXPECT_TRUE(lab->isVisible());
    EXPECT_NE(lab->CurrentState(), LabWindow::State::Paused);

    answer = 0; // stop and close
    lab->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !lab->isVisible(); }, WaitMilliseconds));
    const std::int64_t kept = lab->RunsStored();
    EXPECT_LT(kept, PlanRuns);
    std::int64_t stored = 0;
    StoreReader(lab->StorePath()).ForEachRun([&stored](const StoredRun&) { ++stored; });
    EXPECT_EQ(stored, kept);

    // The program closed and opened again: a new lab knows only the plan file and the store
    // beside it, whether the plan or the store is opened.
    lab = std::make_unique<LabWindow>();
    Configure(*lab);
    lab->OpenPlan(planPath);
    EXPECT_EQ(lab->RunsStored(), kept);
    EXPECT_EQ(lab->StorePath(), drive::DefaultStorePath(planPath));
    EXPECT_TRUE(Find<QPushButton>("LabResume")->isEnabled());
    lab = std::make_unique<LabWindow>();
    Configure(*lab);
    lab->OpenStore(drive::DefaultStorePath(planPath));
    EXPECT_EQ(lab->RunsStored(), kept);
    EXPECT_EQ(lab->PlanPath(), planPath);
    EXPECT_EQ(Find<QLineEdit>("LabRation")->text(), QStringLiteral("0 to 2"));
    ASSERT_TRUE(Find<QPushButton>("LabResume")->isEnabled());
    Click("LabResume");
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    EXPECT_EQ(lab->RunsStored(), PlanRuns);
    EXPECT_TRUE(told.empty()) << told.front();
}

// A plan file beside the store that no longer holds the store's plan is not the store's: the
// lab shows the plan kept in the store and leaves that file alone.
TEST_F(LabWindowTest, OpenStoreTakesThePlanFromTheStoreWhenTheFileBesideChanged)
{
    Type("LabReplicates", QStringLiteral("1"));
    Type("LabRation", QStringLiteral("3, 4"));
    ASSERT_TRUE(lab->SavePlan(planPath));
    lab->Start();
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    const std::string other = "[factors]\nration = 9\n";
    WriteBytes(planPath, other);

    // In the same lab, whose plan was that file until now.
    lab->OpenStore(drive::DefaultStorePath(planPath));
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(lab->PlanPath(), "");
    EXPECT_EQ(Find<QLineEdit>("LabRation")->text(), QStringLiteral("3, 4"));
    EXPECT_EQ(lab->RunsStored(), 2);
    EXPECT_FALSE(Find<QPushButton>("LabResume")->isEnabled());
    EXPECT_EQ(ReadBytes(planPath), other);
}

TEST_F(LabWindowTest, AStoreThatCannotBeWrittenStopsTheRunWithAMessage)
{
    Type("LabReplicates", QStringLiteral("1"));
    // A folder where the store should be: no store can be made there.
    std::filesystem::create_directory(drive::DefaultStorePath(planPath));
    ASSERT_TRUE(lab->SavePlan(planPath));
    lab->Start();
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told.front().find(drive::DefaultStorePath(planPath)), std::string::npos)
        << told.front();
    EXPECT_EQ(Find<QLabel>("LabError")->text().toStdString(), told.front());

    // A plan cannot be saved into a folder that does not exist; nothing starts.
    EXPECT_FALSE(lab->SavePlan(folder.File("missing/plan.toml")));
    EXPECT_EQ(told.size(), 2U);
}

TEST_F(LabWindowTest, ABadEntryIsMarkedAtItsFieldAndKeepsStartDisabled)
{
    EXPECT_TRUE(Find<QPushButton>("LabStart")->isEnabled());
    // A field's tooltip is its hint until it has a problem, which the tooltip then tells.
    const QString hint = Find<QLineEdit>("LabRation")->placeholderText();
    EXPECT_FALSE(hint.isEmpty());
    EXPECT_EQ(Find<QLineEdit>("LabRation")->toolTip(), hint);
    Type("LabRation", QStringLiteral("5, 200"));
    EXPECT_NE(
        Find<QLineEdit>("LabRation")->toolTip().indexOf(QStringLiteral("200 is out of range")), -1);
    EXPECT_FALSE(Find<QPushButton>("LabStart")->isEnabled());
    EXPECT_NE(
        Find<QLabel>("LabRationProblem")->text().indexOf(QStringLiteral("200 is out of range")),
        -1);
    EXPECT_TRUE(Find<QLabel>("LabPopulationProblem")->text().isEmpty());
    EXPECT_FALSE(lab->SavePlan(planPath));
    EXPECT_FALSE(std::filesystem::exists(planPath));
    Type("LabRation", QStringLiteral("5, 20"));
    EXPECT_TRUE(Find<QPushButton>("LabStart")->isEnabled());
    EXPECT_TRUE(Find<QLabel>("LabRationProblem")->text().isEmpty());
    EXPECT_EQ(Find<QLineEdit>("LabRation")->toolTip(), hint);

    // A picture that is not there is the picture field's problem, in the field's own words.
    const std::string missing = folder.File("nowhere.bmp");
    Type("LabPictureTextfall", QString::fromStdString(missing));
    EXPECT_FALSE(Find<QPushButton>("LabStart")->isEnabled());
    const QString problem = Find<QLabel>("LabPicturefallProblem")->text();
    EXPECT_TRUE(problem.contains(QString::fromStdString("fall: there is no file " + missing)))
        << problem.toStdString();
    EXPECT_FALSE(Find<QLabel>("LabRunCount")->text().contains(QStringLiteral("draft.toml")));
    Find<QLineEdit>("LabPictureTextfall")->clear();
    EXPECT_TRUE(Find<QPushButton>("LabStart")->isEnabled());
}

// Saved under another name, the plan goes with the store beside the new file: the lines below
// the run controls no longer describe the store of the file it was saved as before.
TEST_F(LabWindowTest, SavePlanAsDescribesTheStoreBesideTheNewFile)
{
    TypeThePlan();
    Type("LabReplicates", QStringLiteral("1"));
    ASSERT_TRUE(lab->SavePlan(planPath));
    lab->Start();
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    ASSERT_EQ(lab->StorePath(), drive::DefaultStorePath(planPath));
    const std::string copy = folder.File("copy.toml");
    ASSERT_TRUE(lab->SavePlan(copy));
    EXPECT_EQ(lab->StorePath(), "");
    EXPECT_EQ(lab->RunsStored(), 0);
    const QString storeLine = Find<QLabel>("LabStorePath")->text();
    EXPECT_TRUE(storeLine.contains(QString::fromStdString(drive::DefaultStorePath(copy))))
        << storeLine.toStdString();
    EXPECT_FALSE(Find<QPushButton>("LabResume")->isEnabled());
    // Back under its first name, it is the finished store's plan again.
    ASSERT_TRUE(lab->SavePlan(planPath));
    EXPECT_EQ(lab->StorePath(), drive::DefaultStorePath(planPath));
    EXPECT_EQ(lab->RunsStored(), 12);
    EXPECT_TRUE(told.empty()) << told.front();
}

// The estimate names its workers in good English, one worker included.
TEST_F(LabWindowTest, TheEstimateSaysOnOneWorker)
{
    TypeThePlan();
    auto* count = Find<QLabel>("LabRunCount");
    ASSERT_TRUE(QTest::qWaitFor(
        [count] { return count->text().contains(QStringLiteral("estimated")); }, WaitMilliseconds))
        << count->text().toStdString();
    EXPECT_TRUE(count->text().contains(QStringLiteral(" on 1 worker (")))
        << count->text().toStdString();
    Find<QSpinBox>("LabWorkers")->setValue(2);
    EXPECT_TRUE(count->text().contains(QStringLiteral(" on 2 workers (")))
        << count->text().toStdString();
}

// A new lab opens where the last one left off: its plan and store, its size and place, the
// recent plans and stores, and dialogs in the folders last used (Documents before any).
TEST_F(LabWindowTest, ANewLabOpensTheLastPlanAndStoreAndRemembersFolders)
{
    EXPECT_EQ(LabMemory().DialogFolder(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    TypeThePlan();
    ASSERT_TRUE(lab->SavePlan(planPath));
    lab->Start();
    ASSERT_TRUE(WaitForState(*lab, LabWindow::State::Editing));
    const std::filesystem::path exports = folder.Path() / "exports";
    std::filesystem::create_directory(exports);
    lab->Results().chooseSaveFile = [&exports](const QString&, const QString& suggested,
                                               const QString&) {
        return QString::fromStdString((exports / suggested.toStdString()).string());
    };
    lab->Results().LookNow();
    QTest::mouseClick(test::ButtonCaptioned(lab->Results(), "Runs CSV..."), Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(exports / "runs.csv"));
    lab->resize(1000, 720);
    lab->close();

    lab = std::make_unique<LabWindow>();
    Configure(*lab);
    EXPECT_EQ(lab->PlanPath(), planPath);
    EXPECT_EQ(lab->StorePath(), drive::DefaultStorePath(planPath));
    EXPECT_EQ(lab->RunsStored(), PlanRuns);
    EXPECT_EQ(Find<QLineEdit>("LabRation")->text(), QStringLiteral("0 to 2"));
    EXPECT_EQ(lab->size(), QSize(1000, 720));
    const LabMemory memory;
    EXPECT_EQ(memory.RecentPlans().value(0).toStdString(), planPath);
    EXPECT_EQ(memory.RecentStores().value(0).toStdString(), drive::DefaultStorePath(planPath));
    EXPECT_EQ(memory.DialogFolder().toStdString(), folder.Path().string());
    EXPECT_EQ(memory.ExportFolder().toStdString(), exports.string());
    EXPECT_TRUE(told.empty()) << told.front();
}

// A new user's first lab: the command line's template plan, whose every run ends within its
// bound and eats food, and whose better rule shows an efficiency above 0.
TEST(LabFirstPlan, TheTemplatePlanRunsToUncappedNonZeroResults)
{
    const TemporaryFolder folder;
    LabWindow lab;
    std::vector<std::string> told;
    lab.SetTeller([&told](const QString& text) { told.push_back(text.toStdString()); });
    EXPECT_TRUE(test::Named<QLabel>(lab, "LabRunCount")
                    ->text()
                    .startsWith(QStringLiteral("144 runs = 48 points x 3 replicates")));
    ASSERT_TRUE(lab.SavePlan(folder.File("first.toml")));
    lab.Start();
    ASSERT_TRUE(QTest::qWaitFor([&lab] { return lab.CurrentState() == LabWindow::State::Editing; },
                                WaitMilliseconds));
    EXPECT_TRUE(told.empty()) << told.front();
    ASSERT_EQ(lab.RunsStored(), 144);
    std::int32_t bestEfficiency = 0;
    StoreReader(lab.StorePath()).ForEachRun([&bestEfficiency](const StoredRun& run) {
        const RunFigures& figures = run.row.outcome;
        EXPECT_FALSE(figures.hitMaxIterations) << run.landscape << " " << run.move;
        EXPECT_TRUE(figures.error.empty()) << figures.error;
        EXPECT_LT(figures.presentFood, figures.beginFood) << run.landscape << " " << run.move;
        bestEfficiency = std::max(bestEfficiency, figures.efficiency);
    });
    EXPECT_GT(bestEfficiency, 0);
}

// The main window opens the lab from its Lab button and from F3, and the button sits where the
// layout leaves room: no control of the layout moves or is covered, nor the Series button.
class MainWindowLabTest : public ::testing::Test {
protected:
    MainWindowLabTest()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~MainWindowLabTest() override
    {
        EXPECT_TRUE(main.host.errors.empty()) << main.host.errors.front();
    }

    test::QuietMainWindow main;
    MainWindow& window = main.window;
};

TEST_F(MainWindowLabTest, LabButtonAndF3OpenTheLab)
{
    EXPECT_EQ(window.Lab(), nullptr);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonLab")), Qt::LeftButton);
    ASSERT_NE(window.Lab(), nullptr);
    EXPECT_TRUE(window.Lab()->isVisible());
    EXPECT_TRUE(window.Lab()->isWindow());
    window.Lab()->close();
    EXPECT_FALSE(window.Lab()->isVisible());
    QTest::keyClick(&window, Qt::Key_F3);
    EXPECT_TRUE(window.Lab()->isVisible());
}

// The window's own buttons (the Lab button; the fixed seed's, shown while the lab holds a
// seed) sit in room the layout leaves free.
TEST_F(MainWindowLabTest, TheWindowsOwnButtonsMoveNoControlAndCoverNone)
{
    auto* series = window.findChild<QPushButton*>(QStringLiteral("ButtonSeries"));
    ASSERT_NE(series, nullptr);
    std::vector<QPushButton*> own;
    for (const char* name : {"ButtonLab", "ButtonReleaseSeed"}) {
        own.push_back(window.findChild<QPushButton*>(QLatin1String(name)));
        ASSERT_NE(own.back(), nullptr) << name;
    }
    EXPECT_FALSE(own[0]->geometry().intersects(own[1]->geometry()));
    for (QPushButton* button : own) {
        const std::string name = button->objectName().toStdString();
        EXPECT_EQ(button->parentWidget(), &window) << name;
        EXPECT_TRUE(
            QRect(0, 0, MainForm.clientWidth, MainForm.clientHeight).contains(button->geometry()))
            << name;
        EXPECT_FALSE(button->geometry().intersects(series->geometry())) << name;
        for (const ControlSpec& entry : FormLayout()) {
            auto* widget = window.findChild<QWidget*>(
                QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
            ASSERT_NE(widget, nullptr) << entry.name;
            const QRect place(entry.left, entry.top, entry.width, entry.height);
            EXPECT_EQ(widget->geometry(), place) << entry.name;
            if (entry.parent.empty()) {
                EXPECT_FALSE(button->geometry().intersects(place)) << name << " " << entry.name;
            }
        }
    }
    // Hidden while no seed is fixed: the window then is the one it always was.
    EXPECT_FALSE(own[1]->isVisible());
}

} // namespace
} // namespace morvale
