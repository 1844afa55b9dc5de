/*
 * Draws three kinds of plot, a count histogram, a food landscape and efficiency lines, as raster
 * images or through a painter. The two grid plots each open a GuiSession, scan their data for
 * ranges, paint cells, axes and keys onto a white image, and save it once the painter is gone. The
 * efficiency plot goes through PaintEfficiencyPlot, which fits the scales to the data, splits the
 * page between plot and legend, then layers axes, bands, lines, frame, marks and legend. That one
 * routine serves both the in-memory image and the saved file, and it returns the position and
 * hover text of each mark. Layers rely on the order they are drawn in, since later ones cover
 * earlier ones.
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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvale {

namespace {

using namespace plot_layout;
using namespace painting;

// Rations count from 1 and run rightwards; efficiencies count from 0 and run upwards, so the row
// is flipped because pixel rows grow downwards. Ration 1 with efficiency StatsSize - 1 lands
// exactly at (HistogramLeft, HistogramTop). The axes take their tick positions from here too,
// which keeps them centred on the cells.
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

// Seven anchors make six segments, so t is stretched to 0..6: the whole part picks the segment and
// the fraction mixes its two ends. For t = 0.25, scaled is 1.5, and halfway between {68, 57, 131}
// and {49, 104, 142} gives (59, 81, 137).
QColor RampAt(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const double scaled = t * static_cast<double>(CountRamp.size() - 1);
    // Stops at the last segment, so that t = 1 reads anchors 5 and 6 with f = 1 instead of
    // reaching past the end of the array.
    const auto lower = std::min(static_cast<std::size_t>(scaled), CountRamp.size() - 2);
    const double f = scaled - static_cast<double>(lower);
    const Rgb a = CountRamp[lower];
    const Rgb b = CountRamp[lower + 1];
    const auto mix = [f](std::uint8_t from, std::uint8_t to) {
        return static_cast<int>(std::lround(from + f * (to - from)));
    };
    return QColor(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

// Counts 1 .. max spread over the ramp; 0 (and anything less) is empty.
QColor CountColour(std::int32_t count, std::int32_t scaleMax)
{
    if (count <= 0) {
        return ToQColor(HistogramEmptyColour);
    }
    // The caller must pass a scaleMax of at least 1, as this divides by it. The largest count gets
    // the light end of the ramp; a count of 1 out of 100 gets t = 0.01, close to the dark end yet
    // distinct from the empty colour's separate case.
    return RampAt(static_cast<double>(count) / static_cast<double>(scaleMax));
}

// A round step (1, 2 or 5 times a power of ten) giving about five intervals up to `max`.
std::int32_t TickStep(std::int32_t max)
{
    const double raw = static_cast<double>(max) / 5.0;
    double magnitude = 1.0;
    // Ends with the largest power of ten not above raw, or with 1 when raw is below 10, so steps
    // never become fractions. For max = 120, raw is 24 and magnitude 10; 10 and 20 are too small,
    // so the step is 50. For max = 37, raw is 7.4 and the step is 10.
    while (magnitude * 10.0 <= raw) {
        magnitude *= 10.0;
    }
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= raw) {
            // The result is at least 1 even for a max of zero or less; callers advance loops by it
            // and take remainders with it, so a zero would hang or divide by zero.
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

    // Rations have no 0, so the first label is 1 and the rest are the multiples of ten: 1, 10, 20
    // and so on.
    std::vector<std::int32_t> rations{1};
    for (std::int32_t r = 10; r <= StatsSize; r += 10) {
        rations.push_back(r);
    }
    for (const std::int32_t ration : rations) {
        const int x = HistogramCell(ration, 0).center().x();
        painter.setPen(FrameColour);
        // QRect's bottom() is the last row inside the plot and the frame takes the row after it,
        // so the tick starts two rows down to touch the frame without drawing over it. The
        // efficiency ticks do the same on the left.
        painter.drawLine(x, plot.bottom() + 2, x, plot.bottom() + 1 + TickLength);
        painter.setPen(TextColour);
        painter.drawText(QRect(x - 30, plot.bottom() + 4 + TickLength, 60, labelHeight),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(ration));
    }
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
    // The origin moves to the middle of the plot's height before the turn, so a rectangle centred
    // on it gives text centred along the axis and reading upwards. The restore is needed because
    // everything painted later would otherwise be turned and shifted as well.
    painter.save();
    painter.translate(26, plot.center().y());
    painter.rotate(-90.0);
    painter.drawText(QRect(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter,
                     QStringLiteral("Efficiency (%)"));
    painter.restore();
}

// The key to the histogram's colours: a vertical ramp with count ticks, and under it a separate
// swatch for empty cells, for which the bar is kept 50 pixels shorter than the plot. Its scaleMax
// is worked out just as PlotHistogramPng does for the cells; if the two differed, the bar would
// misstate the counts.
void DrawColourBar(QPainter& painter, const QRect& plot, std::int32_t maxCount)
{
    const std::int32_t scaleMax = std::max(maxCount, 1);
    const QRect bar(plot.right() + 45, plot.top(), 24, plot.height() - 50);

    for (int row = 0; row < bar.height(); ++row) {
        // The top row has t = 1 and the bottom row t = 0, so large counts are at the top, in step
        // with yOf below. The max with 1 avoids dividing by zero for a bar one pixel high.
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
    // Maps 0 to the bar's last row and scaleMax to its first, by the same height - 1 span that
    // coloured the rows, so a tick sits beside the colour of its count.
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
    // The counter is 64-bit because adding a step to a count near the top of the 32-bit range
    // could overflow. With scaleMax 37 the candidates are 0, 10, 20 and 30; 30 is left out if its
    // label would come too close to that of 37.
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

// A value for which RampColour gives no colour is painted in the colour that the legend labels as
// negative.
QColor LandscapeColour(std::int32_t value)
{
    if (const auto colour = RampColour(value)) {
        return ToQColor(*colour);
    }
    return ToQColor(LandscapeNegativeColour);
}

// The label is written in whatever font the painter has, so the caller sets it first. Its box
// reaches 4 pixels above and below the swatch, which keeps taller text centred on it.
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
    // Comes before any font or painter is made, since text needs the application it provides;
    // being declared first, it is also destroyed last, after the image and painter that depend on
    // it.
    const GuiSession session(path);

    std::int32_t maxCount = 0;
    for (const auto& row : histogram) {
        for (const std::int32_t count : row) {
            maxCount = std::max(maxCount, count);
        }
    }
    // An all-empty table gives a maximum of 0; raising it to 1 keeps the colour division defined,
    // while each cell still takes the empty colour.
    const std::int32_t scaleMax = std::max(maxCount, 1);

    QImage image(HistogramWidth, HistogramHeight, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the page must be filled before anything is
    // painted on it.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved, so that all drawing is
        // finished and the image is no longer being painted on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);

        const QRect plot(HistogramLeft, HistogramTop, HistogramSide, HistogramSide);
        for (std::int32_t ration = 1; ration <= StatsSize; ++ration) {
            for (std::int32_t efficiency = 0; efficiency < StatsSize; ++efficiency) {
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

void PlotLandscapePng(const Grid& grid, const std::string& title, const std::string& path)
{
    const GuiSession session(path);

    // Starting from the opposite extremes lets the first cell set both values, so a grid with only
    // negative food still reports its true maximum. The total is 64-bit because a sum over the
    // whole grid can exceed what a single 32-bit cell holds.
    std::int32_t minFood = std::numeric_limits<std::int32_t>::max();
    std::int32_t maxFood = std::numeric_limits<std::int32_t>::min();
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
            // In C++ a remainder takes the sign of the dividend: -13 gives -3 and sets the flag,
            // while -20 gives 0 and does not. The flag decides only whether the legend gets its
            // negative swatch.
            anyNegativeDigit = anyNegativeDigit || value % 10 < 0;
            // One pixel per cell, with the first grid index as the column and the second as the
            // row, counted downwards from the top.
            cells.setPixel(x, y, LandscapeColour(value).rgb());
        }
    }

    QImage image(LandscapeWidth, LandscapeHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);

        const QRect map(LandscapeLeft, LandscapeTop, LandscapeSide, LandscapeSide);
        // Enlarging with FastTransformation repeats the nearest pixel, so cells stay hard-edged
        // squares. A smoothing transformation would blend neighbours into colours that stand for
        // no digit.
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
        for (std::size_t digit = 0; digit < RampColours.size(); ++digit) {
            const QRect swatch(map.left() + static_cast<int>(digit) * SwatchSpacing, swatchTop, 24,
                               18);
            DrawSwatch(painter, swatch, ToQColor(RampColours[digit]),
                       QString::number(static_cast<int>(digit)));
        }
        if (anyNegativeDigit) {
            // Takes the slot after the last digit, so the digit swatches stay where they are
            // whether or not it is drawn.
            const QRect swatch(map.left() + static_cast<int>(RampColours.size()) * SwatchSpacing,
                               swatchTop, 24, 18);
            DrawSwatch(painter, swatch, ToQColor(LandscapeNegativeColour),
                       QStringLiteral("negative"));
        }

        // A fixed locale keeps the grouping of digits the same on every machine: 1234567 is
        // written 1,234,567 whatever the user's settings.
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

// Draws ticks, labels, grid lines and axis names for scales whose pixel ends are already set. It
// is called before the bands and lines, so that they cover the pale grid lines and not the
// reverse.
void DrawEfficiencyAxes(QPainter& painter, const QRect& plot, const Scale& x, const Scale& y)
{
    painter.setFont(PlotFont(TickFontPixels));
    painter.setPen(TextColour);
    const std::int32_t xStep = TickStep(static_cast<std::int32_t>(std::ceil(x.high - x.low)));
    // Visits whole numbers and keeps the multiples of the step, so labels are round even when the
    // range does not start at one. A range of 3 to 42 has a step of 10 and is labelled 10, 20, 30
    // and 40.
    for (auto tick = static_cast<std::int32_t>(std::ceil(x.low)); tick <= x.high; ++tick) {
        if (tick % xStep != 0) {
            continue;
        }
        const int px = x.Map(tick);
        painter.drawLine(px, plot.bottom() + 1, px, plot.bottom() + TickLength);
        painter.drawText(QRect(px - 30, plot.bottom() + TickLength + 2, 60, 18), Qt::AlignCenter,
                         QString::number(tick));
    }
    // Halving the span asks for about ten intervals instead of five: 0 to 100 becomes
    // TickStep(50), which is 10, where the full span would give 20.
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
// Besides the ring's size, this sets the gap between a mark and its share text, and how far that
// text may reach past the plot's sides.
constexpr int HollowMarkRadius = 6;

// The plot's frame and the legend beside it, for a page of `size`: at the default size the
// frame is plot_layout's; a narrower page gives the legend a smaller share.
struct EfficiencyPlaces {
    QRect plot;
    QRect legend;
};

// Legend rows are the lines plus the notes, at 20 pixels each. Both branches hold the plot to at
// least 100 pixels a side, so that the scales keep a positive pixel range on a very small page.
EfficiencyPlaces EfficiencyLayout(QSize size, int legendRows)
{
    constexpr int LegendGap = 20;
    constexpr int RightMargin = 10;
    if (size.width() < LegendBesideFromWidth) {
        // Under the plot, below the ration axis's name, at most about half the height.
        const int legendHeight = std::min(20 * legendRows + 24, size.height() * 45 / 100);
        const int plotWidth = std::max(100, size.width() - EfficiencyLeft - 20);
        const int plotHeight =
            std::max(100, size.height() - EfficiencyTop - 60 - legendHeight - 10);
        const QRect plot(EfficiencyLeft, EfficiencyTop, plotWidth, plotHeight);
        // The ration axis's name ends about 50 pixels below the plot, so starting at 60 keeps the
        // legend clear of it.
        return {plot, QRect(30, plot.bottom() + 60, size.width() - 40, legendHeight)};
    }
    // A page 800 wide gives the legend 280 pixels; from a width of 1115 on it stays at 390 and the
    // plot takes all further width.
    const int legendWidth = std::clamp(size.width() * 35 / 100, 150, 390);
    const int plotWidth =
        std::max(100, size.width() - EfficiencyLeft - LegendGap - legendWidth - RightMargin);
    const int plotHeight = std::max(100, size.height() - EfficiencyTop - 80);
    const QRect plot(EfficiencyLeft, EfficiencyTop, plotWidth, plotHeight);
    return {plot, QRect(plot.right() + LegendGap, plot.top(), legendWidth, plot.height())};
}

void DrawMark(QPainter& painter, const QColor& colour, QPoint centre, bool hollow)
{
    painter.setPen(QPen(colour, 2));
    // A hollow mark is filled with white, not left open, so the line and band beneath do not show
    // through it. The brush is cleared at the end so that later shapes are not filled by accident.
    painter.setBrush(hollow ? QColor(Qt::white) : colour);
    const int radius = hollow ? HollowMarkRadius : FilledMarkRadius;
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(Qt::NoBrush);
}

// The runs of points that have a mean, each drawn as one band and one line; a point without a
// mean (every run capped) breaks the line rather than joining its neighbours across it.
std::vector<std::vector<EfficiencySeries::Point>> PiecesWithMeans(const EfficiencySeries& line)
{
    // Starts with one open piece, and a gap opens another only if the last has points, so several
    // gaps in a row make a single break. Means at rations 1 and 2, none at 3 and 4, and a mean at
    // 5 give {1, 2} and {5}. The last piece can be empty, for instance when every point is capped.
    // Points keep the order they came in.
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

// Each point of the piece must have a mean, as it is read without a check; PiecesWithMeans ensures
// that. A piece of one point has a band without width, so its mark from DrawMarks is what shows
// it.
void DrawBandAndLine(QPainter& painter, const QPen& pen,
                     const std::vector<EfficiencySeries::Point>& piece, const Scale& x,
                     const Scale& y)
{
    QPolygon band;
    QPolygon middle;
    for (const auto& point : piece) {
        band << QPoint(x.Map(point.ration), y.Map(point.high));
        middle << QPoint(x.Map(point.ration), y.Map(*point.mean));
    }
    // The upper edge was added left to right; going back along the lower edge closes the outline
    // without crossing itself. Adding it forwards would twist the band into a bow tie.
    for (auto point = piece.rbegin(); point != piece.rend(); ++point) {
        band << QPoint(x.Map(point->ration), y.Map(point->low));
    }
    QColor pale = pen.color();
    // An alpha of 50 out of 255 lets grid lines and the bands of other lines show through where
    // they overlap.
    pale.setAlpha(50);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pale);
    painter.drawPolygon(band);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPolyline(middle);
}

QString PointText(const EfficiencySeries& line, const EfficiencySeries::Point& point)
{
    // The numbers are put into the literal before it joins the label, so a label containing text
    // such as %1 is kept as written and takes none of them.
    QString text = QString::fromStdString(line.label) +
                   QStringLiteral("\nration %1: ").arg(point.ration, 0, 'g', 6);
    if (point.mean) {
        text += QStringLiteral("mean efficiency %1 % (95%: %2 to %3)")
                    .arg(*point.mean, 0, 'f', 1)
                    .arg(point.low, 0, 'f', 1)
                    .arg(point.high, 0, 'f', 1);
    } else {
        text += QStringLiteral("no mean: every run capped");
    }
    text += QStringLiteral("\n%1 runs, %2 capped").arg(point.runs).arg(point.capped);
    return text;
}

// The first place beside a mark, within the plot, that covers no text already written; none
// when all are taken (the point's hover text still says it).
std::optional<QRect> FreePlace(const std::vector<QRect>& candidates, const QRect& plot,
                               const std::vector<QRect>& taken)
{
    // The order of the candidates is the order of preference. Only share texts already written
    // count as taken, and a place must lie wholly within the rectangle given.
    for (const QRect& place : candidates) {
        if (!plot.contains(place)) {
            continue;
        }
        const bool free = std::none_of(taken.begin(), taken.end(), [&place](const QRect& other) {
            return other.intersects(place);
        });
        if (free) {
            return place;
        }
    }
    return std::nullopt;
}

// Lists places from nearest to farthest: at each of four levels, right then left above the mark,
// then right then left below it. With text 16 high and a centre at y = 200, the tops above are
// 176, 160 and so on, and those below 208, 224 and so on. A mark on the axis gets only the places
// above, as tick labels lie beneath it.
std::vector<QRect> PlacesBeside(QPoint centre, QSize text, bool onAxis)
{
    const int gap = HollowMarkRadius + 2;
    std::vector<QRect> places;
    for (int level = 0; level < 4; ++level) {
        const int up = centre.y() - gap - text.height() * (level + 1);
        places.emplace_back(QPoint(centre.x() + 2, up), text);
        places.emplace_back(QPoint(centre.x() - 2 - text.width(), up), text);
        if (!onAxis) {
            const int down = centre.y() + gap + text.height() * level;
            places.emplace_back(QPoint(centre.x() + 2, down), text);
            places.emplace_back(QPoint(centre.x() - 2 - text.width(), down), text);
        }
    }
    return places;
}

// Marks, and the capped share beside each hollow one where it covers no other share; each
// mark's values go into `points` for hovering. Hollow marks come last, so that no filled mark
// of another line hides one.
void DrawMarks(QPainter& painter, const std::vector<EfficiencySeries>& lines, const QRect& plot,
               const Scale& x, const Scale& y, std::vector<PlotPoint>& points)
{
    std::vector<QRect> taken;
    painter.setFont(PlotFont(TickFontPixels));
    const QFontMetrics metrics = painter.fontMetrics();
    for (const bool hollowPass : {false, true}) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The pen index is the line's position in the list, the same as for its band, so mark
            // and line share a hue.
            const QColor colour = LinePen(i, 2).color();
            for (const EfficiencySeries::Point& point : lines[i].points) {
                const EfficiencyMark mark = MarkEfficiencyPoint(point);
                if (mark.hollow != hollowPass) {
                    continue;
                }
                // A point without a mean has no height of its own and is put on the bottom edge.
                // The caller may therefore widen the rectangle at the sides and top, but its
                // bottom must stay that of the real plot.
                const QPoint centre(x.Map(point.ration),
                                    mark.onAxis ? plot.bottom() : y.Map(point.mean.value_or(0)));
                DrawMark(painter, colour, centre, mark.hollow);
                // Added in drawing order, filled marks of all lines before hollow ones, so an
                // index into the list does not follow the order of the input points.
                points.push_back({centre, PointText(lines[i], point)});
                if (mark.share.empty()) {
                    continue;
                }
                const QString share = QString::fromStdString(mark.share);
                const QSize text(metrics.horizontalAdvance(share) + 2, metrics.height());
                if (const auto place =
                        FreePlace(PlacesBeside(centre, text, mark.onAxis), plot, taken)) {
                    taken.push_back(*place);
                    painter.setPen(colour);
                    painter.drawText(*place, Qt::AlignLeft | Qt::AlignVCenter, share);
                }
            }
        }
    }
}

// What the marks and bands mean: the filled and hollow marks, and the axis mark only when a
// plot has them; a mark (0 none, 1 filled, 2 hollow) and its words each.
std::vector<std::pair<int, QString>> LegendNotes(const std::vector<EfficiencySeries>& lines)
{
    bool anyHollow = false;
    bool anyOnAxis = false;
    for (const EfficiencySeries& line : lines) {
        for (const EfficiencySeries::Point& point : line.points) {
            const EfficiencyMark mark = MarkEfficiencyPoint(point);
            anyHollow = anyHollow || mark.hollow;
            anyOnAxis = anyOnAxis || mark.onAxis;
        }
    }
    std::vector<std::pair<int, QString>> notes;
    notes.emplace_back(1, QStringLiteral("mean of the runs that ended"));
    notes.emplace_back(0, QStringLiteral("band: 95% interval of the mean, within 0-100%"));
    if (anyHollow) {
        // This note takes two rows, the second without a mark. Every row counts towards the legend
        // height that EfficiencyLayout reserves, so the notes must be settled before the layout.
        notes.emplace_back(2, QStringLiteral("some runs capped at max_iterations:"));
        notes.emplace_back(0, QStringLiteral("mean of the others; \"k/n capped\""));
    }
    if (anyOnAxis) {
        notes.emplace_back(0, QStringLiteral("on the axis: every run capped"));
    }
    return notes;
}

// The notes under the lines' names, at the bottom of the legend. Returns the row they begin at.
int DrawLegendNotes(QPainter& painter, const std::vector<std::pair<int, QString>>& notes,
                    const QRect& area)
{
    const QColor grey(90, 90, 90);
    painter.setFont(PlotFont(TickFontPixels));
    // Counted up from the bottom at 20 pixels a row, so five notes begin 100 pixels above it. The
    // returned row tells the caller where the list of line names has to stop.
    int top = area.bottom() - 20 * static_cast<int>(notes.size());
    const int notesTop = top;
    for (const auto& [mark, text] : notes) {
        if (mark != 0) {
            DrawMark(painter, grey, QPoint(area.left() + 12, top + 9), mark == 2);
        }
        painter.setPen(TextColour);
        const QRect line(area.left() + 30, top, area.width() - 30, 18);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, line.width()));
        top += 20;
    }
    return notesTop;
}

// Keeps the order of the lines, so that a label's index is also the index of its line's pen.
std::vector<std::string> LabelsOf(const std::vector<EfficiencySeries>& lines)
{
    std::vector<std::string> labels;
    for (const EfficiencySeries& line : lines) {
        labels.push_back(line.label);
    }
    return labels;
}

} // namespace

// The single rule for how a point looks, used by both the drawing and the legend notes so that
// they agree. With 3 of 10 runs capped and a mean present, the mark is hollow at the mean's height
// with the share "3/10 capped". With none capped the share stays empty, and DrawMarks writes no
// text.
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

// The painter must be active on a page of `size`, with a QGuiApplication alive for the fonts. The
// returned points are in the same page coordinates.
std::vector<PlotPoint> PaintEfficiencyPlot(QPainter& painter, QSize size,
                                           const std::vector<EfficiencySeries>& lines,
                                           const std::string& title)
{
    Scale x{0, 1, 0, 1};
    Scale y{0, 100, 0, 1};
    bool first = true;
    for (const EfficiencySeries& line : lines) {
        for (const EfficiencySeries::Point& point : line.points) {
            // The first point replaces the default range outright; otherwise the initial 0 would
            // stretch an axis that starts at, say, ration 20. Points without a mean still widen
            // this axis, since they are marked on it.
            x.low = first ? point.ration : std::min(x.low, point.ration);
            x.high = first ? point.ration : std::max(x.high, point.ration);
            first = false;
            if (point.mean) {
                // The efficiency range starts as 0 to 100 and can only grow, to whole numbers, so
                // plots whose intervals stay within it share one scale.
                y.low = std::min(y.low, std::floor(point.low));
                y.high = std::max(y.high, std::ceil(point.high));
            }
        }
    }
    // When all points have one ration the range is empty, and Scale::Map would divide by zero. A
    // lone ration of 30 gets the range 30 to 31 and sits at the left edge.
    if (x.high <= x.low) {
        x.high = x.low + 1;
    }
    std::vector<PlotPoint> points;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const std::vector<std::pair<int, QString>> notes = LegendNotes(lines);
    const EfficiencyPlaces places =
        EfficiencyLayout(size, static_cast<int>(lines.size() + notes.size()));
    const QRect& plot = places.plot;
    x.from = plot.left();
    x.to = plot.right();
    // Low values map to the bottom because pixel rows grow downwards. The axes and all drawing
    // below map through these scales, so the ends must be set first.
    y.from = plot.bottom();
    y.to = plot.top();
    DrawEfficiencyAxes(painter, plot, x, y);
    painter.save();
    // Bands and lines are clipped to the plot. The clip is lifted before the marks, which would
    // otherwise be cut in half at the edges.
    painter.setClipRect(plot);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const auto& piece : PiecesWithMeans(lines[i])) {
            DrawBandAndLine(painter, LinePen(i, 2), piece, x, y);
        }
    }
    painter.restore();
    // Smoothing is off for the frame so that its one-pixel lines stay sharp. The frame is drawn
    // just outside its rectangle, so moving the left and top in by one puts those two sides on the
    // plot's own first column and row.
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawFrameAround(painter, plot.adjusted(1, 1, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The widened rectangle gives share texts some room past the sides and above the top, while
    // the bottom stays put for marks on the axis.
    DrawMarks(painter, lines, plot.adjusted(-HollowMarkRadius, -14, HollowMarkRadius, 0), x, y,
              points);
    const int notesTop = DrawLegendNotes(painter, notes, places.legend);
    DrawLineLegend(painter, LabelsOf(lines), places.legend, notesTop - 12);
    DrawTitle(painter, title, size.width());
    return points;
}

// Opens no GuiSession, so the caller must already have a QGuiApplication. The hover points are
// dropped here; a caller that needs them paints with PaintEfficiencyPlot.
QImage EfficiencyPlotImage(const std::vector<EfficiencySeries>& lines, const std::string& title,
                           QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintEfficiencyPlot(painter, size, lines, title);
    return image;
}

void PlotEfficiencyPng(const std::vector<EfficiencySeries>& lines, const std::string& title,
                       const std::string& path)
{
    const GuiSession session(path);
    // The painting is handed over as a function because SavePlot chooses the kind of page from the
    // path's extension, so the same drawing can become pixels or vectors.
    SavePlot(
        [&](QPainter& painter, QSize size) { PaintEfficiencyPlot(painter, size, lines, title); },
        EfficiencyPlotSize, path);
}

} // namespace morvale
