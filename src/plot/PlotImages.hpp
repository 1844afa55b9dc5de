// The efficiency and series plots painted at any size: into images in memory for a window that
// shows them at the size of its panel (the lab's results view), with where each point lies for
// hovering, and into the same files their exports write. Owned by the plot library; call from
// the thread of the running QGuiApplication.
#pragma once

#include "analysis/SearchCurves.hpp"
#include "analysis/SeriesBands.hpp"
#include "analysis/Summary.hpp"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace morvale {

// The size the exports draw the plots at.
inline constexpr QSize EfficiencyPlotSize(1120, 700);
inline constexpr QSize SeriesPlotSize(1120, 860);

// A drawn point and what it stands for, in words, for the text shown while hovering it.
struct PlotPoint {
    QPoint at;
    QString text;
};

// Paint the plot on a white page of `size`: fonts keep their size, the frame and legend share
// the room. Return where the points were drawn.
std::vector<PlotPoint> PaintEfficiencyPlot(QPainter& painter, QSize size,
                                           const std::vector<EfficiencySeries>& lines,
                                           const std::string& title);
std::vector<PlotPoint> PaintSeriesPlot(QPainter& painter, QSize size,
                                       const std::vector<SeriesBand>& bands,
                                       const std::string& title);

// A search's convergence and front pages (plot/SearchPlots.hpp), which keep their layout: scaled
// to fit `size` and centred on the white page. They show no points for hovering.
void PaintConvergencePlot(QPainter& painter, QSize size, const ConvergenceCurve& curve,
                          const std::string& title);
void PaintFrontPlot(QPainter& painter, QSize size, const FrontPicture& front,
                    const std::string& title);

// What PlotEfficiencyPng saves (plot/Plots.hpp) at its size; another size draws it anew.
QImage EfficiencyPlotImage(const std::vector<EfficiencySeries>& lines, const std::string& title,
                           QSize size = EfficiencyPlotSize);

// What PlotSeriesPng saves (plot/SeriesPlot.hpp) at its size; another size draws it anew.
QImage SeriesPlotImage(const std::vector<SeriesBand>& bands, const std::string& title,
                       QSize size = SeriesPlotSize);

} // namespace morvale
