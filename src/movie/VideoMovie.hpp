// The MP4, WebM and GIF forms of a movie (MovieFile.hpp): frames converted to the codec's
// pixels (YUV 4:2:0 for H.264 and VP9, a palette for GIF) and muxed into a temporary file
// beside the target. One owner, one thread.
#pragma once

#include "display/MovieKind.hpp"
#include "movie/MovieFile.hpp"

#include <memory>
#include <string>

namespace morvale {

std::unique_ptr<MovieFile> OpenVideoMovie(MovieKind kind, const std::string& path, int width,
                                          int height, int fps);

} // namespace morvale
