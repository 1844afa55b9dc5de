/*
 * Paints a count heat map, a grid map coloured by last digit, and a chart of efficiency against
 * ration into in-memory images, then saves them as PNG. The saving functions open a GuiSession
 * before anything is painted, and the painter ends before SavePng gets the image. Later drawing
 * covers earlier drawing, so the order of the helper calls matters. The heat map scales its cells
 * and its colour bar by the same largest count; the chart passes one pair of Scale objects to
 * axes, bands and marks, so that they line up.
 */
#include "plot/Plots.hpp"

#include "plot/PlotImages.hpp"
#include "plot/PlotPainting.hpp"

#include "display/GridDisplay.hpp"
#include "export/AtomicFile.hpp"
#include "world/Errors.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <cstdio>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvale {

namespace {

using namespace plot_layout;
using namespace painting;

// Rows grow downwards in an image, so the efficiency is flipped to put 0 at the bottom. Ration 1,
// efficiency 0 gives left 90 and top 70 + 99 * 6 = 664; its last row, 669, is also the plot's last
// row. Rations count from 1 but efficiencies from 0.
QRect HistogramCell(std::int32_t ration, std::int32_t efficiency)
{
    return QRect(HistogramLeft + (ration - 1) * HistogramCellPixels,
                 HistogramTop + (StatsSize - 1 - efficiency) * HistogramCellPixels,
                 HistogramCellPixels, HistogramCellPixels);
}

// A perceptual ramp from dark violet through blue and green to yellow, dark for small counts
// and light for large ones; interpolated linearly between its anchors.
constexpr std::array<Rgb, 7> CountRamp{{
    {68, 1, 84},
    {68, 57, 131},
    {49, 104, 142},
    {33, 145, 140},
    {53, 183, 121},
    {144, 215, 67},
    {253, 231, 37},
}};

// Maps 0..1 onto the six intervals between the seven anchors and mixes the two neighbouring
// anchors channel by channel. For t = 0.25, scaled is 1.5, so anchors 1 and 2 are mixed half and
// half into (59, 81, 137). Values outside 0..1 take the nearest end colour.
QColor RampAt(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const double scaled = t * static_cast<double>(CountRamp.size() - 1);
    // At t = 1 the truncated index would be 6, the last anchor, which has no successor; capping it
    // at 5 makes f = 1 and still yields the last anchor exactly.
    const auto lower = std::min(static_cast<std::size_t>(scaled), CountRamp.size() - 2);
    const double f = scaled - static_cast<double>(lower);
    const Rgb a = CountRamp[lower];
    const Rgb b = CountRamp[lower + 1];
    // The bytes are promoted to int before the subtraction, so a channel that falls from one
    // anchor to the next gives a negative difference instead of wrapping.
    const auto mix = [f](std::uint8_t from, std::uint8_t to) {
        return static_cast<int>(std::lround(from + f * (to - from)));
    };
    return QColor(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

// Counts 1 .. max spread over the ramp; 0 (and anything less) is empty.
QColor CountColour(std::int32_t count, std::int32_t scaleMax)
{
    // An empty cell gets a colour of its own instead of the ramp's dark end, so that a small count
    // can be told from none.
    if (count <= 0) {
        return ToQColor(HistogramEmptyColour);
    }
    // scaleMax must be at least 1, which the caller ensures. With a maximum of 1, a count of 1
    // gives t = 1 and takes the lightest colour.
    return RampAt(static_cast<double>(count) / static_cast<double>(scaleMax));
}

// A round step (1, 2 or 5 times a power of ten) giving about five intervals up to `max`.
std::int32_t TickStep(std::int32_t max)
{
    // For max = 100, raw is 20 and magnitude becomes 10; factor 1 gives 10, too small, and factor
    // 2 gives 20, which is returned. For 37, raw is 7.4 and the step is 10. As the step is not
    // below raw, there are at most five intervals.
    const double raw = static_cast<double>(max) / 5.0;
    double magnitude = 1.0;
    while (magnitude * 10.0 <= raw) {
        magnitude *= 10.0;
    }
    // The loop above ends with magnitude * 10 > raw, so the factor 10 passes the test at the
    // latest.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw) {
            // The result is at least 1, which callers rely on: they add it in a loop or use it as
            // a divisor.
            return std::max(1, static_cast<std::int32_t>(factor * magnitude));
        }
    }
    return std::max(1, static_cast<std::int32_t>(10.0 * magnitude));
}

void DrawHistogramAxes(QPainter& painter, const QRect& plot)
{
    painter.setFont(PlotFont(TickFontPixels));
    const int labelHeight = painter.fontMetrics().height();
    painter.setPen(FrameColour);

    // Column 1 is listed separately because there is no ration 0; the other ticks fall on
    // multiples of ten.
    std::vector<std::int32_t> rations{1};
    for (std::int32_t r = 10; r <= StatsSize; r += 10) {
        rations.push_back(r);
    }
    for (const std::int32_t ration : rations) {
        // The tick sits at the centre of the cell, not at its edge, because a cell stands for one
        // whole value.
        const int x = HistogramCell(ration, 0).center().x();
        painter.setPen(FrameColour);
        painter.drawLine(x, plot.bottom() + 2, x, plot.bottom() + 1 + TickLength);
        painter.setPen(TextColour);
        painter.drawText(QRect(x - 30, plot.bottom() + 4 + TickLength, 60, labelHeight),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(ration));
    }
    // The top row stands for StatsSize - 1, so the labels end at 90 and no 100 appears.
    for (std::int32_t efficiency = 0; efficiency < StatsSize; efficiency += 10) {
        const int y = HistogramCell(1, efficiency).center().y();
        painter.setPen(FrameColour);
        painter.drawLine(plot.left() - 1 - TickLength, y, plot.left() - 2, y);
        painter.setPen(TextColour);
        painter.drawText(QRect(plot.left() - 60 - TickLength, y - labelHeight / 2, 54, labelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(efficiency));
    }

    painter.setFont(PlotFont(LabelFontPixels));
    painter.setPen(TextColour);
    painter.drawText(QRect(plot.left(), plot.bottom() + 30, plot.width(), 24), Qt::AlignCenter,
                     QStringLiteral("Ration"));
    // Rotating by -90 degrees makes the text read upwards. The rectangle is centred on the moved
    // origin and takes the plot's height as its width, because the axes have swapped. Without the
    // restore, later drawing with this painter would be turned as well.
    painter.save();
    painter.translate(26, plot.center().y());
    painter.rotate(-90.0);
    painter.drawText(QRect(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter,
                     QStringLiteral("Efficiency (%)"));
    painter.restore();
}

// Draws the scale that belongs to CountColour: the ramp from 0 at the bottom to the largest count
// at the top, then a separate swatch for empty cells, as these do not take a ramp colour.
void DrawColourBar(QPainter& painter, const QRect& plot, std::int32_t maxCount)
{
    // When all counts are 0 the scale runs from 0 to 1, which keeps the division by scaleMax
    // defined.
    const std::int32_t scaleMax = std::max(maxCount, 1);
    // The bar stops 50 pixels short of the plot's bottom to leave room for the 24-pixel swatch of
    // empty cells.
    const QRect bar(plot.right() + 45, plot.top(), 24, plot.height() - 50);

    for (int row = 0; row < bar.height(); ++row) {
        // Row 0 is the top of the bar and gets t = 1; the last row gets t = 0.
        const double t = static_cast<double>(bar.height() - 1 - row) /
                         static_cast<double>(std::max(1, bar.height() - 1));
        painter.setPen(RampAt(t));
        painter.drawLine(bar.left(), bar.top() + row, bar.right(), bar.top() + row);
    }
    DrawFrameAround(painter, bar);

    painter.setFont(PlotFont(LabelFontPixels));
    painter.setPen(TextColour);
    painter.drawText(QRect(bar.left() - 30, plot.top() - 28, bar.width() + 60, 22),
                     Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Count"));

    painter.setFont(PlotFont(TickFontPixels));
    const int labelHeight = painter.fontMetrics().height();
    // Uses the same span of height - 1 as the rows above, so a tick meets the row that has its
    // colour: 0 lands on bar.bottom() and scaleMax on bar.top().
    const auto yOf = [&](std::int32_t count) {
        const double t = static_cast<double>(count) / static_cast<double>(scaleMax);
        return bar.bottom() - static_cast<int>(std::lround(t * (bar.height() - 1)));
    };
    const auto tick = [&](std::int32_t count) {
        const int y = yOf(count);
        painter.setPen(FrameColour);
        painter.drawLine(bar.right() + 2, y, bar.right() + 1 + TickLength, y);
        painter.setPen(TextColour);
        painter.drawText(QRect(bar.right() + 9, y - labelHeight / 2, 120, labelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
    };
    const std::int32_t step = TickStep(scaleMax);
    // The counter is 64 bits wide so that adding a step near the int32 limit cannot overflow. For
    // a scaleMax of 101 the step is 50: tick 100 would sit 5 pixels below the maximum's, so the
    // test drops it when the two labels would collide.
    for (std::int64_t count = 0; count < scaleMax; count += step) {
        // Leave room for the maximum's own label.
        if (yOf(static_cast<std::int32_t>(count)) - yOf(scaleMax) >= labelHeight + 2) {
            tick(static_cast<std::int32_t>(count));
        }
    }
    tick(scaleMax);

    const QRect empty(bar.left(), plot.bottom() - bar.width() + 1, bar.width(), bar.width());
    painter.fillRect(empty, ToQColor(HistogramEmptyColour));
    DrawFrameAround(painter, empty);
    painter.setPen(TextColour);
    painter.drawText(QRect(empty.right() + 9, empty.top(), 120, empty.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("0 (empty)"));
}

// A value for which RampColour has no colour takes the grey of negative digits.
QColor LandscapeColour(std::int32_t value)
{
    if (const auto colour = RampColour(value)) {
        return ToQColor(*colour);
    }
    return ToQColor(LandscapeNegativeColour);
}

// The label's rectangle reaches 4 pixels above and below the swatch, so that the text is not
// clipped to the swatch's height.
void DrawSwatch(QPainter& painter, const QRect& swatch, const QColor& colour, const QString& label)
{
    painter.fillRect(swatch, colour);
    DrawFrameAround(painter, swatch);
    painter.setPen(TextColour);
    painter.drawText(QRect(swatch.right() + 7, swatch.top() - 4, 120, swatch.height() + 8),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace

void PlotHistogramPng(const StatsTable& histogram, const std::string& title,
                      const std::string& path)
{
    // Declared first, so it is destroyed last: Qt needs a QGuiApplication for drawing text, and
    // the session must outlast the painter and its fonts.
    const GuiSession session(path);

    std::int32_t maxCount = 0;
    for (const auto& row : histogram) {
        for (const std::int32_t count : row) {
            maxCount = std::max(maxCount, count);
        }
    }
    // The same lower limit as in DrawColourBar, so that cells and bar agree even when no count is
    // positive.
    const std::int32_t scaleMax = std::max(maxCount, 1);

    QImage image(HistogramWidth, HistogramHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block because it must end before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);

        const QRect plot(HistogramLeft, HistogramTop, HistogramSide, HistogramSide);
        for (std::int32_t ration = 1; ration <= StatsSize; ++ration) {
            for (std::int32_t efficiency = 0; efficiency < StatsSize; ++efficiency) {
                // The table's first index is the ration less one, the second the efficiency
                // itself.
                const std::int32_t count = histogram[static_cast<std::size_t>(ration - 1)]
                                                    [static_cast<std::size_t>(efficiency)];
                painter.fillRect(HistogramCell(ration, efficiency), CountColour(count, scaleMax));
            }
        }
        DrawFrameAround(painter, plot);
        DrawHistogramAxes(painter, plot);
        DrawColourBar(painter, plot, maxCount);
        DrawTitle(painter, title, HistogramWidth);
    }
    SavePng(image, path);
}

// Makes an image of one pixel per cell while collecting the figures for the caption, then enlarges
// it and adds legend and caption below.
void PlotLandscapePng(const Grid& grid, const std::string& title, const std::string& path)
{
    const GuiSession session(path);

    // Starting from the opposite extremes lets the first cell set both values.
    std::int32_t minFood = std::numeric_limits<std::int32_t>::max();
    std::int32_t maxFood = std::numeric_limits<std::int32_t>::min();
    // 64 bits, because the sum over the grid can exceed the range of a single cell's type.
    std::int64_t totalFood = 0;
    bool anyNegativeDigit = false;
    QImage cells(GridSize, GridSize, QImage::Format_RGB32);
    for (std::int32_t x = 0; x < GridSize; ++x) {
        for (std::int32_t y = 0; y < GridSize; ++y) {
            const std::int32_t value =
                grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            minFood = std::min(minFood, value);
            maxFood = std::max(maxFood, value);
            totalFood += value;
            // The remainder takes the sign of the value: -7 % 10 is -7, but -10 % 10 is 0, so a
            // negative multiple of ten does not bring up the extra legend entry.
            anyNegativeDigit = anyNegativeDigit || value % 10 < 0;
            // The first grid index is the column and the second the row, matching the layout given
            // in the header.
            cells.setPixel(x, y, LandscapeColour(value).rgb());
        }
    }

    QImage image(LandscapeWidth, LandscapeHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);

        const QRect map(LandscapeLeft, LandscapeTop, LandscapeSide, LandscapeSide);
        // The fast transformation copies the nearest pixel, so a cell becomes a block of
        // LandscapeScale by LandscapeScale pixels in its exact colour; smoothing would blend
        // neighbours into colours that the legend lacks.
        painter.drawImage(map.topLeft(),
                          cells.scaled(LandscapeSide, LandscapeSide, Qt::IgnoreAspectRatio,
                                       Qt::FastTransformation));
        DrawFrameAround(painter, map);
        DrawTitle(painter, title, LandscapeWidth);

        painter.setFont(PlotFont(LabelFontPixels));
        painter.setPen(TextColour);
        const int captionTop = map.bottom() + 14;
        painter.drawText(QRect(map.left(), captionTop, map.width(), 22),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Last digit of food per cell"));

        painter.setFont(PlotFont(TickFontPixels + 1));
        const int swatchTop = captionTop + 32;
        constexpr int SwatchSpacing = 62;
        // Swatches start 62 pixels apart, so digit 3 begins at column 30 + 3 * 62 = 216.
        for (std::size_t digit = 0; digit < RampColours.size(); ++digit) {
            const QRect swatch(map.left() + static_cast<int>(digit) * SwatchSpacing, swatchTop, 24,
                               18);
            DrawSwatch(painter, swatch, ToQColor(RampColours[digit]),
                       QString::number(static_cast<int>(digit)));
        }
        // Takes the slot after the last digit, and appears only when such a cell exists.
        if (anyNegativeDigit) {
            const QRect swatch(map.left() + static_cast<int>(RampColours.size()) * SwatchSpacing,
                               swatchTop, 24, 18);
            DrawSwatch(painter, swatch, ToQColor(LandscapeNegativeColour),
                       QStringLiteral("negative"));
        }

        // A fixed locale keeps the text the same on differently configured machines, with commas
        // between thousands: 1234567 becomes 1,234,567.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        painter.setFont(PlotFont(LabelFontPixels));
        painter.setPen(TextColour);
        painter.drawText(QRect(map.left(), swatchTop + 34, map.width(), 22),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Food per cell: minimum %1, maximum %2    Total food: %3")
                             .arg(english.toString(minFood), english.toString(maxFood),
                                  english.toString(static_cast<qlonglong>(totalFood))));
    }
    SavePng(image, path);
}

namespace {

using namespace painting;

// Wide enough for the legend: the plot ends at column 699, and the legend takes 390 columns from
// 719 to 1108.
constexpr int EfficiencyWidth = 1120;
constexpr int EfficiencyHeight = 700;

// Expects scales whose pixel ends are already set. It runs before the bands and marks, so that the
// grid lines lie beneath the data.
void DrawEfficiencyAxes(QPainter& painter, const QRect& plot, const Scale& x, const Scale& y)
{
    painter.setFont(PlotFont(TickFontPixels));
    painter.setPen(TextColour);
    const std::int32_t xStep = TickStep(static_cast<std::int32_t>(std::ceil(x.high - x.low)));
    // Walks the whole numbers in range and keeps multiples of the step, so ticks fall on round
    // values rather than on offsets from the lowest ration. For rations 1 to 100 the span of 99
    // gives a step of 20 and ticks at 20, 40, 60, 80 and 100.
    for (auto tick = static_cast<std::int32_t>(std::ceil(x.low)); tick <= x.high; ++tick) {
        if (tick % xStep != 0) {
            continue;
        }
        const int px = x.Map(tick);
        painter.drawLine(px, plot.bottom() + 1, px, plot.bottom() + TickLength);
        painter.drawText(QRect(px - 30, plot.bottom() + TickLength + 2, 60, 18), Qt::AlignCenter,
                         QString::number(tick));
    }
    // Passing half the span gives about ten intervals instead of five: for 0 to 100, TickStep(50)
    // returns 10.
    const std::int32_t yStep = TickStep(static_cast<std::int32_t>(std::ceil((y.high - y.low) / 2)));
    for (auto tick = static_cast<std::int32_t>(std::ceil(y.low)); tick <= y.high; ++tick) {
        if (tick % yStep != 0) {
            continue;
        }
        const int py = y.Map(tick);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(plot.left(), py, plot.right(), py);
        painter.setPen(TextColour);
        painter.drawLine(plot.left() - TickLength, py, plot.left() - 1, py);
        painter.drawText(QRect(plot.left() - 60, py - 9, 52, 18), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(tick));
    }
    painter.setFont(PlotFont(LabelFontPixels));
    painter.drawText(QRect(plot.left(), plot.bottom() + 28, plot.width(), 22), Qt::AlignCenter,
                     QStringLiteral("Ration"));
    painter.save();
    painter.translate(18, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-150, 0, 300, 22), Qt::AlignCenter, QStringLiteral("Efficiency (%)"));
    painter.restore();
}

constexpr int FilledMarkRadius = 4;
constexpr int HollowMarkRadius = 6;

// A hollow mark is filled with white rather than left open, which hides the line beneath it. The
// brush is reset so that later shapes are not filled by accident.
void DrawMark(QPainter& painter, const QColor& colour, QPoint centre, bool hollow)
{
    painter.setPen(QPen(colour, 2));
    painter.setBrush(hollow ? QColor(Qt::white) : colour);
    const int radius = hollow ? HollowMarkRadius : FilledMarkRadius;
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
}

// The runs of points that have a mean, each drawn as one band and one line; a point without a
// mean (every run capped) breaks the line rather than joining its neighbours across it.
std::vector<std::vector<EfficiencySeries::Point>> PiecesWithMeans(const EfficiencySeries& line)
{
    // Starts with one empty piece so that back() is valid. A new one is opened only after a
    // non-empty piece, so several points in a row without a mean cause a single break: mean, mean,
    // none, none, mean gives pieces of two and one. The last piece can be empty, when a line ends
    // without a mean or has no points.
    std::vector<std::vector<EfficiencySeries::Point>> pieces(1);
    for (const EfficiencySeries::Point& point : line.points) {
        if (point.mean) {
            pieces.back().push_back(point);
        } else if (!pieces.back().empty()) {
            pieces.emplace_back();
        }
    }
    return pieces;
}

// The points must have a mean, as those from PiecesWithMeans do. An empty piece draws nothing, and
// a piece of one point has neither area nor length, so only its mark shows.
void DrawBandAndLine(QPainter& painter, const QColor& colour,
                     const std::vector<EfficiencySeries::Point>& piece, const Scale& x,
                     const Scale& y)
{
    QPolygon band;
    QPolygon middle;
    for (const auto& point : piece) {
        band << QPoint(x.Map(point.ration), y.Map(point.high));
        middle << QPoint(x.Map(point.ration), y.Map(*point.mean));
    }
    // Going back along the lower edge closes the outline cleanly; in forward order the polygon
    // would cross itself.
    for (auto point = piece.rbegin(); point != piece.rend(); ++point) {
        band << QPoint(x.Map(point->ration), y.Map(point->low));
    }
    QColor pale = colour;
    // Mostly transparent, so that grid lines and the bands of other lines show through.
    pale.setAlpha(50);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pale);
    painter.drawPolygon(band);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 2));
    painter.drawPolyline(middle);
}

// Marks, and the capped share beside each hollow one. Hollow marks come last, so that no filled
// mark of another line hides one; shares on the axis stack upwards, one line's above another's,
// where several lines lack a mean at the same ration.
void DrawMarks(QPainter& painter, const std::vector<EfficiencySeries>& lines, const QRect& plot,
               const Scale& x, const Scale& y)
{
    // Counts the shares already written at a ration, across all lines; operator[] starts a new
    // ration at 0.
    std::map<double, int> sharesOnAxis;
    painter.setFont(PlotFont(TickFontPixels));
    for (const bool hollowPass : {false, true}) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The same index gives the same colour to band, mark and legend entry; with more lines
            // than colours, the colours repeat.
            const QColor colour = ToQColor(LineColours[i % LineColours.size()]);
            for (const EfficiencySeries::Point& point : lines[i].points) {
                const EfficiencyMark mark = MarkEfficiencyPoint(point);
                if (mark.hollow != hollowPass) {
                    continue;
                }
                // The fallback of 0 is not reached, since onAxis is set exactly when there is no
                // mean.
                const QPoint centre(x.Map(point.ration),
                                    mark.onAxis ? plot.bottom() : y.Map(point.mean.value_or(0)));
                DrawMark(painter, colour, centre, mark.hollow);
                if (mark.share.empty()) {
                    continue;
                }
                // With the axis at row 619, the first share at a ration starts at row 619 - 6 - 16
                // = 597 and the second at 581.
                int top = centre.y() - HollowMarkRadius - 16;
                if (mark.onAxis) {
                    top -= 16 * sharesOnAxis[point.ration]++;
                }
                painter.setPen(colour);
                painter.drawText(QRect(centre.x() + 2, top, 120, 16),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 QString::fromStdString(mark.share));
            }
        }
    }
}

// What the marks and bands mean, under the lines' names: the filled and hollow marks, and the
// axis mark only when a plot has them.
int DrawLegendNotes(QPainter& painter, const std::vector<EfficiencySeries>& lines,
                    const QRect& area)
{
    // Asks the same marking function as DrawMarks, so that the notes agree with the marks in the
    // plot.
    bool anyHollow = false;
    bool anyOnAxis = false;
    for (const EfficiencySeries& line : lines) {
        for (const EfficiencySeries::Point& point : line.points) {
            const EfficiencyMark mark = MarkEfficiencyPoint(point);
            anyHollow = anyHollow || mark.hollow;
            anyOnAxis = anyOnAxis || mark.onAxis;
        }
    }
    std::vector<std::pair<int, QString>> notes; // mark (0 none, 1 filled, 2 hollow), text
    notes.emplace_back(1, QStringLiteral("mean of the runs that ended"));
    notes.emplace_back(0, QStringLiteral("band: 95% interval of the mean, kept within 0-100%"));
    if (anyHollow) {
        notes.emplace_back(2, QStringLiteral("some runs capped at max_iterations:"));
        // Continues the note before it, so it has no mark of its own.
        notes.emplace_back(0, QStringLiteral("mean of the others, \"k/n capped\" beside it"));
    }
    if (anyOnAxis) {
        notes.emplace_back(0, QStringLiteral("on the axis: every run capped, no mean"));
    }
    const QColor grey(90, 90, 90);
    painter.setFont(PlotFont(TickFontPixels));
    // Stacked up from the bottom edge, 20 pixels per note. With area.bottom() at 619, two notes
    // start at row 579 and five at 519.
    int top = area.bottom() - 20 * static_cast<int>(notes.size());
    const int notesTop = top;
    for (const auto& [mark, text] : notes) {
        if (mark != 0) {
            DrawMark(painter, grey, QPoint(area.left() + 12, top + 9), mark == 2);
        }
        painter.setPen(TextColour);
        painter.drawText(QRect(area.left() + 30, top, area.width() - 30, 18),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        top += 20;
    }
    return notesTop;
}

void DrawLegend(QPainter& painter, const std::vector<EfficiencySeries>& lines, const QRect& area)
{
    // The notes go first because their number limits the space for names. With five notes starting
    // at row 519, names must end by row 507, which leaves room for 22; lines beyond that are
    // plotted without a legend entry.
    const int notesTop = DrawLegendNotes(painter, lines, area);
    painter.setFont(PlotFont(TickFontPixels));
    int top = area.top();
    for (std::size_t i = 0; i < lines.size() && top + 18 <= notesTop - 12; ++i) {
        const QColor colour = ToQColor(LineColours[i % LineColours.size()]);
        painter.setPen(QPen(colour, 3));
        painter.drawLine(area.left(), top + 9, area.left() + 24, top + 9);
        painter.setPen(TextColour);
        const QRect text(area.left() + 30, top, area.width() - 30, 18);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(QString::fromStdString(lines[i].label),
                                                          Qt::ElideRight, text.width()));
        top += 20;
    }
}

} // namespace

// The two flags are independent: hollow comes from the capped count, onAxis from a missing mean.
// With 2 of 3 runs capped and a mean from the third, the mark is hollow, off the axis, and its
// share is "2/3 capped".
EfficiencyMark MarkEfficiencyPoint(const EfficiencySeries::Point& point)
{
    EfficiencyMark mark;
    mark.hollow = point.capped > 0;
    mark.onAxis = !point.mean.has_value();
    if (mark.hollow) {
        mark.share = std::to_string(point.capped) + "/" + std::to_string(point.runs) + " capped";
    }
    return mark;
}

// Opens no GuiSession itself, so a direct caller needs a running QGuiApplication for the text.
QImage EfficiencyPlotImage(const std::vector<EfficiencySeries>& lines, const std::string& title)
{
    Scale x{0, 1, 0, 1};
    Scale y{0, 100, 0, 1};
    bool first = true;
    for (const EfficiencySeries& line : lines) {
        for (const EfficiencySeries::Point& point : line.points) {
            // The first point replaces the default 0 to 1, so the axis starts at the lowest ration
            // instead of 0. Points without a mean count here too, as they are marked on the axis.
            x.low = first ? point.ration : std::min(x.low, point.ration);
            x.high = first ? point.ration : std::max(x.high, point.ration);
            first = false;
            if (point.mean) {
                // The range starts at 0 to 100 and can only widen, to whole numbers. Points
                // without a mean do not affect it.
                y.low = std::min(y.low, std::floor(point.low));
                y.high = std::max(y.high, std::ceil(point.high));
            }
        }
    }
    // A single ration would give a range of zero width; a lone ration of 5 becomes 5 to 6.
    if (x.high <= x.low) {
        x.high = x.low + 1;
    }
    QImage image(EfficiencyWidth, EfficiencyHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QRect plot(EfficiencyLeft, EfficiencyTop, EfficiencyPlotWidth, EfficiencyPlotHeight);
        x.from = plot.left();
        x.to = plot.right();
        // The low end maps to the bottom row, since rows grow downwards.
        y.from = plot.bottom();
        y.to = plot.top();
        DrawEfficiencyAxes(painter, plot, x, y);
        // The bands of all lines are painted before any mark, so no band tints a mark.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QColor colour = ToQColor(LineColours[i % LineColours.size()]);
            for (const auto& piece : PiecesWithMeans(lines[i])) {
                DrawBandAndLine(painter, colour, piece, x, y);
            }
        }
        // Without antialiasing the frame lines stay sharp. It is switched back on for the round
        // marks, which follow the frame because some of them lie on the axis.
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawFrameAround(painter, plot.adjusted(1, 1, 0, 0));
        painter.setRenderHint(QPainter::Antialiasing, true);
        DrawMarks(painter, lines, plot, x, y);
        DrawLegend(painter, lines, QRect(plot.right() + 20, plot.top(), 390, plot.height()));
        DrawTitle(painter, title, EfficiencyWidth);
    }
    return image;
}

void PlotEfficiencyPng(const std::vector<EfficiencySeries>& lines, const std::string& title,
                       const std::string& path)
{
    // Must exist before the image is painted, and lives until SavePng has returned.
    const GuiSession session(path);
    SavePng(EfficiencyPlotImage(lines, title), path);
}

} // namespace morvale
