// What a movie's path asks for, told by its ending: an MP4 (H.264), a WebM (VP9), an animated
// GIF, or a folder of numbered PNG frames (a path ending in '/'), the lossless form. Known
// without the encoders, so that a front end refuses a path before any run. Pure functions.
#pragma once

#include <optional>
#include <string>

namespace morvale {

enum class MovieKind { Mp4, WebM, Gif, PngFolder };

// None for an ending that is none of these.
std::optional<MovieKind> MovieKindOf(const std::string& path);

// "mp4, webm, gif, or a folder path ending in '/' for numbered PNG frames": for messages.
const char* MovieKindsText();

// The name of frame `index` (from 0) inside a PNG folder: "frame-000042.png".
std::string PngFrameName(long index);

} // namespace morvale
