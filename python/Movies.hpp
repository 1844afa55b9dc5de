// Movies of runs for Python: run(..., movie=...) films the run it makes (RunMovie), frames()
// yields a run's frames as NumPy RGB arrays while the run goes on in a thread of its own, and
// Movie shows a movie file inline in a notebook. Called with the GIL held, except where noted.
#pragma once

#include "drive/Drivers.hpp"
#include "drive/RunFilming.hpp"

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>

namespace morvale::python {

namespace py = pybind11;

// What run()'s `movie` asks for: None, a path (a frame every 100 iterations, 25 a second), or a
// dict with "path" and any of "frame_every", "seconds", "fps", "scale", "caption" (the command
// line's options). Checked at construction (before the run).
class RunMovie {
public:
    RunMovie(const py::object& movie, std::optional<std::int32_t> runLength);
    ~RunMovie();
    RunMovie(const RunMovie&) = delete;
    RunMovie& operator=(const RunMovie&) = delete;

    explicit operator bool() const { return filming_ != nullptr; }
    // Gives the request the viewer that films it.
    void Attach(drive::RunRequest& request);
    // After the run: puts the movie in place and returns a morvale.Movie of it.
    py::object Finish();

private:
    std::string path_;
    std::unique_ptr<drive::RunFilming> filming_;
};

// Defines morvale.Movie, morvale.FrameStream and morvale.frames().
void AddMovies(py::module_& module);

} // namespace morvale::python
