/*
 * Draws a growing series of rows as two stacked line panels, living agents above and food below,
 * over one shared day axis. Append and Clear change the stored rows and ask for a repaint;
 * paintEvent then works out axes, panels and lines afresh from all the rows, so the scales follow
 * the data and nothing else has to be kept in step. Each panel carries its own value axis and the
 * function that reads its figure from a row, which lets the same grid, line and legend code serve
 * both.
 */
#include "window/SeriesChart.hpp"

#include "window/ChartScale.hpp"
#include "window/QtText.hpp"
#include "world/World.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <functional>
#include <string>

namespace morvale {

namespace {

// Room around the panels for tick labels, the axis titles and the legend.
constexpr int LeftMargin = 70;
constexpr int RightMargin = 18;
constexpr int TopMargin = 34;
// The lower half, 22 pixels, takes the Days title; the tick marks and day labels start in the
// upper half.
constexpr int BottomMargin = 44;
constexpr int PanelGap = 26;
constexpr int MaxDayTicks = 8;
constexpr int MaxValueTicks = 4;
constexpr int TickLength = 4;
constexpr int SwatchWidth = 18;
// The highest tick sits this far below the panel's top, so a line at its top stays visible.
constexpr int Headroom = 6;

const QColor LivingColour(176, 40, 40);
const QColor FoodColour(30, 110, 50);
const QColor GridColour(225, 225, 225);
const QColor PlotBackground(Qt::white);
const QColor FrameColour(90, 90, 90);

// Keeps the fraction of the day, so rows within one day get places of their own along the axis.
double DayOf(const SeriesRow& row)
{
    return static_cast<double>(row.iteration) / IterationsPerDay;
}

// One panel: its place on the widget, its value axis and its line.
struct Panel {
    QRect area;
    AxisTicks values;
    QColor colour;
    QString title;
    std::function<double(const SeriesRow&)> value;
};

// Maps a day and a value to widget pixels; y is measured up from the bottom because pixels count
// downwards. With days 0 to 10 in an area 400 wide starting at 70, day 2.5 lands at 170. With the
// bottom at 200 and a height of 156, the highest value lands at 50. Both axes need high above low,
// since their spans are divisors.
QPointF Place(const QRect& area, const AxisTicks& days, const AxisTicks& values, LinePoint point)
{
    const double x = area.left() + (point.x - days.low) / (days.high - days.low) * area.width();
    const double y = area.bottom() - (point.y - values.low) / (values.high - values.low) *
                                         (area.height() - Headroom);
    return {x, y};
}

void DrawGrid(QPainter& painter, const Panel& panel, const AxisTicks& days, bool dayLabels)
{
    const QRect& area = panel.area;
    painter.fillRect(area, PlotBackground);
    const QFontMetrics metrics = painter.fontMetrics();
    for (const double value : panel.values.values) {
        // Just the y is used here, so any day on the axis would do; the day ticks below likewise
        // use just the x.
        const int y = static_cast<int>(Place(area, days, panel.values, {days.low, value}).y());
        painter.setPen(GridColour);
        painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(FrameColour);
        painter.drawLine(area.left() - TickLength, y, area.left(), y);
        const QString label = ToQString(TickLabel(value, panel.values.step));
        painter.drawText(
            QRect(0, y - metrics.height() / 2, area.left() - TickLength - 3, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, label);
    }
    for (const double day : days.values) {
        const int x = static_cast<int>(Place(area, days, panel.values, {day, 0}).x());
        painter.setPen(GridColour);
        painter.drawLine(x, area.top(), x, area.bottom());
        painter.setPen(FrameColour);
        painter.drawLine(x, area.bottom(), x, area.bottom() + TickLength);
        if (dayLabels) {
            const QString label = ToQString(TickLabel(day, days.step));
            painter.drawText(QRect(x - 40, area.bottom() + TickLength + 1, 80, metrics.height()),
                             Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }
    painter.setPen(FrameColour);
    painter.drawRect(area);
    // The value axis's title, turned to run up the left side.
    painter.save();
    // After the quarter turn the text runs along the old vertical, so the rectangle is as wide as
    // the panel is high and is centred on the new origin. Without the save and restore, everything
    // drawn later would be turned too.
    painter.translate(12, area.center().y());
    painter.rotate(-90);
    painter.drawText(
        QRect(-area.height() / 2, -metrics.height() / 2 - 4, area.height(), metrics.height() + 8),
        Qt::AlignCenter, panel.title);
    painter.restore();
}

void DrawLine(QPainter& painter, const Panel& panel, const AxisTicks& days,
              const std::vector<SeriesRow>& rows)
{
    std::vector<LinePoint> points;
    points.reserve(rows.size());
    for (const SeriesRow& row : rows) {
        points.push_back({DayOf(row), panel.value(row)});
    }
    // Thinned before the path is built, with the panel's width in pixels as the measure, so a long
    // run does not bring a path point for every row.
    points = ThinLine(points, days.low, days.high, static_cast<std::size_t>(panel.area.width()));
    QPainterPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF place = Place(panel.area, days, panel.values, points[i]);
        if (i == 0) {
            path.moveTo(place);
        } else {
            path.lineTo(place);
        }
    }
    painter.save();
    // One pixel more at the top, right and bottom leaves room for the two-pixel pen at the edges.
    // The clip must end with the restore, or it would cut off the labels and legend drawn
    // afterwards.
    painter.setClipRect(panel.area.adjusted(0, -1, 1, 1));
    painter.setPen(QPen(panel.colour, 2));
    painter.drawPath(path);
    // A path with a single move and no line paints nothing, so a lone point is shown as a dot.
    if (points.size() == 1) {
        painter.setBrush(panel.colour);
        painter.drawEllipse(Place(panel.area, days, panel.values, points.front()), 2.5, 2.5);
    }
    painter.restore();
}

// The legend across the top: each line's colour, name and latest value.
void DrawLegend(QPainter& painter, const std::vector<Panel>& panels,
                const std::vector<SeriesRow>& rows, int left)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int y = TopMargin / 2;
    int x = left;
    for (const Panel& panel : panels) {
        painter.setPen(QPen(panel.colour, 3));
        painter.drawLine(x, y, x + SwatchWidth, y);
        x += SwatchWidth + 6;
        QString text = panel.title;
        if (!rows.empty()) {
            // Read from the last stored row, not from the thinned line, and cut to a whole number;
            // %L1 groups the digits as the locale does.
            text += QStringLiteral(": %L1").arg(static_cast<qlonglong>(panel.value(rows.back())));
        }
        painter.setPen(Qt::black);
        painter.drawText(x, y + metrics.ascent() / 2 - 1, text);
        // The next entry starts after the measured text: from x 70 the text begins at 94, and a
        // text 120 wide puts the next swatch at 238.
        x += metrics.horizontalAdvance(text) + 24;
    }
    if (!rows.empty()) {
        const QString day = QStringLiteral("day %L1, iteration %L2")
                                .arg(rows.back().day)
                                .arg(rows.back().iteration);
        painter.setPen(FrameColour);
        // Takes the width left over after the entries, aligned to the right margin.
        painter.drawText(QRect(x, 0, painter.device()->width() - RightMargin - x, TopMargin),
                         Qt::AlignRight | Qt::AlignVCenter, day);
    }
}

// Takes the last row as the latest, so rows must be appended in order of iteration. The floor of
// 0.1 also keeps the axis from having no length when the last row is at iteration 0.
AxisTicks DayTicks(const std::vector<SeriesRow>& rows)
{
    // A run's first rows come within a tenth of a day.
    const double lastDay = rows.empty() ? 1.0 : std::max(DayOf(rows.back()), 0.1);
    return RoundTicks(0, lastDay, MaxDayTicks);
}

// The population from 0, so that its fall reads as a share; food over the range it covers,
// since a run eats a small part of a large stock.
std::vector<Panel> MakePanels(const std::vector<SeriesRow>& rows, QSize size)
{
    // Starting at 1 gives the population axis a length even when no agent lives.
    double mostLiving = 1;
    double leastFood = 0;
    double mostFood = 1;
    if (!rows.empty()) {
        const auto [fewest, most] = std::minmax_element(
            rows.begin(), rows.end(),
            [](const SeriesRow& a, const SeriesRow& b) { return a.totalFood < b.totalFood; });
        leastFood = static_cast<double>(fewest->totalFood);
        mostFood = static_cast<double>(most->totalFood);
        for (const SeriesRow& row : rows) {
            mostLiving = std::max(mostLiving, static_cast<double>(row.living));
        }
    }
    const int plotWidth = size.width() - LeftMargin - RightMargin;
    // The two panels share what the margins and the gap leave: at a height of 260 that is 156, so
    // 78 each, with the second starting at 138.
    const int panelHeight = (size.height() - TopMargin - BottomMargin - PanelGap) / 2;
    return {
        {QRect(LeftMargin, TopMargin, plotWidth, panelHeight),
         RoundTicks(0, mostLiving, MaxValueTicks), LivingColour, QStringLiteral("Living agents"),
         [](const SeriesRow& row) { return static_cast<double>(row.living); }},
        {QRect(LeftMargin, TopMargin + panelHeight + PanelGap, plotWidth, panelHeight),
         RoundTicks(leastFood, mostFood, MaxValueTicks), FoodColour,
         QStringLiteral("Food on the grid"),
         [](const SeriesRow& row) { return static_cast<double>(row.totalFood); }},
    };
}

} // namespace

SeriesChart::SeriesChart(QWidget* parent) : QWidget(parent)
{
    // Qt fills the background before paintEvent, which itself paints just the panels and the text.
    setAutoFillBackground(true);
    setMinimumSize(360, 260);
}

// Takes the half-open range from first up to, but not including, last; an empty one causes no
// repaint. The range must not point into the chart's own rows, as the insertion may move them.
void SeriesChart::Append(const SeriesRow* first, const SeriesRow* last)
{
    if (first == last) {
        return;
    }
    rows_.insert(rows_.end(), first, last);
    update();
}

void SeriesChart::Clear()
{
    rows_.clear();
    update();
}

void SeriesChart::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const AxisTicks days = DayTicks(rows_);
    const std::vector<Panel> panels = MakePanels(rows_, size());
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // The panels share the day axis, so just the lowest one gets day labels; the gap between
        // them has ticks alone.
        DrawGrid(painter, panels[i], days, i + 1 == panels.size());
        if (!rows_.empty()) {
            DrawLine(painter, panels[i], days, rows_);
        }
    }
    const QRect lowest = panels.back().area;
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(lowest.left(), height() - BottomMargin / 2, lowest.width(), BottomMargin / 2),
        Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Days"));
    DrawLegend(painter, panels, rows_, LeftMargin);
    if (rows_.empty()) {
        painter.setPen(FrameColour);
        painter.drawText(panels.front().area, Qt::AlignCenter,
                         QStringLiteral("The next run is drawn here as it goes."));
    }
}

} // namespace morvale
