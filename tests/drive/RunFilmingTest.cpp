// Filming a run: which states become frames, that a picture at frame k's iteration is frame k,
// that filming leaves the run's figures alone, that a stored run replays exactly, and what is
// refused before a run. Frames are kept in memory by a fake encoder; the real files are tested
// through the command line (tests/cli/MovieFilesTest.sh).
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"

#include "drive/Drivers.hpp"
#include "drive/RunFilming.hpp"
#include "drive/StoredPlan.hpp"
#include "drive/StoredRunReplay.hpp"
#include "world/Errors.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

// What the fake encoder leaves behind for a test to check: frames in the order they were added,
// and a picture that stays empty until one is written.
struct Recording {
    std::vector<Frame> frames;
    std::optional<Frame> picture;
    bool finished = false;
};

// Filming owns this object through a unique_ptr, so the frames go into a Recording held by the
// test. They can still be read once the movie is gone, but the Recording must outlive the movie.
class MemoryMovie final : public MovieFile {
public:
    explicit MemoryMovie(Recording& recording) : recording_(recording) {}
    void Add(const Frame& frame) override { recording_.frames.push_back(frame); }
    void Finish() override { recording_.finished = true; }

private:
    Recording& recording_;
};

// Both callbacks capture the recording by reference, so it must outlive the returned value and
// whatever filming is built from it. The path and the numbers handed to them are ignored, and
// nothing is written to disk.
drive::MovieWriting InMemory(Recording& recording)
{
    return {[&recording](const std::string&, int, int, int) {
                return std::make_unique<MemoryMovie>(recording);
            },
            [&recording](const Frame& frame, const std::string&) { recording.picture = frame; }};
}

// The seed is fixed, so two requests with the same bound describe the same run; the tests below
// compare frames taken from separate runs and rely on this. Without a value the run has no bound.
drive::RunRequest PatchesRun(std::optional<std::int32_t> maxIterations)
{
    drive::RunRequest request;
    request.common.landscape = "patches";
    request.common.patches = 3;
    request.common.seed = 11;
    request.ration = 4;
    request.maxIterations = maxIterations;
    return request;
}

struct Filmed {
    Recording recording;
    drive::RunOutcome outcome;
};

// Runs the request once with filming attached. The result is declared before the filming, which
// writes into its recording by reference. The filming must exist before the run to supply the
// viewer, and is finished only after the run has returned.
Filmed Film(const drive::RunRequest& base, std::optional<drive::MovieSettings> movie,
            std::optional<drive::PictureSettings> picture)
{
    Filmed filmed;
    // The run's bound is passed as the length known beforehand; this is what lets a picture past
    // the end be refused before the run starts.
    drive::RunFilming filming(movie, picture, base.maxIterations, InMemory(filmed.recording));
    drive::RunRequest request = base;
    request.viewState = filming.Viewer();
    filmed.outcome = drive::RunOnce(request, {}, nullptr);
    filming.Finish();
    return filmed;
}

// Made on the first call and then shared by the tests, which use it here only to build paths; a
// test that puts files on disk makes a folder of its own.
const TemporaryFolder& Folder()
{
    static const TemporaryFolder folder;
    return folder;
}

// Callers that want the spacing from a length in seconds pass 0 here and set the seconds
// themselves.
drive::MovieSettings EveryIterations(std::int32_t every)
{
    drive::MovieSettings movie;
    movie.path = Folder().File("run.mp4");
    movie.every = every;
    return movie;
}

// Without an iteration the picture is of the state in which the run ends.
drive::PictureSettings PictureAt(std::optional<std::int32_t> at)
{
    return {Folder().File("at.png"), at, {}};
}

TEST(RunFilming, FrameKIsThePictureAtItsIterationAndTheLastIsTheEnd)
{
    // 1000 is not a multiple of 150, so the end gets a frame of its own instead of falling on a
    // spaced one.
    const drive::RunRequest request = PatchesRun(1000);
    const Filmed movie = Film(request, EveryIterations(150), std::nullopt);
    // 0, 150, ..., 900, and the bound's end at 1000.
    ASSERT_EQ(movie.recording.frames.size(), 8U);
    EXPECT_TRUE(movie.recording.finished);
    // For k = 4 the picture is asked at iteration 600. Each picture comes from a new run, so the
    // comparison also needs the run to repeat exactly.
    for (const std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
        const auto iteration = static_cast<std::int32_t>(150 * k);
        const Filmed still = Film(request, std::nullopt, PictureAt(iteration));
        ASSERT_TRUE(still.recording.picture.has_value());
        EXPECT_EQ(*still.recording.picture, movie.recording.frames[k]) << "frame " << k;
    }
    const Filmed end = Film(request, std::nullopt, PictureAt(std::nullopt));
    EXPECT_EQ(*end.recording.picture, movie.recording.frames.back());
    // A run bounded at 150 iterations ends in the state frame 1 shows.
    const Filmed bounded = Film(PatchesRun(150), std::nullopt, PictureAt(std::nullopt));
    EXPECT_EQ(*bounded.recording.picture, movie.recording.frames[1]);
    // If the picture stayed the same throughout, the equalities above would hold whatever
    // iteration was filmed.
    EXPECT_NE(movie.recording.frames[0], movie.recording.frames[4]); // the run moves
}

TEST(RunFilming, FilmingLeavesTheRunsFiguresAsTheyAre)
{
    const drive::RunRequest request = PatchesRun(std::nullopt);
    const drive::RunOutcome plain = drive::RunOnce(request, {}, nullptr);
    const Filmed filmed = Film(request, EveryIterations(500), PictureAt(std::nullopt));
    EXPECT_EQ(drive::RunOutcomeFields(filmed.outcome), drive::RunOutcomeFields(plain));
    // A run that ends when its last agent dies: its every day and the last state, which
    // follows the last full day.
    const std::int32_t done = plain.figures.iterations;
    // The division counts the spaced frames after the first, and the 1 is the frame at iteration
    // 0. A run of 1234 iterations gives 2 + 1 + 1 = 4 frames (0, 500, 1000, 1234); one of 1000
    // gives 3, as its end is already a spaced frame.
    EXPECT_EQ(filmed.recording.frames.size(),
              static_cast<std::size_t>(done / 500 + 1 + (done % 500 != 0 ? 1 : 0)));
}

TEST(RunFilming, APictureBeyondTheRunsEndIsRefusedBeforeOrAfterIt)
{
    Recording recording;
    // Only the constructor is called, so the refusal has to come without any run; 1001 is the
    // first iteration past the bound.
    EXPECT_THROW(drive::RunFilming(std::nullopt, PictureAt(1001), 1000, InMemory(recording)),
                 InputError);
    // Without a bound the run's end is learnt only when it comes.
    EXPECT_THROW(Film(PatchesRun(std::nullopt), std::nullopt, PictureAt(2'000'000'000)),
                 MorvaleError);
}

TEST(RunFilming, AStoredRunReplaysIntoTheFramesOfItsOwnRun)
{
    const TemporaryFolder folder;
    drive::StoredPlanRequest request;
    request.plan = {"[experiment]\nseed = 5\nreplicates = 2\nmax_iterations = 3000\n"
                    "[factors]\nlandscape = [\"patches\"]\nration = [2, 6]\n",
                    "plan.toml"};
    request.storePath = folder.File("plan.sqlite");
    request.jobs = 1;
    drive::Watcher watcher;
    drive::RunPlanIntoStore(request, {}, watcher);

    // Point 1, replicate 2. Points count from 0 and replicates from 1, so this is the second
    // ration of the plan, 6.
    const drive::StoredRunReplay replay(request.storePath, 1, 2, {});
    const RunRecord& stored = replay.Stored();
    Recording replayed;
    {
        // The replay's length stands where Film passes the request's bound, and Replay takes the
        // viewer that Film puts into the request.
        drive::RunFilming filming(EveryIterations(400), std::nullopt, replay.Length(),
                                  InMemory(replayed));
        replay.Replay(filming.Viewer(), nullptr);
        filming.Finish();
    }
    // The same run made fresh from the row's settings and seed.
    drive::RunRequest fresh;
    fresh.common.landscape = "patches";
    // The seed is the one stored with this run, not the plan's 5.
    fresh.common.seed = stored.outcome.seed;
    fresh.ration = stored.values.ration;
    fresh.population = stored.values.population;
    // Repeats max_iterations from the plan text above; the two must change together.
    fresh.maxIterations = 3000;
    const Filmed again = Film(fresh, EveryIterations(400), std::nullopt);
    EXPECT_EQ(replayed.frames, again.recording.frames);
    // More than two frames means the comparison covers a state between the start and the end.
    EXPECT_GT(replayed.frames.size(), 2U);
    // Two rations and one landscape make points 0 and 1, so there is no point 2.
    EXPECT_THROW(drive::StoredRunReplay(request.storePath, 2, 1, {}), InputError);
}

// ---- What is refused before any run ----

struct SpacingCase {
    std::string name;
    // 0 when the spacing is to come from the seconds.
    std::int32_t every;
    std::optional<double> seconds;
    std::int32_t fps;
    std::optional<std::int32_t> runLength; // known beforehand
    std::int32_t ranFor;                   // the iterations the run then did
    std::optional<std::int64_t> frames;    // none: refused
};

class Spacing : public ::testing::TestWithParam<SpacingCase> {};

// Steps through the iterations as a run would, counting those that are taken and the one the run
// ends on.
TEST_P(Spacing, GivesTheFramesAskedForOrIsRefused)
{
    const SpacingCase& row = GetParam();
    drive::MovieSettings movie = EveryIterations(row.every);
    movie.seconds = row.seconds;
    movie.fps = row.fps;
    if (!row.frames) {
        EXPECT_THROW(drive::FrameTimesFor(movie, row.runLength), InputError);
        return;
    }
    const drive::FrameTimes times = drive::FrameTimesFor(movie, row.runLength);
    std::int64_t frames = 0;
    std::int32_t last = -1;
    for (std::int32_t done = 0; done <= row.ranFor; ++done) {
        // The end counts once even when it is also a spaced iteration: every 100 over 1000 gives
        // 11 frames, not 12.
        if (times.Takes(done) || done == row.ranFor) {
            ++frames;
            ASSERT_GT(done, last);
            last = done;
        }
    }
    EXPECT_EQ(frames, *row.frames);
}

// With seconds, the count is seconds times frames per second (7 x 30 = 210), limited by the states
// there are: 30 iterations have only 31, though 250 frames were asked for. Refused rows return
// before ranFor is used.
INSTANTIATE_TEST_SUITE_P(
    Rows, Spacing,
    ::testing::Values(
        SpacingCase{"EveryAsGiven", 100, std::nullopt, 25, std::nullopt, 1000, 11},
        SpacingCase{"EveryAndTheLast", 300, std::nullopt, 25, std::nullopt, 1000, 5},
        SpacingCase{"SecondsOverAKnownLength", 0, 2.0, 25, 1000, 1000, 50},
        SpacingCase{"SecondsOverALongRun", 0, 7.0, 30, 170000, 170000, 210},
        SpacingCase{"ShorterThanAskedWhenTheRunIs", 0, 10.0, 25, 30, 30, 31},
        SpacingCase{"OneFrameIsTheEnd", 0, 0.01, 25, 700, 700, 1},
        SpacingCase{"ARunEndingEarly", 0, 2.0, 25, 1000, 500, 26},
        SpacingCase{"NoSpacing", 0, std::nullopt, 25, 5000, 0, std::nullopt},
        SpacingCase{"BothSpacings", 10, 4.0, 25, 5000, 0, std::nullopt},
        SpacingCase{"SecondsWithoutALength", 0, 4.0, 25, std::nullopt, 0, std::nullopt},
        SpacingCase{"NegativeEvery", -5, std::nullopt, 25, 5000, 0, std::nullopt},
        SpacingCase{"ZeroSeconds", 0, 0.0, 25, 5000, 0, std::nullopt},
        SpacingCase{"NoFramesPerSecond", 10, std::nullopt, 0, 5000, 0, std::nullopt},
        SpacingCase{"TooManyFramesPerSecond", 10, std::nullopt, 121, 5000, 0, std::nullopt}),
    test::RowName());

struct PathCase {
    std::string name;
    std::string path; // in the test's folder
    int scale;
    bool accepted;
};

class MoviePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(MoviePath, IsCheckedBeforeTheRun)
{
    const TemporaryFolder folder;
    // The rows rely on this layout: "empty/" exists with nothing in it and "full/" holds one file,
    // while "frames/" and "none/" do not exist. A missing folder is accepted as the place for
    // frames but not as the parent of a movie file.
    std::filesystem::create_directory(folder.File("empty"));
    std::filesystem::create_directory(folder.File("full"));
    WriteBytes(folder.File("full/frame-000000.png"), "x");
    drive::MovieSettings movie = EveryIterations(10);
    movie.path = folder.File(GetParam().path);
    movie.look.scale = GetParam().scale;
    if (GetParam().accepted) {
        EXPECT_NO_THROW(drive::CheckMovie(movie, std::nullopt));
    } else {
        EXPECT_THROW(drive::CheckMovie(movie, std::nullopt), InputError);
    }
}

// Endings are matched whatever their case, a closing slash asks for a folder of frames, and the
// scale rows sit just outside the accepted 1 to 10.
INSTANTIATE_TEST_SUITE_P(Rows, MoviePath,
                         ::testing::Values(PathCase{"Mp4", "a.mp4", 1, true},
                                           PathCase{"WebMInCapitals", "a.WEBM", 2, true},
                                           PathCase{"Gif", "a.gif", 10, true},
                                           PathCase{"NewFolderOfFrames", "frames/", 1, true},
                                           PathCase{"EmptyFolderOfFrames", "empty/", 1, true},
                                           PathCase{"FolderWithFiles", "full/", 1, false},
                                           PathCase{"UnknownEnding", "a.avi", 1, false},
                                           PathCase{"NoEnding", "movie", 1, false},
                                           PathCase{"MissingFolder", "none/a.mp4", 1, false},
                                           PathCase{"ScaleZero", "a.mp4", 0, false},
                                           PathCase{"ScaleTooLarge", "a.mp4", 11, false}),
                         test::RowName());

TEST(MoviePath, AFolderNamedLikeAMovieIsRefused)
{
    const TemporaryFolder folder;
    std::filesystem::create_directory(folder.File("taken.mp4"));
    drive::MovieSettings movie = EveryIterations(10);
    // The ending is an accepted one, so only the folder of that name can cause the refusal.
    movie.path = folder.File("taken.mp4");
    EXPECT_THROW(drive::CheckMovie(movie, std::nullopt), InputError);
    drive::PictureSettings picture{folder.File("taken.png"), std::nullopt, {}};
    // The same settings pass here and fail once the folder exists, which ties the refusal to the
    // folder.
    EXPECT_NO_THROW(drive::CheckPicture(picture));
    std::filesystem::create_directory(folder.File("taken.png"));
    EXPECT_THROW(drive::CheckPicture(picture), InputError);
    // Nothing exists at this path, so it is the ending that is refused.
    picture.path = folder.File("still.jpg");
    EXPECT_THROW(drive::CheckPicture(picture), InputError);
}

} // namespace
} // namespace morvale
