// Plots of a sweep's efficiency histogram and of a landscape (PNG), and of an experiment's
// efficiency (PNG, SVG or PDF), drawn with QtGui's painter (no display, no widgets). Owned by the
// plot library; used by the command line. Call from the main thread, or from the thread of the
// running QGuiApplication if there is one: without one, each call makes an offscreen
// QGuiApplication for its own duration.
#pragma once

#include "analysis/Summary.hpp"
#include "world/Colour.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// Heat map of the histogram: rations 1-100 across, efficiencies 0-99 % upwards, each cell
// coloured by its count, with a colour bar and the title on top. Throws FileWriteError if the
// file cannot be written; the target is replaced whole or left as it was.
void PlotHistogramPng(const StatsTable& histogram, const std::string& title,
                      const std::string& path);

// The landscape at two pixels per cell, coloured by the last digit of each cell's food, with
// the colour legend, the minimum, maximum and total food, and the title. Errors as above.
void PlotLandscapePng(const Grid& grid, const std::string& title, const std::string& path);

// Efficiency against ration, one line per entry (its own hue and dash, LinePen) with its
// interval as a pale band, axes with ticks, a legend beside the plot and the title. Each point is
// marked as MarkEfficiencyPoint says, its capped share written beside it where it covers no other
// text; the line and band skip points without a mean, and the legend explains hollow marks when
// there are any. PNG, SVG or PDF as the path's extension says (InputError for another); other
// errors as above.
void PlotEfficiencyPng(const std::vector<EfficiencySeries>& lines, const std::string& title,
                       const std::string& path);

// How the efficiency plot marks one point. Filled: every run of the point ended. Hollow: some
// were capped at max_iterations, and their share is written beside the mark; the mean is over
// the runs that ended. With every run capped there is no mean: the hollow mark sits on the
// ration axis, with its share.
struct EfficiencyMark {
    bool hollow = false;
    bool onAxis = false;
    std::string share; // "2/3 capped" beside a hollow mark, "" beside a filled one
};
EfficiencyMark MarkEfficiencyPoint(const EfficiencySeries::Point& point);

// Where the plots put things, in image pixels, for whoever reads the images back.
namespace plot_layout {

// Histogram cell (ration, efficiency) is the square of HistogramCellPixels whose top-left pixel
// is column HistogramLeft + (ration - 1) * HistogramCellPixels, row
// HistogramTop + (StatsSize - 1 - efficiency) * HistogramCellPixels: efficiency 0 at the bottom.
inline constexpr int HistogramWidth = 900;
inline constexpr int HistogramHeight = 760;
inline constexpr int HistogramCellPixels = 6;
inline constexpr int HistogramLeft = 90;
inline constexpr int HistogramTop = 70;
inline constexpr int HistogramSide = StatsSize * HistogramCellPixels;

// Cells with a count of zero (or less).
inline constexpr Rgb HistogramEmptyColour{236, 236, 236};

// Landscape cell [x][y] is the square of LandscapeScale whose top-left pixel is column
// LandscapeLeft + x * LandscapeScale, row LandscapeTop + y * LandscapeScale.
inline constexpr int LandscapeScale = 2;
inline constexpr int LandscapeLeft = 30;
inline constexpr int LandscapeTop = 60;
inline constexpr int LandscapeSide = GridSize * LandscapeScale;
inline constexpr int LandscapeWidth = LandscapeSide + 2 * LandscapeLeft;
inline constexpr int LandscapeHeight = LandscapeTop + LandscapeSide + 130;

// Cells whose value has a negative last digit; unlike every colour of the ramp.
inline constexpr Rgb LandscapeNegativeColour{190, 190, 190};

// The efficiency plot's area at its export size: the lowest ration at column EfficiencyLeft, the
// highest at EfficiencyLeft + EfficiencyPlotWidth - 1; efficiency 0 at row
// EfficiencyTop + EfficiencyPlotHeight - 1 and 100 at EfficiencyTop (while no band leaves 0-100).
inline constexpr int EfficiencyLeft = 80;
inline constexpr int EfficiencyTop = 60;
inline constexpr int EfficiencyPlotWidth = 620;
inline constexpr int EfficiencyPlotHeight = 560;

} // namespace plot_layout

} // namespace morvale
