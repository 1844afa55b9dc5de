/*
 * Checks what is asked of a movie or still picture, then turns the states a run passes through
 * into frames. The constructor does the checks, fixes which iterations become frames and opens the
 * movie. During the run the function from Viewer hands each state to View, which adds movie frames
 * as they come and keeps the picture's frame in memory. Finish, called once the run is over,
 * completes the movie and then writes the picture.
 */
#include "drive/RunFilming.hpp"

#include "display/MovieKind.hpp"
#include "plans/Limits.hpp"
#include "world/Errors.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace morvale::drive {

namespace {

namespace fs = std::filesystem;

// The folder a new file at `path` goes into must exist (the file is made beside the target).
void CheckFolderOf(const std::string& path, const std::string& what)
{
    const fs::path parent = fs::path(path).parent_path();
    std::error_code error;
    // A bare file name has an empty parent and means the current folder, so it passes. With the
    // error code overload a failed lookup counts as no folder and ends in the same InputError.
    if (!parent.empty() && !fs::is_directory(parent, error)) {
        throw InputError("cannot write the " + what + " '" + path + "': the folder '" +
                         parent.string() + "' does not exist");
    }
}

void CheckScale(const FrameLook& look)
{
    if (look.scale < 1 || look.scale > MaxFrameScale) {
        throw InputError("a frame's scale must be a whole factor from 1 to " +
                         std::to_string(MaxFrameScale) + ", not " + std::to_string(look.scale));
    }
}

// The frames a movie of `seconds` at `fps` holds.
std::int64_t FramesFor(double seconds, std::int32_t fps)
{
    // At least one frame: 0.01 s at 25 fps is 0.25, which rounds to 0 and is raised to 1.
    return std::max<std::int64_t>(1, std::llround(seconds * fps));
}

} // namespace

FrameTimes FrameTimesFor(const MovieSettings& movie, std::optional<std::int32_t> runLength)
{
    if (movie.fps < 1 || movie.fps > MostFramesPerSecond) {
        throw InputError("frames per second must be from 1 to " +
                         std::to_string(MostFramesPerSecond) + ", not " +
                         std::to_string(movie.fps));
    }
    // Tested against 0, not for being positive, so that a negative spacing counts as given and
    // meets the range check below.
    if (movie.every != 0 && movie.seconds) {
        throw InputError("give the frame spacing (--frame-every) or the movie's length "
                         "(--seconds), not both");
    }
    if (movie.every != 0) {
        if (movie.every < 1 || movie.every > limits::MaxIterations.highest) {
            throw InputError("the iterations between two frames must be from 1 to " +
                             std::to_string(limits::MaxIterations.highest) + ", not " +
                             std::to_string(movie.every));
        }
        return {movie.every, 0, 0};
    }
    if (!movie.seconds) {
        throw InputError("a movie needs its frame spacing (--frame-every N) or its length "
                         "(--seconds S)");
    }
    // NaN fails both comparisons, so it needs the finite test. The upper bound also keeps the
    // rounding in FramesFor within range.
    if (!std::isfinite(*movie.seconds) || *movie.seconds <= 0 || *movie.seconds > 86400) {
        throw InputError("a movie's length must be more than 0 and at most a day of seconds");
    }
    if (!runLength) {
        throw InputError("a movie's length (--seconds) needs the run's length: give an "
                         "iteration bound (--max-iterations) or the spacing (--frame-every)");
    }
    const std::int64_t frames = FramesFor(*movie.seconds, movie.fps);
    // A run of no iterations has one state. Spacing mode takes it and keeps Takes from dividing by
    // a length of 0.
    if (*runLength == 0) {
        return {1, 0, 0};
    }
    return {1, frames, *runLength};
}

// When more frames are asked for than the run has states, every state is taken once and the movie
// comes out shorter than asked.
bool FrameTimes::Takes(std::int32_t iterationsDone) const
{
    if (frames == 0) {
        return iterationsDone % every == 0;
    }
    if (frames == 1) {
        return false; // the one frame is the run's last state
    }
    // Frame j shows iteration floor(j * length / (frames - 1)); is some j's iteration this one?
    const std::int64_t gaps = frames - 1;
    // Widened to 64 bits because the product with the gaps below can pass the 32-bit range.
    const std::int64_t done = iterationsDone;
    if (done > length) {
        return false;
    }
    // The smallest j whose frame is not before this iteration, by division rounded up. With length
    // 10 and 5 frames, iteration 2 gives j = 1, which shows 10 / 4 = 2, so it is taken; iteration
    // 3 gives j = 2, which shows 5, so it is not.
    const std::int64_t j = (done * gaps + length - 1) / length;
    return j * length / gaps == done;
}

void CheckMovie(const MovieSettings& movie, std::optional<std::int32_t> runLength)
{
    const std::optional<MovieKind> kind = MovieKindOf(movie.path);
    if (!kind) {
        throw InputError("cannot tell what kind of movie '" + movie.path + "' is: use " +
                         MovieKindsText());
    }
    CheckScale(movie.look);
    // Called only for what it throws; the constructor asks again for the times.
    FrameTimesFor(movie, runLength);
    std::string target = movie.path;
    // With its slash kept, "frames/" would have "frames" itself as parent, and a folder still to
    // be made would be refused. A lone "/" stays.
    while (target.size() > 1 && target.back() == '/') {
        target.pop_back();
    }
    CheckFolderOf(target, "movie");
    std::error_code error;
    if (*kind == MovieKind::PngFolder) {
        if (fs::exists(target, error) &&
            !(fs::is_directory(target, error) && fs::is_empty(target, error))) {
            throw InputError("cannot write the frames into '" + movie.path +
                             "': it exists and is not an empty folder");
        }
    } else if (fs::is_directory(target, error)) {
        throw InputError("cannot write the movie '" + movie.path + "': it is a folder");
    }
}

void CheckPicture(const PictureSettings& picture)
{
    const std::string& path = picture.path;
    // The comparison is case-sensitive: ".PNG" is refused.
    if (path.size() < 4 || fs::path(path).extension() != ".png") {
        throw InputError("a picture of a run is a PNG file: '" + path + "' does not end in .png");
    }
    CheckScale(picture.look);
    CheckFolderOf(path, "picture");
    std::error_code error;
    if (fs::is_directory(path, error)) {
        throw InputError("cannot write the picture '" + path + "': it is a folder");
    }
    if (picture.at && *picture.at < 0) {
        throw InputError("a picture's iteration must be 0 or more");
    }
}

RunFilming::RunFilming(std::optional<MovieSettings> movie, std::optional<PictureSettings> picture,
                       std::optional<std::int32_t> runLength, MovieWriting writing)
    : movie_(std::move(movie)), picture_(std::move(picture)), writing_(std::move(writing))
{
    // Both requests are checked before the movie is opened, so a refused picture leaves no movie
    // begun.
    if (picture_) {
        CheckPicture(*picture_);
        // Only possible with a known length; otherwise Finish finds out that the iteration was not
        // reached.
        if (picture_->at && runLength && *picture_->at > *runLength) {
            throw InputError("the run ends after " + std::to_string(*runLength) +
                             " iterations, before the picture's iteration " +
                             std::to_string(*picture_->at));
        }
    }
    if (movie_) {
        // An empty path names no file, so the checks of ending and folder do not apply.
        if (movie_->path.empty()) {
            CheckScale(movie_->look);
        } else {
            CheckMovie(*movie_, runLength);
        }
        times_ = FrameTimesFor(*movie_, runLength);
        movieDrawer_ = std::make_unique<FrameDrawer>(movie_->look);
        file_ = writing_.open(movie_->path, FrameWidth(movie_->look), FrameHeight(movie_->look),
                              movie_->fps);
    }
}

RunFilming::~RunFilming() = default;

StateViewer RunFilming::Viewer()
{
    // The function holds a bare pointer to this object, which must outlive it.
    return [this](const World& world, std::int32_t iterationsDone, bool last) {
        View(world, iterationsDone, last);
    };
}

void RunFilming::View(const World& world, std::int32_t iterationsDone, bool last)
{
    // The last state is added even off the spacing: every 10 with an end at 25 gives 0, 10, 20 and
    // 25. The comparison with the last frame's iteration keeps a state seen twice from being added
    // twice.
    if (file_ && (times_.Takes(iterationsDone) || last) && iterationsDone != lastFrameIteration_) {
        file_->Add(movieDrawer_->Draw(world, iterationsDone));
        lastFrameIteration_ = iterationsDone;
        ++frames_;
    }
    if (picture_ && !pictureFrame_ && (picture_->at ? iterationsDone == *picture_->at : last)) {
        pictureFrame_ = FrameDrawer(picture_->look).Draw(world, iterationsDone);
    }
    if (last) {
        endIteration_ = iterationsDone;
    }
}

void RunFilming::Finish()
{
    // Comes before the movie is finished, so a missed picture leaves the movie unfinished too.
    if (picture_ && !pictureFrame_) {
        throw MorvaleError("the run ended after " + std::to_string(endIteration_) +
                           " iterations, before the picture's iteration " +
                           std::to_string(picture_->at.value_or(0)) + "; no picture written");
    }
    if (file_) {
        file_->Finish();
    }
    if (pictureFrame_) {
        writing_.writePicture(*pictureFrame_, picture_->path);
    }
}

} // namespace morvale::drive
