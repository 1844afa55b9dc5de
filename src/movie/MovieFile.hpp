// Frames into files through FFmpeg's libraries: an MP4 (H.264), a WebM (VP9), an animated GIF
// or a folder of numbered PNG frames, chosen by the path (display/MovieKind), and one frame as a
// PNG picture. A movie is written whole or not at all: the frames go to a temporary file (or
// folder) beside the target, which Finish renames over it; a MovieFile dropped unfinished (a
// stopped run, an error) removes what it wrote. An adapter outside the engine's folders,
// loaded on demand by the command line. One owner, one thread.
#pragma once

#include "display/Frame.hpp"

#include <memory>
#include <string>

namespace morvale {

class MovieFile {
public:
    virtual ~MovieFile() = default;
    // Every frame must have the size the movie was opened with. Throws FileWriteError.
    virtual void Add(const Frame& frame) = 0;
    // Puts the movie in place. Throws FileWriteError (and leaves no file) on any failure.
    virtual void Finish() = 0;
};

// Opens a movie of width x height frames shown `fps` a second. Throws InputError for a path of
// no known kind, FileWriteError when the temporary file cannot be made.
std::unique_ptr<MovieFile> OpenMovieFile(const std::string& path, int width, int height, int fps);

// The frame as a PNG file, written whole or not at all. Throws FileWriteError.
void WritePngPicture(const Frame& frame, const std::string& path);

} // namespace morvale
