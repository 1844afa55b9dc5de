// A search plan in the lab on Qt's offscreen platform: opened, its search shown and kept, run
// with Start to its re-checked front, its progress told in generations and evaluations, its
// convergence and front plots drawn, and its runs listed as any store's; a double-clicked row,
// a candidate's or the re-check's, replays in the main window exactly as it was stored.
#include "window/LabWindow.hpp"

#include "store/StoreReader.hpp"
#include "support/TemporaryFolder.hpp"
#include "window/LabResultsView.hpp"
#include "window/MainWindow.hpp"
#include "window/QtTestWindows.hpp"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

constexpr int WaitMilliseconds = 120000;

// Two objectives over 16 points: two generations of 8 and a front re-checked, 36 runs at most,
// each ending well within its bound.
const char* const SearchPlan = R"([experiment]
seed = 9
max_iterations = 2000000
[factors]
landscape = "cone"
ration = [10, 12]
population = { from = 5, to = 12 }
[search]
maximise = "efficiency"
minimise = "days"
generations = 1
generation_size = 8
replicates = 2
recheck = 2
recheck_replicates = 2
)";

// The plots draw their axes, grid and text in grey and black; only the data is in colour.
int ColouredPixels(const QImage& image)
{
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            coloured += QColor(image.pixel(x, y)).hsvSaturation() > 100 ? 1 : 0;
        }
    }
    return coloured;
}

TEST(LabSearch, StartRunsTheSearchToItsFrontWithBothPlotsAndItsRunsReplay)
{
    const TemporaryFolder folder;
    const std::string planPath = folder.File("search.toml");
    WriteBytes(planPath, SearchPlan);
    LabWindow lab;
    std::vector<std::string> told;
    lab.SetTeller([&told](const QString& text) { told.push_back(text.toStdString()); });
    lab.resize(1400, 900);
    lab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lab));
    lab.OpenPlan(planPath);
    ASSERT_TRUE(told.empty()) << told.front();
    // The search is shown, and its replicates are its table's.
    EXPECT_TRUE(test::Named<QLabel>(lab, "LabDesign")
                    ->text()
                    .startsWith(QStringLiteral(
                        "search: maximise efficiency, minimise days; 16 evaluations")));
    EXPECT_FALSE(test::Named<QLineEdit>(lab, "LabReplicates")->isEnabled());
    test::Named<QSpinBox>(lab, "LabWorkers")->setValue(2);

    lab.Start();
    ASSERT_EQ(lab.CurrentState(), LabWindow::State::Running);
    ASSERT_TRUE(QTest::qWaitFor([&lab] { return lab.CurrentState() == LabWindow::State::Editing; },
                                WaitMilliseconds));
    ASSERT_TRUE(told.empty()) << told.front();
    LabResultsView& results = lab.Results();
    // The re-check's table comes after its runs; the view's next looks find it.
    ASSERT_TRUE(
        QTest::qWaitFor([&results] { return !results.FrontImage().isNull(); }, WaitMilliseconds));
    const std::optional<drive::SearchStanding>& standing = results.Search();
    ASSERT_TRUE(standing.has_value());
    EXPECT_EQ(standing->generationsDone, 2);
    EXPECT_EQ(standing->evaluations, 16);
    EXPECT_TRUE(standing->rechecked);
    EXPECT_TRUE(results.ProgressText().startsWith(
        QStringLiteral("generation 2 of 2, 16 of 16 evaluations")))
        << results.ProgressText().toStdString();
    EXPECT_GT(ColouredPixels(results.ConvergenceImage()), 50);
    EXPECT_GT(ColouredPixels(results.FrontImage()), 50);
    // Done: nothing is left to resume.
    EXPECT_FALSE(test::Named<QPushButton>(lab, "LabResume")->isEnabled());

    // The table holds every run of the store, and a double-click hands on the row's run.
    const StoreReader reader(lab.StorePath());
    std::vector<StoredRun> stored;
    reader.ForEachRun([&stored](const StoredRun& run) { stored.push_back(run); });
    ASSERT_EQ(results.Runs().rowCount(), static_cast<int>(stored.size()));
    ASSERT_FALSE(stored.empty());
    test::QuietMainWindow main;
    main.window.show();
    std::optional<StoredRun> opened;
    lab.SetRunOpener([&opened, &main](const StoredRun& run) {
        opened = run;
        main.window.OpenRun(run.row.values, run.row.outcome.seed);
    });
    QTableView* table = results.Table();
    const auto* filter = qobject_cast<const QSortFilterProxyModel*>(table->model());
    ASSERT_NE(filter, nullptr);
    // A candidate's run of the first generation and a run of the re-check.
    for (const int row : {0, table->model()->rowCount() - 1}) {
        SCOPED_TRACE(row);
        opened.reset();
        const QModelIndex cell = table->model()->index(row, 0);
        table->scrollTo(cell);
        const QPoint at = table->visualRect(cell).center();
        // A double-click as the platform delivers it: press, release, then the double-click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(opened.has_value());
        const StoredRun& shown = results.Runs().Run(filter->mapToSource(cell).row());
        ASSERT_EQ(opened->row.point, shown.row.point);
        ASSERT_EQ(opened->row.replicate, shown.row.replicate);
        ASSERT_FALSE(opened->row.outcome.hitMaxIterations);
        test::ClickOn(main.window, "ButtonStart");
        EXPECT_TRUE(main.host.errors.empty()) << main.host.errors.front();
        test::ExpectTheWorldRepeats(*main.world, *opened);
    }
}

} // namespace
} // namespace morvale
