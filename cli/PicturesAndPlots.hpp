// Picture files and PNG plots for the command line. They need QtGui, whose libraries take longer
// to load than most commands take to run, so they live in a module of their own
// (morvale-cli-files.so) that is loaded at the first picture or plot: a command that uses
// neither starts without Qt. The module is looked for beside the program (the build tree), then
// in the installed library folder relative to it. A program that links the picture and plot code
// itself (the tests, the Python module) uses that instead.
// Thread-safe; the module stays loaded until the program ends.
#pragma once

#include "plot/BarChartPng.hpp"
#include "plot/Plots.hpp"
#include "plot/SearchPlots.hpp"
#include "plot/SeriesPlot.hpp"
#include "world/Picture.hpp"
#include "world/World.hpp"

#include <string>
#include <vector>

namespace morvale::cli {

// As LoadPictureFile, PlotHistogramPng, PlotLandscapePng, PlotEfficiencyPng, PlotBarChartPng and
// PlotSeriesPng,
// with the same errors; and a MorvaleError naming the module if it cannot be loaded.
Picture LoadPicture(const std::string& path);
void PlotHistogram(const StatsTable& histogram, const std::string& title, const std::string& path);
void PlotLandscape(const Grid& grid, const std::string& title, const std::string& path);
void PlotEfficiency(const std::vector<EfficiencySeries>& lines, const std::string& title,
                    const std::string& path);
void PlotBarChart(const BarChart& chart, const std::string& path);
void PlotSeries(const std::vector<SeriesBand>& bands, const std::string& title,
                const std::string& path);
// As PlotConvergencePng and PlotFrontPng.
void PlotConvergence(const ConvergenceCurve& curve, const std::string& title,
                     const std::string& path);
void PlotFront(const FrontPicture& front, const std::string& title, const std::string& path);

} // namespace morvale::cli
