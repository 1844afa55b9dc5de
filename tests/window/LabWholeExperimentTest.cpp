// A whole experiment driven through the lab as a user drives it, from the main window's Lab
// button: a plan typed into the editor and saved, Start, Pause, Resume, the end, the runs and
// summary exported through their buttons, and a double-clicked run opened in the main window,
// where Start repeats it. Runs on Qt's offscreen platform and, from ctest, also in a real X
// window system on a virtual screen (xvfb-run).
#include "records/Catalog.hpp"
#include "records/RecordColumns.hpp"
#include "store/StoreReader.hpp"
#include "support/TemporaryFolder.hpp"
#include "window/LabResultsView.hpp"
#include "window/LabWindow.hpp"
#include "window/MainWindow.hpp"
#include "window/QtTestWindows.hpp"
#include "world/World.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

// 2 landscapes x 2 moves x 3 rations x 2 replicates. Runs at ration 0 never end and go on to the
// iteration bound, a good part of a second each, which leaves time to pause the plan; the others
// end within a few hundred iterations, so a run opened in the window is short.
constexpr int PlanRuns = 24;
constexpr int WaitMilliseconds = 120000;

class LabWholeExperiment : public ::testing::Test {
protected:
    LabWholeExperiment()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <typename Widget> Widget* Find(const char* name)
    {
        return test::Named<Widget>(*lab, name);
    }
    void Type(const char* field, const QString& text) { test::TypeInto(*lab, field, text); }
    void Tick(const char* list, const char* name, Qt::CheckState state = Qt::Checked)
    {
        const auto& names = std::string(list) == "LabLandscapes" ? Landscapes() : Moves();
        Find<QListWidget>(list)->item(names.Index(name))->setCheckState(state);
    }
    void Click(const char* button) { test::ClickOn(*lab, button); }
    bool WaitForState(LabWindow::State state)
    {
        return QTest::qWaitFor([this, state] { return lab->CurrentState() == state; },
                               WaitMilliseconds);
    }
    // What `morvale-cli export` writes of the store.
    void ExportByTheCommandLine(const std::string& store, const std::string& runs,
                                const std::string& summary)
    {
        QProcess cli;
        cli.start(QStringLiteral(MORVALE_CLI_PATH),
                  {QStringLiteral("export"), QString::fromStdString(store), QStringLiteral("--csv"),
                   QString::fromStdString(runs), QStringLiteral("--summary-csv"),
                   QString::fromStdString(summary)});
        ASSERT_TRUE(cli.waitForFinished(WaitMilliseconds));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    }

    TemporaryFolder folder;
    test::QuietMainWindow main;
    MainWindow& window = main.window;
    std::unique_ptr<World>& world = main.world;
    test::QuietHost& host = main.host;
    LabWindow* lab = nullptr;
    std::vector<std::string> told;
};

TEST_F(LabWholeExperiment, PlanStartPauseResumeFinishExportAndOpenARun)
{
    // The lab, from the main window's button.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonLab")), Qt::LeftButton);
    lab = window.Lab();
    ASSERT_NE(lab, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lab));
    lab->SetTeller([this](const QString& text) { told.push_back(text.toStdString()); });
    // The plan below is typed into the empty plan, not the template the lab opens on.
    lab->NewPlan(drive::PlanDraft{});

    // The plan, typed in.
    Type("LabSeed", QStringLiteral("23"));
    Type("LabReplicates", QStringLiteral("2"));
    Type("LabMaxIterations", QStringLiteral("3000000"));
    Tick("LabLandscapes", "uniform");
    Tick("LabLandscapes", "sine");
    Find<QListWidget>("LabLandscapes")->item(0)->setCheckState(Qt::Unchecked);
    Tick("LabMoves", "random");
    Tick("LabMoves", "converge");
    Find<QListWidget>("LabMoves")->item(0)->setCheckState(Qt::Unchecked);
    Type("LabRation", QStringLiteral("0, 5, 10"));
    Find<QSpinBox>("LabWorkers")->setValue(1);
    EXPECT_TRUE(Find<QLabel>("LabRunCount")
                    ->text()
                    .startsWith(QStringLiteral("24 runs = 12 points x 2 replicates")))
        << Find<QLabel>("LabRunCount")->text().toStdString();
    const std::string planPath = folder.File("whole.toml");
    ASSERT_TRUE(lab->SavePlan(planPath));

    // Start, pause while runs remain, resume, and the end.
    Click("LabStart");
    ASSERT_EQ(lab->CurrentState(), LabWindow::State::Running);
    EXPECT_EQ(Find<QTabWidget>("LabTabs")->currentWidget(), &lab->Results());
    ASSERT_TRUE(QTest::qWaitFor([this] { return lab->RunsStored() > 0; }, WaitMilliseconds));
    Click("LabPause");
    ASSERT_TRUE(WaitForState(LabWindow::State::Paused));
    const std::int64_t atPause = lab->RunsStored();
    EXPECT_LT(atPause, PlanRuns);
    lab->Results().LookNow();
    EXPECT_EQ(lab->Results().Runs().rowCount(), atPause);
    Click("LabResume");
    ASSERT_TRUE(WaitForState(LabWindow::State::Editing));
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(lab->RunsStored(), PlanRuns);
    lab->Results().LookNow();
    ASSERT_EQ(lab->Results().Runs().rowCount(), PlanRuns);
    EXPECT_FALSE(lab->Results().EfficiencyImage().isNull());

    // The runs and the summary through their buttons: the command line's own files.
    const std::string store = lab->StorePath();
    lab->Results().chooseSaveFile = [this](const QString&, const QString& suggested,
                                           const QString&) {
        return QString::fromStdString(folder.File("lab-" + suggested.toStdString()));
    };
    QTest::mouseClick(test::ButtonCaptioned(lab->Results(), "Runs CSV..."), Qt::LeftButton);
    QTest::mouseClick(test::ButtonCaptioned(lab->Results(), "Summary CSV..."), Qt::LeftButton);
    EXPECT_TRUE(told.empty()) << told.front();
    ExportByTheCommandLine(store, folder.File("cli-runs.csv"), folder.File("cli-summary.csv"));
    EXPECT_EQ(ReadBytes(folder.File("lab-runs.csv")), ReadBytes(folder.File("cli-runs.csv")));
    EXPECT_EQ(ReadBytes(folder.File("lab-summary.csv")), ReadBytes(folder.File("cli-summary.csv")));

    // A run that ended, double-clicked, opens in the main window; Start there repeats it.
    QTableView* table = lab->Results().Table();
    const auto text = [table](int row, const char* column) {
        const auto index = ColumnIndex(column).value();
        return table->model()->index(row, static_cast<int>(index)).data().toString();
    };
    int row = -1;
    for (int i = 0; i < table->model()->rowCount() && row < 0; ++i) {
        if (text(i, "landscape") == "sine" && text(i, "move") == "converge" &&
            text(i, "ration") == "10" && text(i, "replicate") == "2") {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    table->scrollTo(table->model()->index(row, 0));
    const QPoint cell = table->visualRect(table->model()->index(row, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("EditRation"))->text().trimmed(),
              QStringLiteral("10"));

    std::optional<StoredRun> stored;
    StoreReader(store).ForEachRun([&stored](const StoredRun& run) {
        if (run.landscape == "sine" && run.move == "converge" && run.row.values.ration == 10 &&
            run.row.replicate == 2) {
            stored = run;
        }
    });
    ASSERT_TRUE(stored.has_value());
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ButtonStart")),
                      Qt::LeftButton);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    test::ExpectTheWorldRepeats(*world, *stored);
}

} // namespace
} // namespace morvale
