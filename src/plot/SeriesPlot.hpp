// The series plot: living agents (above) and food on the grid (below) against days, one coloured
// line per point of a plan with its replicates' 95% interval as a pale band, a legend and the
// title. Drawn with QtGui's painter into a PNG; same threading rule as plot/Plots.hpp.
#pragma once

#include "analysis/SeriesBands.hpp"

#include <string>
#include <vector>

namespace morvale {

inline constexpr int SeriesPlotWidth = 1120;
inline constexpr int SeriesPlotHeight = 860;

// Throws FileWriteError if the file cannot be written; the target is replaced whole or left as
// it was.
void PlotSeriesPng(const std::vector<SeriesBand>& bands, const std::string& title,
                   const std::string& path);

} // namespace morvale
