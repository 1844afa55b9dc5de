#include "plans/InputFiles.hpp"

#include "world/Errors.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace morvale {

namespace {

// What is at `path` when it is not a regular file: "a folder", "not a regular file", or "".
std::string NotARegularFile(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status) || fs::is_regular_file(status)) {
        return "";
    }
    return fs::is_directory(status) ? "a folder" : "not a regular file (a device, pipe or socket)";
}

} // namespace

std::string ReadPlanFile(const std::string& path)
{
    if (const std::string what = NotARegularFile(path); !what.empty()) {
        throw PlanFileError("cannot read the plan " + path + ": it is " + what);
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw PlanFileError("cannot read the plan " + path);
    }
    // One byte more than a plan may hold tells a long file from one of the greatest length.
    std::string text(static_cast<std::size_t>(MostPlanBytes) + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        throw PlanFileError("cannot read the plan " + path);
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > static_cast<std::size_t>(MostPlanBytes)) {
        throw PlanFileError("cannot read the plan " + path + ": it is longer than " +
                            std::to_string(MostPlanBytes) + " bytes, more than any plan needs");
    }
    return text;
}

void CheckPictureFile(const std::string& path)
{
    if (const std::string what = NotARegularFile(path); !what.empty()) {
        throw PictureError("the picture " + path + " is " + what + ", not a picture file");
    }
}

} // namespace morvale
