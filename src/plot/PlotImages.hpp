// The efficiency and series plots as images in memory, for a window that shows them (the lab's
// results view) rather than saving them: the same drawing as their PNG files, pixel for pixel.
// Owned by the plot library; call from the thread of the running QGuiApplication.
#pragma once

#include "analysis/SeriesBands.hpp"
#include "analysis/Summary.hpp"

#include <QImage>

#include <string>
#include <vector>

namespace morvale {

// What PlotEfficiencyPng saves (plot/Plots.hpp).
QImage EfficiencyPlotImage(const std::vector<EfficiencySeries>& lines, const std::string& title);

// What PlotSeriesPng saves (plot/SeriesPlot.hpp).
QImage SeriesPlotImage(const std::vector<SeriesBand>& bands, const std::string& title);

} // namespace morvale
