// Movies and still pictures of a run, on any path a run takes (a fresh run, a stored run
// replayed): the settings a front end asks for, checked before the run, and a viewer of the
// run's states that draws the frames (display/Frame) and hands them to the encoder the front
// end supplies (the command line loads it on demand; the window and Python link it). The
// viewer lives on the run's thread; one RunFilming per run.
#pragma once

#include "display/Frame.hpp"
#include "drive/StateFollower.hpp"
#include "movie/MovieFile.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvale::drive {

struct MovieSettings {
    // Its ending tells the kind (display/MovieKind); empty: the frames go to the writer alone,
    // to no file (a stream of frames).
    std::string path;
    std::int32_t every = 0;        // iterations between two frames; 0: from `seconds`
    std::optional<double> seconds; // the movie's length at `fps`, with the run's length known
    std::int32_t fps = 25;
    FrameLook look;
};

struct PictureSettings {
    std::string path;               // a PNG file
    std::optional<std::int32_t> at; // the state after this many iterations; unset: the end
    FrameLook look;
};

inline constexpr std::int32_t MostFramesPerSecond = 120;

// The encoder's two entry points, as the front end reaches them.
struct MovieWriting {
    std::function<std::unique_ptr<MovieFile>(const std::string& path, int width, int height,
                                             int fps)>
        open;
    std::function<void(const Frame& frame, const std::string& path)> writePicture;
};

// Which states of a run become frames: every `every` iterations from 0, or, for a movie of a
// given length, `frames` frames spread as evenly as whole iterations allow over a run of
// `length` iterations (the first at 0, the last at `length`). The run's last state is always a
// frame as well.
struct FrameTimes {
    std::int32_t every = 1;
    std::int64_t frames = 0; // 0: every `every` iterations
    std::int32_t length = 0;

    bool Takes(std::int32_t iterationsDone) const;
};

// The frame times a movie asks for. `runLength` is the run's iteration count when it is known
// beforehand (a stored run, an iteration bound). Throws InputError for a spacing that cannot be
// used: none given, both given, --seconds with the length unknown, a value out of range.
FrameTimes FrameTimesFor(const MovieSettings& movie, std::optional<std::int32_t> runLength);

// Refuses, before any run, what could not be written: an unknown ending, a folder that does
// not exist, a path that is a folder (or, for PNG frames, a folder that is not empty), a scale
// out of range. Throws InputError naming the path.
void CheckMovie(const MovieSettings& movie, std::optional<std::int32_t> runLength);
void CheckPicture(const PictureSettings& picture);

class RunFilming {
public:
    RunFilming(std::optional<MovieSettings> movie, std::optional<PictureSettings> picture,
               std::optional<std::int32_t> runLength, MovieWriting writing);
    ~RunFilming();
    RunFilming(const RunFilming&) = delete;
    RunFilming& operator=(const RunFilming&) = delete;

    // The viewer to give the run; it refers to this object.
    StateViewer Viewer();
    // After the run: puts the movie in place and writes a picture of a state the run reached.
    // Throws FileWriteError, and InputError when the run ended before the picture's iteration.
    // Not called (a stop, an error): nothing is left behind.
    void Finish();

    std::int64_t FramesWritten() const { return frames_; }

private:
    void View(const World& world, std::int32_t iterationsDone, bool last);

    std::optional<MovieSettings> movie_;
    std::optional<PictureSettings> picture_;
    MovieWriting writing_;
    FrameTimes times_;
    std::unique_ptr<FrameDrawer> movieDrawer_;
    std::unique_ptr<MovieFile> file_;
    std::int64_t frames_ = 0;
    std::int32_t lastFrameIteration_ = -1;
    std::optional<Frame> pictureFrame_;
    std::int32_t endIteration_ = -1;
};

} // namespace morvale::drive
