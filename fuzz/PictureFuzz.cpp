// Fuzzes picture loading and the season conversion: any bytes give either a clear error or a
// converted grid, never a crash, and never a cell written outside the picture's top-left
// 400 x 400 pixels or outside 0 to 12. Every input is loaded twice: the two loads must give
// the same picture or the same error, as a pixel taken from uninitialised memory would not.
#include "landscapes/Seasons.hpp"
#include "picture/PictureFile.hpp"
#include "world/Errors.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string WriteTemporaryFile(const std::uint8_t* data, std::size_t size)
{
    char name[] = "/tmp/morvale-picture-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
        std::abort();
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) {
            std::abort();
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return name;
}

// The loaded picture's size and bytes, or the error's message.
std::string LoadOutcome(const std::string& path)
{
    try {
        const morvale::Picture picture = morvale::LoadPictureFile(path);
        std::string outcome =
            std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) + ":";
        for (int y = 0; y < picture.Height(); ++y) {
            outcome.append(reinterpret_cast<const char*>(picture.ScanLine(y)),
                           static_cast<std::size_t>(picture.Width()) * 3U);
        }
        return outcome;
    } catch (const morvale::PictureError& error) {
        return std::string("error: ") + error.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteTemporaryFile(data, size);
    if (LoadOutcome(path) != LoadOutcome(path)) {
        std::abort(); // the same file gave two different pictures
    }
    static auto grid = std::make_unique<morvale::Grid>();
    for (auto& column : *grid) {
        column.fill(-1);
    }
    try {
        const morvale::Picture picture = morvale::LoadPictureFile(path);
        morvale::LoadSeasonGrid(picture, *grid);
        for (int x = 0; x < morvale::GridSize; ++x) {
            for (int y = 0; y < morvale::GridSize; ++y) {
                const std::int32_t cell =
                    (*grid)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                const bool inside = x < picture.Width() && y < picture.Height();
                if (inside ? (cell < 0 || cell > 12) : cell != -1) {
                    std::abort();
                }
            }
        }
    } catch (const morvale::PictureError&) {
        // A clear message is the right answer for bytes that are no picture.
    }
    ::unlink(path.c_str());
    return 0;
}
