// What the picture and plot module of morvale-cli offers: one table of functions, found by the
// name FileFunctionsSymbol. The module is built with the program and ships beside it; the table
// names the program version it was built for, so that a stray module of another version is
// refused rather than called. Errors cross as the program's own exceptions (PictureError,
// FileWriteError): module and program share one C++ runtime.
#pragma once

#include "plot/BarChartPng.hpp"
#include "plot/Plots.hpp"
#include "plot/SearchPlots.hpp"
#include "plot/SeriesPlot.hpp"
#include "world/Picture.hpp"
#include "world/World.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace morvale::cli {

struct FileFunctions {
    std::string_view (*programVersion)();
    Picture (*loadPicture)(const std::string& path);
    void (*plotHistogram)(const StatsTable& histogram, const std::string& title,
                          const std::string& path);
    void (*plotLandscape)(const Grid& grid, const std::string& title, const std::string& path);
    void (*plotEfficiency)(const std::vector<EfficiencySeries>& lines, const std::string& title,
                           const std::string& path);
    void (*plotBarChart)(const BarChart& chart, const std::string& path);
    void (*plotSeries)(const std::vector<SeriesBand>& bands, const std::string& title,
                       const std::string& path);
    void (*plotConvergence)(const ConvergenceCurve& curve, const std::string& title,
                            const std::string& path);
    void (*plotFront)(const FrontPicture& front, const std::string& title, const std::string& path);
};

inline constexpr const char* FileFunctionsSymbol = "morvale_cli_file_functions";

} // namespace morvale::cli

// The table; defined by the module, or by a program that links the picture and plot code itself.
extern "C" const morvale::cli::FileFunctions* morvale_cli_file_functions();
