// Movies from the windows: the main window records its grid as it shows it (started by
// --record's entry point or by its shortcut, written whole only when stopped), and the lab's
// results view saves a movie of the selected run, the same frames as `morvale-cli export
// --movie` makes of it. On Qt's offscreen platform.
#include "support/TemporaryFolder.hpp"

#include "display/GridDisplay.hpp"
#include "drive/StoredPlan.hpp"
#include "window/LabResultsView.hpp"
#include "window/QtTestWindows.hpp"
#include "window/WindowRecorder.hpp"

#include <QAction>
#include <QImage>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morvale {
namespace {

// Directory iteration has no specified order, so the names are sorted: back() can then stand for
// the last frame, and two folders' lists compare directly. The names are bare, without the folder,
// and subfolders are listed too. A missing folder throws.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WindowRecording, TheLastFrameIsTheGridAsTheWindowShowsIt)
{
    const TemporaryFolder folder;
    test::QuietMainWindow main;
    // With the trailing slash the recording becomes a folder of image files, one per frame.
    const std::string target = folder.File("recorded") + "/";
    main.window.StartRecording(target);
    ASSERT_NE(main.window.Recording(), nullptr);
    Canvas& canvas = main.form.ClientCanvas();
    // Frame coordinates start at the grid's corner, canvas ones at GridOrigin less. This pixel
    // must therefore land at (5, 6) of the frame, and the next at (399, 0), the last column of the
    // top row.
    canvas.SetPixel(GridOrigin + 5, GridOrigin + 6, colours::Red);
    canvas.SetPixel(GridOrigin + 399, GridOrigin + 0, colours::Aqua);
    // Taken by hand after drawing, so that a frame holding both pixels exists whatever the window
    // captured before.
    main.window.Recording()->TakeFrame();
    // Nothing at the target until the recording stops.
    EXPECT_FALSE(std::filesystem::exists(folder.File("recorded")));
    main.window.ToggleRecording();
    EXPECT_EQ(main.window.Recording(), nullptr);

    const std::vector<std::string> frames = FilesIn(folder.File("recorded"));
    ASSERT_GE(frames.size(), 2U);
    const QImage last(QString::fromStdString(folder.File("recorded/" + frames.back())));
    ASSERT_EQ(last.size(), QSize(400, 400));
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const Rgb shown = canvas.Pixel(GridOrigin + x, GridOrigin + y);
            ASSERT_EQ(last.pixel(x, y), qRgb(shown.red, shown.green, shown.blue)) << x << ", " << y;
        }
    }
    // The loop only shows that frame and canvas agree; this fixed colour shows that the drawn
    // pixel really reached them.
    EXPECT_EQ(last.pixel(5, 6), qRgb(255, 0, 0));
    // The finished recording is the folder's sole entry, so no working files stay beside it.
    EXPECT_EQ(FilesIn(folder.Path().string()), std::vector<std::string>{"recorded"});
}

TEST(WindowRecording, TheShortcutStartsAndStopsARecordingAndABadPathIsRefused)
{
    const TemporaryFolder folder;
    test::QuietMainWindow main;
    main.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.window));
    QString asked = QString::fromStdString(folder.File("shortcut.gif"));
    // Stands in for the file dialog, which would otherwise wait for a user.
    main.window.chooseRecordFile = [&asked] { return asked; };
    QTest::keyClick(&main.window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(main.window.Recording(), nullptr);
    QTest::keyClick(&main.window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(main.window.Recording(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(folder.File("shortcut.gif")));
    EXPECT_EQ(ReadBytes(folder.File("shortcut.gif")).substr(0, 6), "GIF89a");

    // Both paths are refused at the start, before any frame: one for its absent folder, the other
    // for its file ending. Neither may leave a recorder behind.
    EXPECT_THROW(main.window.StartRecording(folder.File("no/such/folder.mp4")), InputError);
    EXPECT_THROW(main.window.StartRecording(folder.File("unknown.avi")), InputError);
    EXPECT_EQ(main.window.Recording(), nullptr);
}

TEST(LabRunMovie, TheSelectedRunsMovieIsTheCommandLinesOfTheSameRun)
{
    const TemporaryFolder folder;
    drive::StoredPlanRequest request;
    // One landscape times two rations gives two points, and two replicates of each make four runs,
    // hence the four rows expected below and row 3 as the last.
    request.plan = {"[experiment]\nseed = 8\nreplicates = 2\nmax_iterations = 400\n"
                    "[factors]\nlandscape = ['patches']\nration = [3, 9]\n",
                    "movie.toml"};
    request.storePath = folder.File("movie.sqlite");
    request.jobs = 1;
    drive::Watcher watcher;
    drive::RunPlanIntoStore(request, {}, watcher);

    LabResultsView view;
    view.Follow(request.storePath);
    view.LookNow();
    ASSERT_EQ(view.Runs().rowCount(), 4);
    QTableView* table = view.Table();
    table->setCurrentIndex(table->model()->index(3, 0));
    // The run's point and replicate are handed to the command line later, so both movies come from
    // the same run.
    const StoredRun& run = view.Runs().Run(3);
    const std::string labFrames = folder.File("lab") + "/";
    view.chooseSaveFile = [&](const QString&, const QString&, const QString&) {
        return QString::fromStdString(labFrames);
    };
    // The sole action has to be the movie one, since front() is triggered without checking which
    // it is.
    ASSERT_EQ(table->actions().size(), 1);
    table->actions().front()->trigger();

    const std::string cliFrames = folder.File("cli") + "/";
    QProcess command;
    command.start(QStringLiteral(MORVALE_CLI_PATH),
                  {"export", QString::fromStdString(request.storePath), "--movie",
                   QString::fromStdString(cliFrames), "--seconds", "10", "--point",
                   QString::number(run.row.point), "--replicate",
                   QString::number(run.row.replicate)});
    // Also false when the program could not be started, so the exit code is read only from a
    // finished process.
    ASSERT_TRUE(command.waitForFinished(120000));
    ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    const std::vector<std::string> frames = FilesIn(folder.File("cli"));
    // Equal name lists come first, so the loop finds each frame in both folders.
    ASSERT_EQ(FilesIn(folder.File("lab")), frames);
    // Keeps the comparison from passing on an empty or very short movie.
    EXPECT_GT(frames.size(), 100U);
    for (const std::string& name : frames) {
        ASSERT_EQ(ReadBytes(folder.File("lab/" + name)), ReadBytes(folder.File("cli/" + name)))
            << name;
    }
}

} // namespace
} // namespace morvale
