// The options that film a run, the same for `run` and for a stored run's `export`: --movie,
// its spacing (--frame-every, or --seconds at --fps), --picture (--picture-at), and the frames'
// look (--scale, --caption); and the run filmed through the movie module, with Ctrl-C keeping
// no file. Main thread.
#pragma once

#include "drive/RunFilming.hpp"
#include "drive/Watcher.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace morvale::cli {

struct MovieCliOptions {
    std::string movie;
    std::int32_t frameEvery = 0;
    std::optional<double> seconds;
    std::int32_t fps = 25;
    std::string picture;
    std::optional<std::int32_t> pictureAt;
    int scale = 1;
    bool caption = false;

    bool Any() const { return !movie.empty() || !picture.empty(); }
};

void AddMovieOptions(CLI::App& command, MovieCliOptions& options);

// Films the run that `run` makes (it is given the viewer and the stop question): the movie and
// the picture checked before it starts (InputError), written once it has ended. Ctrl-C stops
// the run and throws InterruptedError, leaving no file. `runLength`: the run's iterations
// when known beforehand.
void FilmRun(
    const MovieCliOptions& options, std::optional<std::int32_t> runLength,
    const std::function<void(const drive::StateViewer& viewer, drive::Watcher& watcher)>& run);

// Films the stored run (point, replicate) of the store, replayed exactly. Throws InputError
// when the point is missing or the store lacks the run, before any replay.
void FilmStoredRun(const std::string& storePath, std::optional<std::int64_t> point,
                   std::int32_t replicate, const MovieCliOptions& options);

} // namespace morvale::cli
