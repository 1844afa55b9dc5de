/*
 * Films a run in two ways. For run(), MovieSettingsOf reads the argument, RunMovie attaches a
 * RunFilming to the request, and its Finish ends the film and returns a Movie, which embeds the
 * file in a page. For frames(), FrameStream runs the engine on its own thread, where a QueueMovie
 * pushes frames into a bounded FrameQueue and Next takes them out on Python's side. The queue also
 * carries the run's end or exception to Python and, through StopWatcher, the wish to stop back to
 * the run.
 */
#include "Movies.hpp"

#include "Conversions.hpp"
#include "display/MovieKind.hpp"
#include "movie/MovieFile.hpp"
#include "picture/PictureFile.hpp"
#include "world/Errors.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace morvale::python {

namespace {

// Films that go to disk are written through these two functions. The filmings behind frames() pass
// an opener of their own and leave the second place empty.
drive::MovieWriting LinkedWriting()
{
    return {&OpenMovieFile, &WritePngPicture};
}

// Anything but a dict is taken whole as the path, with a frame every 100 iterations; a dict is
// read key by key.
drive::MovieSettings MovieSettingsOf(const py::object& movie)
{
    drive::MovieSettings settings;
    settings.every = 100;
    if (!py::isinstance<py::dict>(movie)) {
        settings.path = PathText(movie);
        return settings;
    }
    const py::dict options = movie.cast<py::dict>();
    for (const auto& [key, value] : options) {
        const std::string name = py::str(key);
        if (name == "path") {
            settings.path = PathText(value);
        } else if (name == "frame_every") {
            settings.every = WholeNumber<std::int32_t>(value.cast<py::int_>(), "frame_every");
        } else if (name == "seconds") {
            settings.seconds = value.cast<double>();
            // `seconds` alone sets the spacing to 0, while a `frame_every` beside it holds
            // whichever key comes first: {'seconds': 10} gives 0, and {'seconds': 10,
            // 'frame_every': 50} gives 50 in either order.
            settings.every = options.contains("frame_every") ? settings.every : 0;
        } else if (name == "fps") {
            settings.fps = WholeNumber<std::int32_t>(value.cast<py::int_>(), "fps");
        } else if (name == "scale") {
            settings.look.scale = WholeNumber<int>(value.cast<py::int_>(), "scale");
        } else if (name == "caption") {
            settings.look.caption = value.cast<bool>();
        } else {
            // An unknown key raises instead of being passed over, so a misspelt option cannot
            // quietly leave its default in force.
            throw MorvaleError("movie has no option '" + name +
                               "' (path, frame_every, seconds, fps, scale, caption)");
        }
    }
    if (settings.path.empty()) {
        throw MorvaleError("movie needs its 'path'");
    }
    return settings;
}

// Takes three bytes at a time as one 24-bit group and writes it as four digits of 6 bits, with '='
// for each byte the last group lacks. "Ma" makes the group 0x4D6100, whose digits 19, 22 and 4
// give "TWE=".
std::string Base64(const std::string& bytes)
{
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // The cast to an unsigned byte comes first because char may be signed: 0xFF would
        // otherwise widen to -1 and set all the higher bits of the group.
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        text += Digits[group >> 18 & 63];
        text += Digits[group >> 12 & 63];
        text += left > 1 ? Digits[group >> 6 & 63] : '=';
        text += left > 2 ? Digits[group & 63] : '=';
    }
    return text;
}

std::string FileBytes(const std::string& path)
{
    // Binary mode keeps Windows from translating line ends inside the movie's bytes.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw MorvaleError("cannot read the movie '" + path + "'");
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A movie file, shown inline by a notebook: the file's bytes embedded in the page, so that the
// notebook keeps playing it wherever it is opened.
struct Movie {
    std::string path;

    // Reads the file anew on each call, so it has to be there still when the notebook shows the
    // object. The text is about a third longer than the file.
    std::string Html() const
    {
        const std::optional<MovieKind> kind = MovieKindOf(path);
        // A folder of frames, or a path whose ending names no kind, is shown as a still of its
        // first frame.
        if (!kind || *kind == MovieKind::PngFolder) {
            const std::filesystem::path first = std::filesystem::path(path) / PngFrameName(0);
            return "<img src=\"data:image/png;base64," + Base64(FileBytes(first.string())) + "\"/>";
        }
        const std::string data = Base64(FileBytes(path));
        if (*kind == MovieKind::Gif) {
            return "<img src=\"data:image/gif;base64," + data + "\"/>";
        }
        const char* type = *kind == MovieKind::Mp4 ? "video/mp4" : "video/webm";
        // Muted, because browsers commonly refuse to start a video with sound by themselves.
        return std::string("<video controls loop autoplay muted><source type=\"") + type +
               "\" src=\"data:" + type + ";base64," + data + "\"/></video>";
    }
};

py::array_t<std::uint8_t> RgbArray(const Frame& frame)
{
    py::array_t<std::uint8_t> array({frame.height, frame.width, 3});
    // Copies as many bytes as the frame holds, so rgb must be exactly height x width x 3 long:
    // 480,000 bytes for 400 x 400. The array is Python's, so the caller needs the GIL.
    std::memcpy(array.mutable_data(), frame.rgb.data(), frame.rgb.size());
    return array;
}

// A run's frames handed from the run's thread to Python's, a few at a time: the run waits while
// Python has not taken them, so a long run needs no more memory than a short one.
class FrameQueue {
public:
    static constexpr std::size_t Room = 4;

    void Push(const Frame& frame)
    {
        std::unique_lock lock(mutex_);
        // Waits for room or for a stop. Without the second condition, a run with a full queue
        // would hang once nobody takes frames any more.
        changed_.wait(lock, [this] { return queue_.size() < Room || stop_; });
        if (!stop_) {
            queue_.push_back(frame);
            changed_.notify_all();
        }
    }
    // Called at the end of Work with null or the run's exception. Frames still queued stay there
    // for Take.
    void End(std::exception_ptr error)
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        error_ = std::move(error);
        changed_.notify_all();
    }
    void Stop()
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    bool Stopped()
    {
        const std::lock_guard lock(mutex_);
        return stop_;
    }
    // A frame, none once the run has ended and every frame was taken, or none for now after
    // `wait` (so that the caller can look for Ctrl-C).
    std::optional<Frame> Take(std::chrono::milliseconds wait, bool& ended)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return !queue_.empty() || ended_; });
        // The end counts only once the queue is empty, so the last frames, also those before a
        // failure, are delivered first.
        ended = queue_.empty() && ended_;
        if (ended && error_) {
            // The exchange clears the error, so it is thrown once; a later call just reports the
            // end.
            std::rethrow_exception(std::exchange(error_, nullptr));
        }
        if (queue_.empty()) {
            return std::nullopt;
        }
        Frame frame = std::move(queue_.front());
        queue_.pop_front();
        changed_.notify_all();
        return frame;
    }

private:
    std::mutex mutex_;
    // One condition serves both sides, the run waiting for room and Python waiting for a frame,
    // hence notify_all.
    std::condition_variable changed_;
    std::deque<Frame> queue_;
    bool ended_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
};

// Stands where a movie file would, so that filming needs no special case. Finish does nothing
// because Work reports the end through FrameQueue::End, which covers a run that throws as well.
class QueueMovie final : public MovieFile {
public:
    explicit QueueMovie(FrameQueue& queue) : queue_(queue) {}
    void Add(const Frame& frame) override { queue_.Push(frame); }
    void Finish() override {}

private:
    FrameQueue& queue_;
};

class StopWatcher final : public drive::Watcher {
public:
    explicit StopWatcher(FrameQueue& queue) : queue_(queue) {}
    bool StopAsked() override { return queue_.Stopped(); }

private:
    FrameQueue& queue_;
};

// The iterator frames() returns. Dropping it stops the run and waits for its thread.
class FrameStream {
public:
    FrameStream(drive::RunRequest request, drive::MovieSettings movie)
    {
        // The thread holds `this`, so a FrameStream must stay where it was made; the deleted copy
        // operations see to that.
        worker_ = std::thread([this, request = std::move(request), movie = std::move(movie)] {
            Work(request, movie);
        });
    }
    ~FrameStream()
    {
        // The stop has to come before the join, as the thread may be waiting in Push. The GIL is
        // released so that other Python threads go on while the run winds down.
        queue_.Stop();
        const py::gil_scoped_release release;
        worker_.join();
    }
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    py::array_t<std::uint8_t> Next()
    {
        for (;;) {
            bool ended = false;
            std::optional<Frame> frame;
            {
                // Released only while waiting; the inner scope ends before RgbArray and the
                // exceptions below, which need the GIL.
                const py::gil_scoped_release release;
                frame = queue_.Take(std::chrono::milliseconds(100), ended);
            }
            if (frame) {
                return RgbArray(*frame);
            }
            if (ended) {
                throw py::stop_iteration();
            }
            // Reached when 100 ms passed without a frame. Nonzero means that a signal's handler
            // raised, usually KeyboardInterrupt; the run is told to stop and that exception goes
            // on.
            if (PyErr_CheckSignals() != 0) {
                queue_.Stop();
                throw py::error_already_set();
            }
        }
    }

private:
    // Takes the request by value because it sets viewState on it, and the thread's own captured
    // request is const.
    void Work(drive::RunRequest request, const drive::MovieSettings& movie)
    {
        try {
            drive::RunFilming filming(movie, std::nullopt, request.maxIterations,
                                      {[this](const std::string&, int, int, int) {
                                           return std::make_unique<QueueMovie>(queue_);
                                       },
                                       {}});
            StopWatcher watcher(queue_);
            request.viewState = filming.Viewer();
            drive::RunOnce(request, &LoadPictureFile, &watcher);
            // Has to come before End, since finishing may still add the last frame, and Take
            // reports the end as soon as the queue is empty after End.
            filming.Finish();
            queue_.End(nullptr);
        } catch (...) {
            // An exception that left the thread's function would end the whole process, so each
            // one is caught and handed to Next.
            queue_.End(std::current_exception());
        }
    }

    // Declared before the thread, so that it exists when the thread starts and outlives it.
    FrameQueue queue_;
    std::thread worker_;
};

std::unique_ptr<FrameStream> Frames(const py::object& landscape, const py::object& move,
                                    const py::int_& ration, const py::int_& population,
                                    const std::optional<py::int_>& seed,
                                    const std::optional<py::int_>& maxIterations,
                                    const py::int_& patches, const py::int_& width,
                                    const std::optional<py::dict>& pictures, const py::int_& every,
                                    const py::int_& scale, bool caption)
{
    drive::RunRequest request;
    request.common = Common(landscape, move, seed, patches, width, pictures);
    request.ration = WholeNumber<std::int32_t>(ration, "ration");
    request.population = WholeNumber<std::int32_t>(population, "population");
    request.maxIterations = WholeNumber<std::int32_t>(maxIterations, "max_iterations");
    drive::MovieSettings movie; // no path: the frames go to Python
    movie.every = WholeNumber<std::int32_t>(every, "every");
    movie.look = {WholeNumber<int>(scale, "scale"), caption};
    // Checked here, on Python's thread, so that a bad spacing or scale raises at the call (the
    // thread's RunFilming checks them again).
    const drive::RunFilming check(
        movie, std::nullopt, request.maxIterations,
        {[](const std::string&, int, int, int) { return std::unique_ptr<MovieFile>(); }, {}});
    // Held by pointer because a FrameStream can be neither copied nor moved. Python then owns it,
    // and dropping it runs the destructor.
    return std::make_unique<FrameStream>(std::move(request), std::move(movie));
}

} // namespace

// For None, filming_ stays null, which makes Attach do nothing and forbids Finish.
RunMovie::RunMovie(const py::object& movie, std::optional<std::int32_t> runLength)
{
    if (movie.is_none()) {
        return;
    }
    const drive::MovieSettings settings = MovieSettingsOf(movie);
    path_ = settings.path;
    filming_ =
        std::make_unique<drive::RunFilming>(settings, std::nullopt, runLength, LinkedWriting());
}

RunMovie::~RunMovie() = default;

// The viewer comes from filming_, so this object has to outlive the run of the request.
void RunMovie::Attach(drive::RunRequest& request)
{
    if (filming_) {
        request.viewState = filming_->Viewer();
    }
}

py::object RunMovie::Finish()
{
    // The film is finished before the Movie is made, so its file is complete when Python first
    // reads it.
    filming_->Finish();
    return py::cast(Movie{path_});
}

void AddMovies(py::module_& module)
{
    using py::arg;
    py::class_<Movie>(module, "Movie",
                      "A movie file (.mp4, .webm, .gif, or a folder of PNG frames) that a "
                      "notebook shows inline: its bytes embedded in the page.")
        .def(py::init([](const py::object& path) { return Movie{PathText(path)}; }), arg("path"))
        .def_readonly("path", &Movie::path)
        .def("_repr_html_", &Movie::Html)
        .def("__repr__", [](const Movie& movie) { return "<morvale.Movie " + movie.path + ">"; });

    // No constructor is bound; frames() is where Python gets one. __iter__ returns the object
    // itself, so a second loop goes on where the first one left off.
    py::class_<FrameStream>(module, "FrameStream",
                            "The frames of a run as it goes: an iterator of height x width x 3 "
                            "uint8 RGB arrays. Dropping it stops the run.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &FrameStream::Next);

    module.def("frames", &Frames, py::kw_only(), arg("landscape"), arg("move") = "maximum-food",
               arg("ration") = 1, arg("population") = 10, arg("seed") = py::none(),
               arg("max_iterations") = py::none(), arg("patches") = 1, arg("width") = 15,
               arg("pictures") = py::none(), arg("every") = 100, arg("scale") = 1,
               arg("caption").noconvert() = false,
               "The frames of a run, as `run --movie` draws them, one every `every` iterations "
               "from the start and the last state: a FrameStream of 400 scale x 400 scale x 3 "
               "uint8 RGB arrays (taller by a strip with caption=True). The run goes on in a "
               "thread of its own, a few frames ahead of the loop that takes them.");
}

} // namespace morvale::python
