// A bar chart PNG: categories across, one bar per series in each, each bar with its interval
// as a whisker where it has one; axes with ticks, a legend and the title. The sensitivity
// analysis draws its indices with it. QtGui's painter into an image; threading as Plots.hpp.
#pragma once

#include <string>
#include <vector>

namespace morvale {

struct BarSeries {
    std::string name;
    std::vector<double> values; // one per category
    std::vector<double> low;    // the intervals' ends, one per category; empty for none
    std::vector<double> high;
};

struct BarChart {
    std::string title;
    std::string valueLabel; // the upward axis
    std::vector<std::string> categories;
    std::vector<BarSeries> series;
};

// Throws FileWriteError if the file cannot be written; the target is replaced whole or left
// as it was.
void PlotBarChartPng(const BarChart& chart, const std::string& path);

} // namespace morvale
