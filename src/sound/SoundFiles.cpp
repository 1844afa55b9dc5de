/*
 * Turns a sound's path into an existing file: the path is cut to its last component, the folders
 * are tried in order, and a failed search runs again for the default sound.
 */
#include "sound/SoundFiles.hpp"

#include <system_error>

namespace morvale {

namespace {

std::filesystem::path FindIn(std::string_view name,
                             const std::vector<std::filesystem::path>& folders)
{
    if (name.empty()) {
        return {};
    }
    for (const auto& folder : folders) {
        std::filesystem::path candidate = folder / std::filesystem::path(name);
        // With an error_code, a folder that cannot be read counts as a miss instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return {};
}

} // namespace

std::string_view SoundFileName(std::string_view path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::filesystem::path ResolveSoundFile(std::string_view path,
                                       const std::vector<std::filesystem::path>& folders)
{
    if (auto found = FindIn(SoundFileName(path), folders); !found.empty()) {
        return found;
    }
    return FindIn(DefaultSoundName, folders);
}

} // namespace morvale
