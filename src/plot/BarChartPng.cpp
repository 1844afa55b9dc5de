/*
 * Paints a grouped bar chart into an image in memory and saves it as a PNG. One pass over the
 * values and interval ends fixes a scale that includes zero, and the plot's width divided by the
 * number of categories gives the slot each group occupies. The axis and the bars share the scale,
 * the bars and the names share the slot, so they line up. Later drawing covers earlier, which is
 * why the grid goes down before the bars.
 */
#include "plot/BarChartPng.hpp"

#include "plot/PlotPainting.hpp"

#include <QFontMetrics>
#include <QPen>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace morvale {

namespace {

using namespace painting;

constexpr int ChartWidth = 1000;
constexpr int ChartHeight = 640;
const QRect PlotArea(90, 60, 700, 440);

constexpr std::array<Rgb, 4> BarColours{{
    {49, 104, 142},
    {230, 140, 40},
    {53, 160, 100},
    {150, 70, 150},
}};

// A tick step of 1, 2 or 5 times a power of ten, about six ticks over the span.
double TickStep(double span)
{
    // The span must be above zero for the logarithm; ScaleOf widens an empty one first. A span of
    // 10 gives raw 1.67 and power 1, so 2 is the first factor that reaches it.
    const double raw = span / 6;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            return factor * power;
        }
    }
    // Reached when raw is over five times the power: a span of 48 gives raw 8 and a step of 10.
    return 10 * power;
}

struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1; // between ticks
    int Map(double value) const
    {
        const double t = (value - low) / (high - low);
        // Rows count downwards, so the share of the height is taken from the bottom: on a scale of
        // 0 to 10, the value 5 lands on 499 - 220 = 279.
        return PlotArea.bottom() - static_cast<int>(std::lround(t * PlotArea.height()));
    }
};

ValueScale ScaleOf(const BarChart& chart)
{
    // Starting both ends at zero keeps the bars' baseline on the scale even when the values all
    // lie on one side of it.
    ValueScale scale{0, 0};
    for (const BarSeries& series : chart.series) {
        for (const std::vector<double>* values : {&series.values, &series.low, &series.high}) {
            for (const double value : *values) {
                scale.low = std::min(scale.low, value);
                scale.high = std::max(scale.high, value);
            }
        }
    }
    // No series, or nothing but zeros, would leave a span of zero and make Map divide by it; the
    // scale then runs from 0 to 1.
    if (scale.high <= scale.low) {
        scale.high = scale.low + 1;
    }
    scale.step = TickStep(scale.high - scale.low);
    // Both ends move outwards to whole steps, so ticks start at low and end at high: -0.3 to 1.1
    // takes a step of 0.5 and becomes -0.5 to 1.5.
    scale.low = std::floor(scale.low / scale.step) * scale.step;
    scale.high = std::ceil(scale.high / scale.step) * scale.step;
    return scale;
}

void DrawValueAxis(QPainter& painter, const ValueScale& scale, const std::string& label)
{
    painter.setFont(PlotFont(TickFontPixels));
    const double step = scale.step;
    // The half step of slack keeps the last tick when repeated addition drifts slightly past high.
    for (double value = scale.low; value <= scale.high + step / 2; value += step) {
        const int y = scale.Map(value);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(PlotArea.left(), y, PlotArea.right(), y);
        painter.setPen(TextColour);
        painter.drawLine(PlotArea.left() - TickLength, y, PlotArea.left(), y);
        // A tick that rounding leaves just off zero, such as 5e-17, is labelled 0.
        painter.drawText(QRect(0, y - 10, PlotArea.left() - TickLength - 4, 20),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(std::abs(value) < step / 1e6 ? 0.0 : value, 'g', 7));
    }
    painter.setPen(QPen(FrameColour, 1));
    const int zero = scale.Map(0);
    painter.drawLine(PlotArea.left(), zero, PlotArea.right(), zero);
    painter.setFont(PlotFont(LabelFontPixels));
    painter.save();
    painter.translate(22, PlotArea.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-PlotArea.height() / 2, -12, PlotArea.height(), 24), Qt::AlignCenter,
                     QString::fromStdString(label));
    painter.restore();
}

// Category names under their groups, turned when they would not fit side by side.
void DrawCategories(QPainter& painter, const std::vector<std::string>& categories, int slot)
{
    painter.setFont(PlotFont(TickFontPixels));
    painter.setPen(TextColour);
    // One name too wide for its slot turns them all.
    const bool fit =
        std::all_of(categories.begin(), categories.end(), [&](const std::string& name) {
            return painter.fontMetrics().horizontalAdvance(QString::fromStdString(name)) < slot - 4;
        });
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const int centre = PlotArea.left() + static_cast<int>(i) * slot + slot / 2;
        const QString name = QString::fromStdString(categories[i]);
        if (fit) {
            painter.drawText(QRect(centre - slot / 2, PlotArea.bottom() + 6, slot, 20),
                             Qt::AlignHCenter | Qt::AlignTop, name);
            continue;
        }
        painter.save();
        painter.translate(centre, PlotArea.bottom() + 8);
        painter.rotate(-35);
        const QString text = painter.fontMetrics().elidedText(name, Qt::ElideRight, 230);
        // The text ends at the rotated origin, so a turned name rises from the lower left to the
        // centre of its group.
        painter.drawText(QRect(-235, -10, 235, 20), Qt::AlignRight | Qt::AlignVCenter, text);
        painter.restore();
    }
}

void DrawBars(QPainter& painter, const BarChart& chart, const ValueScale& scale, int slot)
{
    const int seriesCount = static_cast<int>(chart.series.size());
    // The group takes three quarters of the slot: a slot of 140 with two series gives bars of 105
    // / 2 = 52.
    const int barWidth = std::max(2, (slot * 3 / 4) / std::max(1, seriesCount));
    const int zero = scale.Map(0);
    for (int s = 0; s < seriesCount; ++s) {
        const BarSeries& series = chart.series[static_cast<std::size_t>(s)];
        const QColor colour = ToQColor(BarColours[static_cast<std::size_t>(s) % BarColours.size()]);
        for (std::size_t i = 0; i < series.values.size(); ++i) {
            const int left = PlotArea.left() + static_cast<int>(i) * slot + slot / 8 + s * barWidth;
            const int top = scale.Map(series.values[i]);
            // Ordering the two ends lets a negative value hang below the zero line. Both corners
            // are inclusive, so a bar fills barWidth - 1 pixels and leaves one as a gap.
            painter.fillRect(QRect(QPoint(left, std::min(top, zero)),
                                   QPoint(left + barWidth - 2, std::max(top, zero))),
                             colour);
            if (i < series.low.size() && i < series.high.size()) {
                const int middle = left + (barWidth - 2) / 2;
                painter.setPen(QPen(TextColour, 1.5));
                const int low = scale.Map(series.low[i]);
                const int high = scale.Map(series.high[i]);
                painter.drawLine(middle, low, middle, high);
                painter.drawLine(middle - 4, low, middle + 4, low);
                painter.drawLine(middle - 4, high, middle + 4, high);
            }
        }
    }
}

void DrawLegend(QPainter& painter, const BarChart& chart)
{
    painter.setFont(PlotFont(LabelFontPixels));
    int y = PlotArea.top();
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const QRect swatch(PlotArea.right() + 24, y + 3, 16, 16);
        painter.fillRect(swatch, ToQColor(BarColours[s % BarColours.size()]));
        painter.setPen(TextColour);
        painter.drawText(QRect(swatch.right() + 8, y, 170, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(chart.series[s].name));
        y += 28;
    }
    const bool intervals = std::any_of(chart.series.begin(), chart.series.end(),
                                       [](const BarSeries& series) { return !series.low.empty(); });
    if (intervals) {
        painter.setFont(PlotFont(TickFontPixels));
        painter.drawText(QRect(PlotArea.right() + 24, y + 6, 180, 40), Qt::TextWordWrap,
                         QStringLiteral("whiskers: 95% bootstrap interval"));
    }
}

} // namespace

void PlotBarChartPng(const BarChart& chart, const std::string& path)
{
    const GuiSession session(path);
    QImage image(ChartWidth, ChartHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved; the session outlives both, because
        // drawing text needs the application.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const ValueScale scale = ScaleOf(chart);
        const int slot = PlotArea.width() / std::max(1, static_cast<int>(chart.categories.size()));
        DrawValueAxis(painter, scale, chart.valueLabel);
        DrawBars(painter, chart, scale, slot);
        DrawCategories(painter, chart.categories, slot);
        // DrawFrameAround grows the rectangle by one at the left and top; the adjustment cancels
        // that and puts the frame on the plot's own edges.
        DrawFrameAround(painter, PlotArea.adjusted(1, 1, 0, 0));
        DrawLegend(painter, chart);
        DrawTitle(painter, chart.title, ChartWidth);
    }
    SavePng(image, path);
}

} // namespace morvale
