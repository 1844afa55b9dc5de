#include "export/GridTextFile.hpp"

#include "world/Errors.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace morvale {

std::string FormatGridText(std::span<const std::int32_t> cells, std::int32_t side)
{
    std::string text;
    text.reserve(cells.size() * 4);
    char digits[16];
    for (std::int32_t i = 0; i < side; ++i) {
        for (std::int32_t j = 0; j < side; ++j) {
            const std::int32_t value =
                cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(side) +
                      static_cast<std::size_t>(j)];
            const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
            text.append(digits, result.ptr);
            text.push_back(' ');
        }
        text.append("\r\n");
    }
    return text;
}

std::string FormatResourceGrid(const World& world)
{
    return FormatGridText(
        std::span(world.ResourceGrid.front().data(), static_cast<std::size_t>(GridSize) * GridSize),
        GridSize);
}

std::string FormatStatsGrid(const World& world)
{
    return FormatGridText(
        std::span(world.StatsGrid.front().data(), static_cast<std::size_t>(StatsSize) * StatsSize),
        StatsSize);
}

namespace {

std::string ErrnoText()
{
    return std::strerror(errno);
}

void WriteAll(int fd, const std::string& contents, const std::string& path)
{
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileWriteError(path, ErrnoText());
        }
        written += static_cast<std::size_t>(n);
    }
}

} // namespace

namespace {

// Devices such as /dev/null or /dev/full are written in place: renaming over them would
// replace the device itself.
void WriteInPlace(const std::string& path, const std::string& contents)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) {
        throw FileWriteError(path, ErrnoText());
    }
    try {
        WriteAll(fd, contents, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) {
        throw FileWriteError(path, ErrnoText());
    }
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void WriteFileAtomically(const std::string& requestedPath, const std::string& contents)
{
    namespace fs = std::filesystem;
    // Saving to a link writes the file it points to; the rename would replace the link itself.
    std::string path = requestedPath;
    std::error_code linkError;
    if (fs::is_symlink(requestedPath, linkError)) {
        const fs::path resolved = fs::weakly_canonical(requestedPath, linkError);
        if (!linkError) {
            path = resolved.string();
        }
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw FileWriteError(path, "it is a folder");
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        WriteInPlace(path, contents);
        return;
    }
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporaryName = target.filename().string();
    temporaryName.insert(0, 1, '.');
    temporaryName.append(".XXXXXX");
    std::string temporary = (folder / temporaryName).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        throw FileWriteError(path, ErrnoText());
    }
    try {
        WriteAll(fd, contents, path);
        if (::fchmod(fd, exists ? (existing.st_mode & 07777) : NewFileMode()) != 0 ||
            ::fsync(fd) != 0) {
            throw FileWriteError(path, ErrnoText());
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = ErrnoText();
        ::unlink(temporary.c_str());
        throw FileWriteError(path, reason);
    }
}

} // namespace morvale
