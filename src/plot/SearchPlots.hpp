// A search's plots: the best objective found against the evaluations made (convergence), and
// for two objectives every evaluation as a grey dot with the re-checked front in colour, each
// with its 95% intervals as cross bars (the front). Drawn with QtGui's painter into PNG, SVG or
// PDF as the file's name ends; same threading rule as plot/Plots.hpp.
#pragma once

#include "analysis/SearchCurves.hpp"

#include <string>

namespace morvale {

inline constexpr int SearchPlotWidth = 900;
inline constexpr int SearchPlotHeight = 640;

// Throw FileWriteError if the file cannot be written; the target is replaced whole or left as
// it was.
void PlotConvergencePng(const ConvergenceCurve& curve, const std::string& title,
                        const std::string& path);
void PlotFrontPng(const FrontPicture& front, const std::string& title, const std::string& path);

// Painted at a window's size: plot/PlotImages.hpp.

} // namespace morvale
