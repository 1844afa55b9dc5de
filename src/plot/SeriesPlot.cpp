#include "plot/SeriesPlot.hpp"

#include "plot/PlotAxes.hpp"
#include "plot/PlotImages.hpp"
#include "plot/PlotPainting.hpp"

#include <QPen>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <cmath>

namespace morvale {

namespace {

using namespace painting;

void DrawAxes(QPainter& painter, const QRect& plot, const Scale& x, const Scale& y,
              const QString& yLabel, bool dayLabels)
{
    painter.setFont(PlotFont(TickFontPixels));
    const double yStep = TickStepFor(y.high - y.low);
    for (double tick = 0; tick <= y.high + yStep / 1000; tick += yStep) {
        const int py = y.Map(tick);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(plot.left(), py, plot.right(), py);
        painter.setPen(TextColour);
        painter.drawLine(plot.left() - TickLength, py, plot.left() - 1, py);
        painter.drawText(QRect(plot.left() - 70, py - 9, 62, 18), Qt::AlignRight | Qt::AlignVCenter,
                         TickText(tick));
    }
    const double xStep = TickStepFor(x.high - x.low);
    for (double tick = 0; tick <= x.high + xStep / 1000; tick += xStep) {
        const int px = x.Map(tick);
        painter.setPen(TextColour);
        painter.drawLine(px, plot.bottom() + 1, px, plot.bottom() + TickLength);
        if (dayLabels) {
            painter.drawText(QRect(px - 40, plot.bottom() + TickLength + 2, 80, 18),
                             Qt::AlignCenter, TickText(tick));
        }
    }
    painter.setFont(PlotFont(LabelFontPixels));
    if (dayLabels) {
        painter.drawText(QRect(plot.left(), plot.bottom() + 26, plot.width(), 22), Qt::AlignCenter,
                         QStringLiteral("Days"));
    }
    painter.save();
    painter.translate(16, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), 22), Qt::AlignCenter, yLabel);
    painter.restore();
}

using Value = double SeriesBand::Point::*;

void DrawBands(QPainter& painter, const std::vector<SeriesBand>& bands, const Scale& x,
               const Scale& y, Value mean, Value low, Value high)
{
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const QColor colour = ToQColor(LineColours[i % LineColours.size()]);
        QPolygon band;
        QPolygon middle;
        for (const SeriesBand::Point& point : bands[i].points) {
            band << QPoint(x.Map(point.day), y.Map(point.*high));
            middle << QPoint(x.Map(point.day), y.Map(point.*mean));
        }
        for (auto point = bands[i].points.rbegin(); point != bands[i].points.rend(); ++point) {
            band << QPoint(x.Map(point->day), y.Map((*point).*low));
        }
        QColor pale = colour;
        pale.setAlpha(45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pale);
        painter.drawPolygon(band);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, 2));
        painter.drawPolyline(middle);
    }
}

void DrawLegend(QPainter& painter, const std::vector<SeriesBand>& bands, const QRect& area)
{
    painter.setFont(PlotFont(TickFontPixels));
    int top = area.top();
    for (std::size_t i = 0; i < bands.size() && top + 18 <= area.bottom(); ++i) {
        painter.setPen(QPen(ToQColor(LineColours[i % LineColours.size()]), 3));
        painter.drawLine(area.left(), top + 9, area.left() + 24, top + 9);
        painter.setPen(TextColour);
        const QRect text(area.left() + 30, top, area.width() - 30, 18);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(QString::fromStdString(bands[i].label),
                                                          Qt::ElideRight, text.width()));
        top += 20;
    }
    painter.setPen(TextColour);
    painter.drawText(QRect(area.left(), top + 8, area.width(), 40),
                     Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Lines: mean over the replicates; bands: its 95% interval, "
                                    "clipped at 0."));
}

} // namespace

QImage SeriesPlotImage(const std::vector<SeriesBand>& bands, const std::string& title)
{
    Scale x{0, 1, 0, 1};
    Scale living{0, 1, 0, 1};
    Scale food{0, 1, 0, 1};
    for (const SeriesBand& band : bands) {
        for (const SeriesBand::Point& point : band.points) {
            x.high = std::max(x.high, point.day);
            living.high = std::max(living.high, std::ceil(point.livingHigh));
            food.high = std::max(food.high, std::ceil(point.foodHigh));
        }
    }
    QImage image(SeriesPlotWidth, SeriesPlotHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QRect top(90, 60, 610, 330);
        const QRect bottom(90, 420, 610, 350);
        x.from = top.left();
        x.to = top.right();
        living.from = top.bottom();
        living.to = top.top();
        food.from = bottom.bottom();
        food.to = bottom.top();
        DrawAxes(painter, top, x, living, QStringLiteral("Living agents"), false);
        DrawAxes(painter, bottom, x, food, QStringLiteral("Food on the grid"), true);
        DrawBands(painter, bands, x, living, &SeriesBand::Point::livingMean,
                  &SeriesBand::Point::livingLow, &SeriesBand::Point::livingHigh);
        DrawBands(painter, bands, x, food, &SeriesBand::Point::foodMean,
                  &SeriesBand::Point::foodLow, &SeriesBand::Point::foodHigh);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawFrameAround(painter, top.adjusted(1, 1, 0, 0));
        DrawFrameAround(painter, bottom.adjusted(1, 1, 0, 0));
        DrawLegend(painter, bands, QRect(top.right() + 20, top.top(), 390, bottom.bottom()));
        DrawTitle(painter, title, SeriesPlotWidth);
    }
    return image;
}

void PlotSeriesPng(const std::vector<SeriesBand>& bands, const std::string& title,
                   const std::string& path)
{
    const GuiSession session(path);
    SavePng(SeriesPlotImage(bands, title), path);
}

} // namespace morvale
