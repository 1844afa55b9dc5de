/*
 * Tells a movie's kind from the end of its path alone, without touching the disk.
 */
#include "display/MovieKind.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace morvale {

namespace {

bool EndsWith(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size()) {
        return false;
    }
    // Compares backwards from the last character. Only the text is lowered, so `ending` must be
    // given in lower case: "Run.MP4" matches ".mp4".
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char wanted, char got) {
        return std::tolower(static_cast<unsigned char>(got)) == wanted;
    });
}

} // namespace

std::optional<MovieKind> MovieKindOf(const std::string& path)
{
    // Tested first, so "clips.gif/" is a folder.
    if (!path.empty() && path.back() == '/') {
        return MovieKind::PngFolder;
    }
    if (EndsWith(path, ".mp4")) {
        return MovieKind::Mp4;
    }
    if (EndsWith(path, ".webm")) {
        return MovieKind::WebM;
    }
    if (EndsWith(path, ".gif")) {
        return MovieKind::Gif;
    }
    return std::nullopt;
}

const char* MovieKindsText()
{
    return ".mp4, .webm, .gif, or a folder path ending in '/' for numbered PNG frames";
}

std::string PngFrameName(long index)
{
    // Room for the longest 64-bit number: 6 + 20 + 4 characters and the terminator make 31.
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", index);
    return name;
}

} // namespace morvale
