// Stored runs replayed in one main window after whatever ran there before: runs of every
// landscape kind (formula, random, patches, a season picture) and all eight move rules, opened
// as the lab's double-click opens them, between runs seeded from the clock and window sweeps.
// Each Start must end with the stored figures and the state the run's own fresh world left.
// Runs on Qt's offscreen platform.
#include "support/BmpFile.hpp"
#include "support/TemporaryFolder.hpp"

#include "drive/StoredPlan.hpp"
#include "picture/PictureFile.hpp"
#include "records/Catalog.hpp"
#include "store/StoreReader.hpp"
#include "window/MainWindow.hpp"
#include "window/QtTestWindows.hpp"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvale {
namespace {

// 5 landscapes x 8 move rules; at ration 12 every run ends within 50,000 iterations.
constexpr int StoredRuns = 40;

class MainWindowReplay : public ::testing::Test {
protected:
    MainWindowReplay()
    {
        const std::string picture = folder.File("fall.bmp");
        test::WriteBmp(picture, 120, 120);
        drive::StoredPlanRequest request;
        request.plan = {
            "[experiment]\nseed = 5\nreplicates = 1\nmax_iterations = 2000000\n"
            "[factors]\n"
            "landscape = [\"cone\", \"random\", \"patches\", \"noisy-sine\", \"fall\"]\n"
            "move = [0, 1, 2, 3, 4, 5, 6, 7]\nration = 12\npopulation = 10\n"
            "patches = 3\nfall = \"" +
                picture + "\"\n",
            "replay.toml"};
        request.storePath = folder.File("replay.sqlite");
        request.jobs = 2;
        drive::Watcher watcher;
        drive::RunPlanIntoStore(request, &LoadPictureFile, watcher);
        StoreReader(request.storePath).ForEachRun([this](const StoredRun& run) {
            stored.push_back(run);
        });
        window.show();
    }

    void Press(const char* button)
    {
        QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // What a user does between replays: a run of another landscape seeded from the clock (its
    // patches draw deviates from the source nothing seeds), then a sweep of the window's own.
    void RunSomethingElse(int landscape)
    {
        window.ReleaseSeed();
        main.form.SelectItem(ComboBoxId::Resource, landscape);
        main.form.TypeText(EditId::Ration, "9");
        main.form.TypeText(EditId::InitialPopulation, "17");
        Press("ButtonStart");
        main.form.SelectItem(ComboBoxId::Resource, Landscapes().Index("zero"));
        main.form.TypeText(EditId::Increment, "2");
        Press("ButtonMultipleRunsStart");
        ASSERT_GT(main.world->Runs, 0);
    }
    void Replay(const StoredRun& run)
    {
        SCOPED_TRACE(run.landscape + " " + run.move);
        window.OpenRun(run.row.values, run.row.outcome.seed);
        Press("ButtonStart");
        EXPECT_TRUE(main.host.errors.empty()) << main.host.errors.front();
        test::ExpectTheWorldRepeats(*main.world, run);
    }

    TemporaryFolder folder;
    std::vector<StoredRun> stored;
    test::QuietMainWindow main;
    MainWindow& window = main.window;
};

TEST_F(MainWindowReplay, EveryStoredRunRepeatsAfterOtherRunsAndSweeps)
{
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(StoredRuns));
    for (const StoredRun& run : stored) {
        ASSERT_TRUE(run.row.outcome.error.empty()) << run.row.outcome.error;
        ASSERT_FALSE(run.row.outcome.hitMaxIterations);
    }
    // Backwards, so that every rule follows another rule's run and every kind another kind's.
    std::reverse(stored.begin(), stored.end());
    const int patches = Landscapes().Index("patches");
    for (std::size_t index = 0; index < stored.size(); ++index) {
        if (index % 8 == 0) {
            RunSomethingElse(patches);
        }
        Replay(stored[index]);
    }
}

TEST_F(MainWindowReplay, StartRepeatsTheRunAgainAndAgainWhileItsSeedIsFixed)
{
    const auto patchesRun = std::find_if(stored.begin(), stored.end(), [](const StoredRun& run) {
        return run.landscape == "patches" && run.move == "maximum-food";
    });
    ASSERT_NE(patchesRun, stored.end());
    Replay(*patchesRun);
    // Start again, and the same row double-clicked again: the same run each time.
    Press("ButtonStart");
    test::ExpectTheWorldRepeats(*main.world, *patchesRun);
    Replay(*patchesRun);
    EXPECT_TRUE(window.SeedFixed());
    auto* release = window.findChild<QPushButton*>(QStringLiteral("ButtonReleaseSeed"));
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(release->isVisible());
    EXPECT_TRUE(release->text().startsWith(
        QStringLiteral("seed %1 fixed by the lab").arg(patchesRun->row.outcome.seed)));

    QTest::mouseClick(release, Qt::LeftButton);
    EXPECT_FALSE(window.SeedFixed());
    EXPECT_FALSE(release->isVisible());
    EXPECT_EQ(main.world->SeedClock, &World::DefaultClock());
}

} // namespace
} // namespace morvale
