#include "export/AtomicFile.hpp"

#include "world/Errors.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace morvale {

namespace {

constexpr std::size_t BufferBytes = 1 << 16;

std::string ErrnoText()
{
    return std::strerror(errno);
}

// Paths of the system's own files (/dev/stdout, /proc/self/fd/1): written in place, never
// resolved, so that a standard output sent to a file keeps that file.
bool IsSystemPath(const std::string& path)
{
    return path.starts_with("/dev/") || path.starts_with("/proc/");
}

// The file a path names: a link is followed to its target (which need not exist yet).
std::string ResolveLink(const std::string& requested)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!IsSystemPath(requested) && fs::is_symlink(requested, error)) {
        const fs::path resolved = fs::weakly_canonical(requested, error);
        if (!error) {
            return resolved.string();
        }
    }
    return requested;
}

// A new file beside `target` that nobody else had: its name ends in random letters, and
// O_EXCL refuses any file or link already there. Made with 0666, so the process's umask
// applies as for any new file (the umask is never read: changing it, even for a moment,
// would race with other threads creating files).
int CreateTemporaryBeside(const std::filesystem::path& target, std::string& name)
{
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    thread_local std::mt19937_64 letters{std::random_device{}()};
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf(1, '.');
        leaf.append(target.filename().string());
        leaf.push_back('.');
        for (int i = 0; i < 8; ++i) {
            leaf.push_back(alphabet[letters() % alphabet.size()]);
        }
        name = (folder / leaf).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(ResolveLink(path))
{
    namespace fs = std::filesystem;
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw FileWriteError(path_, "it is a folder");
    }
    if ((exists && !S_ISREG(existing.st_mode)) || IsSystemPath(path_)) {
        // Renaming over a device would replace the device itself.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            throw FileWriteError(path_, ErrnoText());
        }
        return;
    }
    keepMode_ = exists;
    mode_ = existing.st_mode & 07777;
    fd_ = CreateTemporaryBeside(fs::path(path_), temporary_);
    if (fd_ < 0) {
        const std::string reason = ErrnoText();
        temporary_.clear();
        throw FileWriteError(path_, reason);
    }
    buffer_.reserve(BufferBytes);
}

AtomicFile::~AtomicFile()
{
    if (!committed_) {
        Discard();
    }
}

void AtomicFile::Discard() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void AtomicFile::Write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() > BufferBytes) {
        Flush();
    }
    if (bytes.size() >= BufferBytes) {
        buffer_ = bytes;
        Flush();
        return;
    }
    buffer_.append(bytes);
}

void AtomicFile::Flush()
{
    std::size_t written = 0;
    while (written < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileWriteError(path_, ErrnoText());
        }
        written += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void AtomicFile::Commit()
{
    Flush();
    if (temporary_.empty()) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throw FileWriteError(path_, ErrnoText());
        }
        committed_ = true;
        return;
    }
    if ((keepMode_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) || ::fsync(fd_) != 0) {
        throw FileWriteError(path_, ErrnoText());
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        throw FileWriteError(path_, ErrnoText());
    }
    temporary_.clear();
    committed_ = true;
}

void WriteFileAtomically(const std::string& path, std::string_view contents)
{
    AtomicFile file(path);
    file.Write(contents);
    file.Commit();
}

} // namespace morvale
