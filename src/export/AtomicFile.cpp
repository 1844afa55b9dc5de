#include "export/AtomicFile.hpp"

#include "world/Errors.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace morvale {

namespace {

constexpr std::size_t BufferBytes = 1 << 16;

std::string ErrnoText()
{
    return std::strerror(errno);
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a path names: a link is followed to its target (which need not exist yet).
std::string ResolveLink(const std::string& requested)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_symlink(requested, error)) {
        const fs::path resolved = fs::weakly_canonical(requested, error);
        if (!error) {
            return resolved.string();
        }
    }
    return requested;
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
    if (exists && !S_ISREG(existing.st_mode)) {
        // Renaming over a device would replace the device itself.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            throw FileWriteError(path_, ErrnoText());
        }
        return;
    }
    mode_ = exists ? (existing.st_mode & 07777) : NewFileMode();
    const fs::path target(path_);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporaryName = target.filename().string();
    temporaryName.insert(0, 1, '.');
    temporaryName.append(".XXXXXX");
    temporary_ = (folder / temporaryName).string();
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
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
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0 || ::fsync(fd_) != 0) {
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
