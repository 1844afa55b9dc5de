// Where the program's sounds live: the form names each sound by its historic folder path
// ("c:\Windows\Media\utopia close.wav"); only the file name counts, looked up in our own sound
// folders. Stateless functions; callable from any thread.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace morvale {

// Played in place of a sound whose file is missing.
inline constexpr std::string_view DefaultSoundName = "default.wav";

// The file name at the end of a path written with either kind of separator.
std::string_view SoundFileName(std::string_view path);

// The first folder holding the named file; otherwise the first holding the default sound;
// otherwise an empty path.
std::filesystem::path ResolveSoundFile(std::string_view path,
                                       const std::vector<std::filesystem::path>& folders);

} // namespace morvale
