// The one way the program writes a file: whole or not at all. The bytes go to a new temporary
// file beside the target (made with O_EXCL, so never through a link someone left there), reach
// the disk (fsync), and are renamed over the target only at Commit; an AtomicFile destroyed
// without Commit removes its temporary file and leaves any old file untouched. A target that
// is a link is resolved first, so saving to a link updates the file it names; a device (such
// as /dev/null) and any path under /dev or /proc (/dev/stdout) are written in place. Grids, CSV
// tables, PNG plots and metadata all use it. One owner, one thread.
#pragma once

#include <string>
#include <string_view>

namespace morvale {

class AtomicFile {
public:
    // Opens the temporary file; throws FileWriteError naming `path` when it cannot.
    explicit AtomicFile(const std::string& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends bytes (buffered); throws FileWriteError when the disk refuses them.
    void Write(std::string_view bytes);
    // Puts the file in place: the target then holds every byte written, with the old file's
    // permissions (a new file's follow the umask). Throws FileWriteError on any failure.
    void Commit();

    const std::string& Path() const { return path_; }

private:
    void Flush();
    void Discard() noexcept;

    std::string path_;      // the target, links resolved
    std::string temporary_; // empty when writing in place
    int fd_ = -1;
    bool keepMode_ = false; // the target existed: the new file takes its permissions
    unsigned mode_ = 0;
    std::string buffer_;
    bool committed_ = false;
};

// Replaces `path` with `contents`; throws FileWriteError and leaves any old file untouched.
void WriteFileAtomically(const std::string& path, std::string_view contents);

} // namespace morvale
