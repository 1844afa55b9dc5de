// The file formats a plot is saved in, told by the file name's ending: the one rule the plot
// library draws by and the exports check before they write anything. Free functions; any thread.
#pragma once

#include <optional>
#include <string>

namespace morvale {

enum class PlotFormat { Png, Svg, Pdf };

// The format `path` ends in (.png, .svg or .pdf, in any case); none for another ending.
std::optional<PlotFormat> PlotFormatOf(const std::string& path);

// The format of `path`; InputError naming the path for another ending.
PlotFormat RequirePlotFormat(const std::string& path);

} // namespace morvale
