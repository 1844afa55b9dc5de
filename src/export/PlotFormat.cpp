#include "export/PlotFormat.hpp"

#include "world/Errors.hpp"

#include <cctype>
#include <filesystem>

namespace morvale {

std::optional<PlotFormat> PlotFormatOf(const std::string& path)
{
    std::string ending = std::filesystem::path(path).extension().string();
    for (char& letter : ending) {
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
    if (ending == ".png") {
        return PlotFormat::Png;
    }
    if (ending == ".svg") {
        return PlotFormat::Svg;
    }
    if (ending == ".pdf") {
        return PlotFormat::Pdf;
    }
    return std::nullopt;
}

PlotFormat RequirePlotFormat(const std::string& path)
{
    if (const std::optional<PlotFormat> format = PlotFormatOf(path)) {
        return *format;
    }
    throw InputError("a plot is saved as .png, .svg or .pdf, and " + path +
                     " ends in none of them");
}

} // namespace morvale
