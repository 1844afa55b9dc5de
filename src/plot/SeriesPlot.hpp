// The series plot: living agents (above) and food on the grid (below) against days, one line per
// point of a plan (its own hue and dash) with its replicates' 95% interval as a pale band, a
// legend beside it and the title. Drawn with QtGui's painter into a PNG, SVG or PDF file; same
// threading rule as plot/Plots.hpp.
#pragma once

#include "analysis/SeriesBands.hpp"

#include <string>
#include <vector>

namespace morvale {

// The format follows the path's extension: .png, .svg or .pdf (InputError for another). Throws
// FileWriteError if the file cannot be written; the target is replaced whole or left as
// it was.
void PlotSeriesPng(const std::vector<SeriesBand>& bands, const std::string& title,
                   const std::string& path);

} // namespace morvale
