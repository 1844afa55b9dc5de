/*
 * Paints two stacked panels over one shared day axis, living agents above and food below, with a
 * legend and title, at whatever page size it is given. PaintSeriesPlot first takes the value
 * ranges from the bands, then lays out the panels and gives the scales their pixel ends, and only
 * then draws: axes, bands, frames, legend, title. It returns hover points in the page's pixels,
 * which the image and file functions discard. Layout must precede drawing because the scales map
 * to nothing useful until their pixel ends are set.
 */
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

// Expects both scales to start at 0, since the ticks do. The grid lines are meant to lie under the
// bands, so call it before DrawBands.
void DrawAxes(QPainter& painter, const QRect& plot, const Scale& x, const Scale& y,
              const QString& yLabel, bool dayLabels)
{
    painter.setFont(PlotFont(TickFontPixels));
    const double yStep = TickStepFor(y.high - y.low);
    // Repeated adding gathers rounding error: 0.1 added three times is slightly more than 0.3. The
    // thousandth of a step as tolerance keeps the last tick from being lost to that.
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
        // The upper panel keeps its tick marks but leaves out the numbers, because only 30 pixels
        // separate it from the lower panel, whose labels serve both.
        if (dayLabels) {
            painter.drawText(QRect(px - 40, plot.bottom() + TickLength + 2, 80, 18),
                             Qt::AlignCenter, TickText(tick));
        }
    }
    painter.setFont(PlotFont(LabelFontPixels));
    // Measured while the label font is set and compared with the height, because the name is later
    // turned to run along the panel's side.
    const bool labelFits = painter.fontMetrics().horizontalAdvance(yLabel) <= plot.height();
    if (dayLabels) {
        painter.drawText(QRect(plot.left(), plot.bottom() + 26, plot.width(), 22), Qt::AlignCenter,
                         QStringLiteral("Days"));
    }
    painter.save();
    painter.translate(16, plot.center().y());
    painter.rotate(-90);
    // A short panel takes its name in the ticks' size rather than cut.
    if (!labelFits) {
        painter.setFont(PlotFont(TickFontPixels));
    }
    // The box reaches 20 pixels beyond the panel at both ends and is centred on its middle, which
    // leaves room for a name a little longer than a short panel.
    painter.drawText(QRect(-plot.height() / 2 - 20, 0, plot.height() + 40, 22), Qt::AlignCenter,
                     yLabel);
    painter.restore();
}

using Value = double SeriesBand::Point::*;

// Hover points per band and panel: enough to read a line by, few enough to search at once.
constexpr std::size_t HoverPointsPerBand = 60;

// The member pointers choose which three fields of a point to plot, so one routine serves both
// panels. Hover points are appended, not replaced, so the second panel's follow the first's in the
// same vector.
void DrawBands(QPainter& painter, const std::vector<SeriesBand>& bands, const QRect& panel,
               const Scale& x, const Scale& y, Value mean, Value low, Value high,
               const QString& what, std::vector<PlotPoint>& points)
{
    painter.save();
    // Keeps thick lines and band edges from spilling over the panel's border; the restore at the
    // end lifts the clip again.
    painter.setClipRect(panel);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const QPen pen = LinePen(i, 2);
        QPolygon band;
        QPolygon middle;
        const std::vector<SeriesBand::Point>& shown = bands[i].points;
        // Integer division makes this a rough target, not a cap: 150 points give a step of 2 and
        // 75 hover points, while 119 give a step of 1 and keep all 119. The lower bound of 1
        // avoids a modulo by zero for fewer than 60.
        const std::size_t every = std::max<std::size_t>(1, shown.size() / HoverPointsPerBand);
        for (std::size_t p = 0; p < shown.size(); ++p) {
            const SeriesBand::Point& point = shown[p];
            band << QPoint(x.Map(point.day), y.Map(point.*high));
            middle << QPoint(x.Map(point.day), y.Map(point.*mean));
            if (p % every == 0) {
                // The label is joined on after the placeholders are filled, so a percent sign in a
                // label is never taken for one. The position is the drawn mean's pixel.
                points.push_back(
                    {middle.back(), QString::fromStdString(bands[i].label) +
                                        QStringLiteral("\nday %1: %2 %3 (95%: %4 to %5)")
                                            .arg(point.day, 0, 'f', 1)
                                            .arg(what)
                                            .arg(TickText(point.*mean))
                                            .arg(TickText(point.*low))
                                            .arg(TickText(point.*high))});
            }
        }
        // The upper edge was added left to right, so the lower edge is walked right to left to
        // close the outline; in the same direction the polygon would cross itself.
        for (auto point = shown.rbegin(); point != shown.rend(); ++point) {
            band << QPoint(x.Map(point->day), y.Map((*point).*low));
        }
        // The fill is mostly transparent, so overlapping bands and the grid still show through.
        QColor pale = pen.color();
        pale.setAlpha(45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pale);
        painter.drawPolygon(band);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawPolyline(middle);
    }
    painter.restore();
}

std::vector<std::string> LabelsOf(const std::vector<SeriesBand>& bands)
{
    std::vector<std::string> labels;
    for (const SeriesBand& band : bands) {
        labels.push_back(band.label);
    }
    return labels;
}

void DrawLegend(QPainter& painter, const std::vector<SeriesBand>& bands, const QRect& area)
{
    constexpr int NoteHeight = 56;
    // The space for the note is held back from the lines, and the returned row decides where the
    // note begins, so it follows a short legend closely.
    const int below = DrawLineLegend(painter, LabelsOf(bands), area, area.bottom() - NoteHeight);
    painter.setFont(PlotFont(TickFontPixels));
    painter.setPen(TextColour);
    painter.drawText(QRect(area.left(), below + 8, area.width(), NoteHeight),
                     Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Lines: mean over the replicates; bands: its 95% interval, "
                                    "within 0 and the population or the food at the start."));
}

} // namespace

std::vector<PlotPoint> PaintSeriesPlot(QPainter& painter, QSize size,
                                       const std::vector<SeriesBand>& bands,
                                       const std::string& title)
{
    // Starting at 0 to 1 leaves a usable range when there are no bands or all values are zero. The
    // last two numbers are placeholders until the layout is known.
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
    // At the export size, the panels of before: 610 wide, 330 and 350 high, the legend 390
    // beside them; a narrow page puts the legend under them.
    const bool beside = size.width() >= LegendBesideFromWidth;
    // On a page 1120 wide, 35 % is 392, held to 390, which leaves 1120 - 90 - 30 - 390 = 610 for
    // the panels.
    const int legendWidth = beside ? std::clamp(size.width() * 35 / 100, 150, 390) : 0;
    // Three bands ask for 20 * 3 + 70 = 130 pixels; many bands are held to 40 % of the page so
    // that the panels keep some room.
    const int legendHeight =
        beside ? 0 : std::min(20 * static_cast<int>(bands.size()) + 70, size.height() * 40 / 100);
    // The lower limits here and for the height keep the panels from reaching zero or negative size
    // on a tiny page, at the price of running past its edge.
    const int panelWidth = std::max(100, size.width() - 90 - 30 - legendWidth);
    const int room = std::max(200, size.height() - 60 - 30 - 90 - legendHeight);
    const int topHeight = room * 330 / 680;
    const QRect top(90, 60, panelWidth, topHeight);
    // Takes what the rounded-down upper height leaves, so no row is lost. The offset of 31 from
    // the last inside row gives a gap of 30.
    const QRect bottom(90, top.bottom() + 31, panelWidth, room - topHeight);
    const QRect legend =
        beside ? QRect(top.right() + 20, top.top(), legendWidth, bottom.bottom() - top.top())
               : QRect(30, bottom.bottom() + 56, size.width() - 40, legendHeight);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    x.from = top.left();
    x.to = top.right();
    // Pixel rows grow downwards, so the scale runs from the bottom row to the top one to make
    // larger values stand higher.
    living.from = top.bottom();
    living.to = top.top();
    food.from = bottom.bottom();
    food.to = bottom.top();
    DrawAxes(painter, top, x, living, QStringLiteral("Living agents"), false);
    DrawAxes(painter, bottom, x, food, QStringLiteral("Food on the grid"), true);
    std::vector<PlotPoint> points;
    DrawBands(painter, bands, top, x, living, &SeriesBand::Point::livingMean,
              &SeriesBand::Point::livingLow, &SeriesBand::Point::livingHigh,
              QStringLiteral("living agents"), points);
    DrawBands(painter, bands, bottom, x, food, &SeriesBand::Point::foodMean,
              &SeriesBand::Point::foodLow, &SeriesBand::Point::foodHigh, QStringLiteral("food"),
              points);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawFrameAround(painter, top.adjusted(1, 1, 0, 0));
    DrawFrameAround(painter, bottom.adjusted(1, 1, 0, 0));
    DrawLegend(painter, bands, legend);
    DrawTitle(painter, title, size.width());
    return points;
}

QImage SeriesPlotImage(const std::vector<SeriesBand>& bands, const std::string& title, QSize size)
{
    // A new QImage holds undefined pixels, so it is filled before painting. No GuiSession is
    // opened here: the caller needs a running QGuiApplication for the text.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintSeriesPlot(painter, size, bands, title);
    return image;
}

void PlotSeriesPng(const std::vector<SeriesBand>& bands, const std::string& title,
                   const std::string& path)
{
    const GuiSession session(path);
    // Capturing by reference suffices, as the lambda is used while the caller's bands and title
    // are still alive.
    SavePlot([&](QPainter& painter, QSize size) { PaintSeriesPlot(painter, size, bands, title); },
             SeriesPlotSize, path);
}

} // namespace morvale
