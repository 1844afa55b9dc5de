/*
 * Copies the canvas into an open movie at each timer tick until Finish takes the file away; a null
 * file_ marks the recording as over.
 */
#include "window/WindowRecorder.hpp"

#include "display/Frame.hpp"
#include "drive/RunFilming.hpp"

namespace morvale {

WindowRecorder::WindowRecorder(const Canvas& clientCanvas, const std::string& path)
    : canvas_(clientCanvas), path_(path)
{
    drive::MovieSettings movie;
    movie.path = path;
    movie.every = 1;
    movie.fps = FramesPerSecond;
    drive::CheckMovie(movie, std::nullopt);
    const FrameLook look;
    file_ = OpenMovieFile(path, FrameWidth(look), FrameHeight(look), FramesPerSecond);
    // Taken before the first tick, so a recording stopped within 40 ms still holds one frame.
    TakeFrame();
    timer_.setInterval(1000 / FramesPerSecond);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { TakeFrame(); });
    timer_.start();
}

WindowRecorder::~WindowRecorder()
{
    if (file_) {
        try {
            Finish();
        } catch (...) {
            // Nothing to tell anyone at the program's end; the movie stays unwritten.
        }
    }
}

void WindowRecorder::TakeFrame()
{
    if (file_) {
        file_->Add(GridFrameOf(canvas_, 1));
        ++frames_;
    }
}

void WindowRecorder::Finish()
{
    timer_.stop();
    // Emptied first: if finishing throws, the destructor finds file_ null and does not try again.
    std::unique_ptr<MovieFile> file = std::move(file_);
    file->Finish();
}

} // namespace morvale
