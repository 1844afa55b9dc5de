/*
 * Declares the filming options and runs a simulation with a movie, a picture or both attached.
 * FilmRun turns the options into settings, prepares the output, lets the caller's function make
 * the run and finishes the files only if no Ctrl-C came. FilmStoredRun is the same path with a
 * replay from a store as the run.
 */
#include "MovieOptions.hpp"

#include "CommandLineDocs.hpp"
#include "Interrupt.hpp"
#include "Movies.hpp"
#include "PicturesAndPlots.hpp"
#include "drive/StoredRunReplay.hpp"

#include <CLI/CLI.hpp>

namespace morvale::cli {

namespace {

class InterruptWatcher final : public drive::Watcher {
public:
    // The flag is shared by the whole process and means something only while an InterruptGuard
    // lives, so FilmRun creates the guard first.
    bool StopAsked() override { return Interrupted(); }
};

FrameLook LookOf(const MovieCliOptions& options)
{
    return {options.scale, options.caption};
}

} // namespace

// The parser keeps references to the fields of options, which must therefore outlive the parsing.
// The defaults quoted in the help texts are typed by hand and have to follow MovieCliOptions.
void AddMovieOptions(CLI::App& command, MovieCliOptions& options)
{
    command
        .add_option("--movie", options.movie,
                    "film the run into this file: .mp4 (H.264), .webm (VP9), .gif, or a folder "
                    "path ending in '/' for numbered PNG frames")
        ->type_name(FileValue);
    command.add_option("--frame-every", options.frameEvery,
                       "iterations between two frames of --movie (the run's last state is "
                       "always the last frame)");
    command.add_option("--seconds", options.seconds,
                       "the movie's length at --fps, its frames spread over the run's length "
                       "(known for a stored run, or from --max-iterations)");
    command.add_option("--fps", options.fps, "frames per second of --movie (default 25)");
    command
        .add_option("--picture", options.picture,
                    "a PNG picture of the run's last state, as the window draws it")
        ->type_name(FileValue);
    command.add_option("--picture-at", options.pictureAt,
                       "the picture shows the state after this many iterations instead");
    command.add_option("--scale", options.scale,
                       "each grid cell becomes this many pixels square in movies and pictures "
                       "(default 1: 400 x 400)");
    command.add_flag("--caption", options.caption,
                     "a strip below the grid: iteration, day, living agents, food");
}

void FilmRun(
    const MovieCliOptions& options, std::optional<std::int32_t> runLength,
    const std::function<void(const drive::StateViewer& viewer, drive::Watcher& watcher)>& run)
{
    std::optional<drive::MovieSettings> movie;
    if (!options.movie.empty()) {
        // An option that only spaces a movie's frames is refused without a movie instead of being
        // ignored. --fps is not checked: its default of 25 cannot be told from a 25 the user
        // typed.
        movie = drive::MovieSettings{options.movie, options.frameEvery, options.seconds,
                                     options.fps, LookOf(options)};
    } else if (options.frameEvery != 0 || options.seconds) {
        throw InputError("--frame-every and --seconds space the frames of --movie, which is "
                         "not given");
    }
    std::optional<drive::PictureSettings> picture;
    if (!options.picture.empty()) {
        picture = drive::PictureSettings{options.picture, options.pictureAt, LookOf(options)};
    } else if (options.pictureAt) {
        throw InputError("--picture-at needs --picture");
    }
    // Every check is made, and the movie's temporary file opened, before the run starts.
    drive::RunFilming filming(movie, picture, runLength, MovieWritingFromModule());
    // Clears any earlier Ctrl-C and catches the next one until this function returns. Only one
    // guard may live at a time, so `run` must not create its own.
    const InterruptGuard guard;
    InterruptWatcher watcher;
    run(filming.Viewer(), watcher);
    // Asked again because a stopped run returns normally, just like a complete one. Throwing here
    // skips Finish, as does an exception from `run`; a Ctrl-C that arrives after this test no
    // longer discards the files here.
    if (Interrupted()) {
        throw InterruptedError("interrupted; the run stopped and no movie or picture was written");
    }
    filming.Finish();
}

void FilmStoredRun(const std::string& storePath, std::optional<std::int64_t> point,
                   std::int32_t replicate, const MovieCliOptions& options)
{
    // Tested before the point, so that choosing a run without asking for any output gets the
    // message that explains it.
    if (!options.Any()) {
        throw InputError("--point and --replicate choose the run that --movie or --picture "
                         "films; neither is given");
    }
    if (!point) {
        throw InputError("a movie or picture of a stored run needs its --point (and "
                         "--replicate, default 1)");
    }
    // Built before FilmRun, so a missing run is reported before any output is opened. Its length
    // lets --seconds be turned into a frame spacing, and the lambda may hold it by reference
    // because FilmRun calls it before returning.
    const drive::StoredRunReplay replay(storePath, *point, replicate, &LoadPicture);
    FilmRun(options, replay.Length(),
            [&replay](const drive::StateViewer& viewer, drive::Watcher& watcher) {
                replay.Replay(viewer, &watcher);
            });
}

} // namespace morvale::cli
