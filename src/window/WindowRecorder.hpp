// Records what the main window shows: its grid, as painted, 25 times a second of real time
// (a screen recording of the grid, whether a run goes on, is paused or waits), into a movie
// file written whole when the recording stops. Owned by the main window; GUI thread only.
#pragma once

#include "movie/MovieFile.hpp"
#include "world/Canvas.hpp"

#include <QTimer>

#include <memory>
#include <string>

namespace morvale {

class WindowRecorder {
public:
    static constexpr int FramesPerSecond = 25;

    // Checks the path (drive::CheckMovie's refusals, as InputError) and opens the movie.
    WindowRecorder(const Canvas& clientCanvas, const std::string& path);
    // Unstopped (the program ends), the recording is finished rather than lost.
    ~WindowRecorder();
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    // Puts the movie in place. Throws FileWriteError.
    void Finish();
    const std::string& Path() const { return path_; }
    std::int64_t Frames() const { return frames_; }
    // Takes a frame now (the timer does, every 40 ms).
    void TakeFrame();

private:
    const Canvas& canvas_;
    std::string path_;
    std::unique_ptr<MovieFile> file_;
    QTimer timer_;
    std::int64_t frames_ = 0;
};

} // namespace morvale
