#include "store/StoreLock.hpp"

#include "store/StoreErrors.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvale {

namespace {

// "process 1234 (morvale-cli) on host": what the holder writes into its lock file.
std::string ThisProcess()
{
    return "process " + std::to_string(::getpid()) + " (" + program_invocation_short_name +
           ") on " + HostName();
}

std::string ReadHolder(int descriptor)
{
    char text[512] = {};
    const ssize_t length = ::pread(descriptor, text, sizeof text - 1, 0);
    std::string holder(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0')) {
        holder.pop_back();
    }
    // Between its lock and its write the holder's file is still empty.
    return holder.empty() ? "another process" : holder;
}

// Replaces what a holder before us wrote; false when the file cannot be written.
bool WriteHolder(int descriptor)
{
    const std::string holder = ThisProcess() + '\n';
    const auto size = static_cast<ssize_t>(holder.size());
    return ::ftruncate(descriptor, 0) == 0 &&
           ::pwrite(descriptor, holder.data(), holder.size(), 0) == size;
}

// Whether the open file is still the one at `path`: a holder that let go has removed it, and a
// lock on the removed file would lock nothing.
bool StillAtPath(int descriptor, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(descriptor, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

[[noreturn]] void CannotLock(const std::string& store, const std::string& path, int error)
{
    throw StoreError("cannot open the store " + store + ": cannot make its lock file " + path +
                     ": " + std::strerror(error));
}

} // namespace

std::string StoreLockPath(const std::string& storePath)
{
    return storePath + ".lock";
}

StoreLock::StoreLock(const std::string& storePath) : path_(StoreLockPath(storePath))
{
    for (;;) {
        descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor_ < 0) {
            CannotLock(storePath, path_, errno);
        }
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const std::string holder = ReadHolder(descriptor_);
            ::close(descriptor_);
            if (error != EWOULDBLOCK) {
                CannotLock(storePath, path_, error);
            }
            throw StoreError("the store " + storePath + " is in use by another running " +
                             "experiment: " + holder + " is writing it (" + path_ +
                             "); it can be read meanwhile, and written once that process ends");
        }
        if (StillAtPath(descriptor_, path_)) {
            break;
        }
        ::close(descriptor_);
    }
    if (!WriteHolder(descriptor_)) {
        const int error = errno;
        ::unlink(path_.c_str());
        ::close(descriptor_);
        CannotLock(storePath, path_, error);
    }
}

StoreLock::~StoreLock()
{
    // Removed while still held, so that nobody takes a lock on a file about to go.
    ::unlink(path_.c_str());
    ::close(descriptor_);
}

} // namespace morvale
