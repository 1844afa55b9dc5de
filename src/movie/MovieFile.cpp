/*
 * Chooses the writer for a movie path and holds the one that writes numbered PNG files. The kind
 * is settled before anything is made on disk, so a path of no known kind leaves nothing behind.
 */
#include "movie/MovieFile.hpp"

#include "display/MovieKind.hpp"
#include "movie/FfmpegSupport.hpp"
#include "movie/VideoMovie.hpp"
#include "world/Errors.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace morvale {

namespace {

// The lossless form: frame-000000.png, frame-000001.png, ... in a folder made beside the
// target and renamed to it at the end (over an empty folder only: rename never merges).
class PngFolderMovie final : public MovieFile {
public:
    explicit PngFolderMovie(const std::string& path) : path_(Trimmed(path))
    {
        std::string name = path_ + ".part-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) {
            throw FileWriteError(path_, std::strerror(errno));
        }
        temporary_ = name;
        // mkdtemp gives mode 0700; with a umask of 022 the folder becomes 0755.
        std::filesystem::permissions(
            temporary_, static_cast<std::filesystem::perms>(0777 & ~ffmpeg::CurrentUmask()));
    }
    ~PngFolderMovie() override
    {
        // After a successful Finish the folder bears the target's name and must stay. The error
        // code overload keeps a failed removal from throwing out of the destructor.
        if (!finished_) {
            std::error_code error;
            std::filesystem::remove_all(temporary_, error);
        }
    }
    void Add(const Frame& frame) override
    {
        WritePngPicture(frame, temporary_ + "/" + PngFrameName(frames_++));
    }
    void Finish() override
    {
        std::error_code error;
        std::filesystem::rename(temporary_, path_, error);
        if (error) {
            throw FileWriteError(path_, error.message());
        }
        // Set only after the rename, so that a failed Finish still has its folder removed by the
        // destructor.
        finished_ = true;
    }

private:
    // With "out/" left as it is, the temporary name would be "out/.part-...", inside the target
    // instead of beside it. A lone "/" is kept.
    static std::string Trimmed(std::string path)
    {
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path;
    }

    std::string path_;
    std::string temporary_;
    long frames_ = 0;
    bool finished_ = false;
};

} // namespace

std::unique_ptr<MovieFile> OpenMovieFile(const std::string& path, int width, int height, int fps)
{
    const std::optional<MovieKind> kind = MovieKindOf(path);
    if (!kind) {
        throw InputError("'" + path + "' is not a movie path: use " + MovieKindsText());
    }
    if (*kind == MovieKind::PngFolder) {
        return std::make_unique<PngFolderMovie>(path);
    }
    return OpenVideoMovie(*kind, path, width, height, fps);
}

} // namespace morvale
