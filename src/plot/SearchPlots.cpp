/*
 * Turns a convergence curve or a two-objective front into a page of fixed design size, which is
 * then saved to a file or scaled into a caller's painter. ConvergencePage and FrontPage each pick
 * their scales from the data and return a PlotPainter closure, wrapped by PlotPage so that both
 * share the frame and title. The Png functions pass that closure to SavePlot while a GuiSession is
 * alive; the Paint functions pass it to PaintScaled. The closures refer to the caller's curve or
 * front without copying it, so the data must outlive the painting.
 */
#include "plot/SearchPlots.hpp"

#include "plot/PlotAxes.hpp"
#include "plot/PlotImages.hpp"
#include "plot/PlotPainting.hpp"

#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace morvale {

namespace {

using namespace painting;

// QRect counts its last pixel as inside, so right() is 839 and bottom() is 539. The margins hold
// the text drawn outside the frame: tick labels and the turned name on the left, ticks, axis name
// and note below.
const QRect PlotArea(100, 60, 740, 480);

// A scale over [low, high] widened by a twentieth each side, so that no mark sits on the frame.
Scale ScaleOver(double low, double high, int from, int to)
{
    // A single value, or an empty range, would give a scale of zero width, so it is opened by 1
    // each way first: 5 to 5 becomes 4 to 6, and 3.9 to 6.1 with the margin. The negated test also
    // catches NaN.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    // For example, 0 to 100 becomes -5 to 105.
    const double margin = (high - low) / 20;
    return {low - margin, high + margin, from, to};
}

// Must run before the marks are drawn, since its grid lines would otherwise cross over them.
void DrawGridAndTicks(QPainter& painter, const Scale& x, const Scale& y, const QString& xLabel,
                      const QString& yLabel)
{
    painter.setFont(PlotFont(TickFontPixels));
    const double yStep = TickStepFor(y.high - y.low);
    // The widened low end is seldom a round number, so ticks begin at the first multiple of the
    // step inside the range: from 3.9 with a step of 0.5, ceil(7.8) * 0.5 gives 4.0.
    for (double tick = std::ceil(y.low / yStep) * yStep; tick <= y.high; tick += yStep) {
        const int py = y.Map(tick);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(PlotArea.left(), py, PlotArea.right(), py);
        painter.setPen(TextColour);
        // The box ends 8 pixels left of the plot and is centred on the tick's row, so
        // right-aligned numbers line up beside the frame.
        painter.drawText(QRect(PlotArea.left() - 72, py - 9, 64, 18),
                         Qt::AlignRight | Qt::AlignVCenter, TickText(tick));
    }
    const double xStep = TickStepFor(x.high - x.low);
    for (double tick = std::ceil(x.low / xStep) * xStep; tick <= x.high; tick += xStep) {
        const int px = x.Map(tick);
        painter.setPen(TextColour);
        painter.drawLine(px, PlotArea.bottom() + 1, px, PlotArea.bottom() + TickLength);
        painter.drawText(QRect(px - 40, PlotArea.bottom() + TickLength + 2, 80, 18),
                         Qt::AlignCenter, TickText(tick));
    }
    painter.setFont(PlotFont(LabelFontPixels));
    painter.drawText(QRect(PlotArea.left(), PlotArea.bottom() + 28, PlotArea.width(), 22),
                     Qt::AlignCenter, xLabel);
    // After the turn by -90 degrees, local x runs up the page. The origin sits at the plot's
    // middle row, so a box from -240 to 240 centres the name along the axis. The save and restore
    // keep the turn from affecting what is drawn next.
    painter.save();
    painter.translate(16, PlotArea.center().y());
    painter.rotate(-90);
    painter.drawText(QRect(-PlotArea.height() / 2, 0, PlotArea.height(), 22), Qt::AlignCenter,
                     yLabel);
    painter.restore();
}

// The plot's page at its fixed size; SavePlot writes it as the file's name asks.
template <typename Draw> PlotPainter PlotPage(const std::string& title, Draw draw)
{
    // Title and draw are captured by value because the closure is run after this function has
    // returned. The size it is given is ignored: the coordinates here are those of the fixed page.
    return [title, draw](QPainter& painter, QSize) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        draw(painter);
        // Smoothing is switched off for the frame so that its straight lines stay sharp. The frame
        // comes after the marks and therefore lies on top of them.
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawFrameAround(painter, PlotArea.adjusted(1, 1, 0, 0));
        DrawTitle(painter, title, SearchPlotWidth);
    };
}

PlotPainter ConvergencePage(const ConvergenceCurve& curve, const std::string& title)
{
    return PlotPage(title, [&curve](QPainter& painter) {
        // Starting from reversed extremes makes low > high the sign that no number was found, as
        // with an empty curve or one of NaN alone; the y scale then falls back to 0 to 1.
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
        for (const double best : curve.bestSoFar) {
            if (!std::isnan(best)) {
                low = std::min(low, best);
                high = std::max(high, best);
            }
        }
        const Scale x = ScaleOver(0, static_cast<double>(curve.bestSoFar.size()), PlotArea.left(),
                                  PlotArea.right());
        const Scale y = low <= high ? ScaleOver(low, high, PlotArea.bottom(), PlotArea.top())
                                    : ScaleOver(0, 1, PlotArea.bottom(), PlotArea.top());
        DrawGridAndTicks(painter, x, y, QStringLiteral("Evaluations"),
                         QString::fromStdString("Best " + curve.objective + " so far"));
        // A step line: the best holds until an evaluation betters it.
        QPolygon steps;
        // Evaluations count from 1 on the x axis. Each value after the first adds two points, one
        // at the previous height and one at its own: 5, 5, 3 runs level to x = 3 and drops there
        // to 3. A NaN entry adds nothing, so the level line simply continues to the next number.
        for (std::size_t e = 0; e < curve.bestSoFar.size(); ++e) {
            if (std::isnan(curve.bestSoFar[e])) {
                continue;
            }
            const int py = y.Map(curve.bestSoFar[e]);
            if (!steps.isEmpty()) {
                steps << QPoint(x.Map(static_cast<double>(e + 1)), steps.last().y());
            }
            steps << QPoint(x.Map(static_cast<double>(e + 1)), py);
        }
        painter.setPen(QPen(ToQColor(LineColours[0]), 2));
        painter.drawPolyline(steps);
    });
}

PlotPainter FrontPage(const FrontPicture& front, const std::string& title)
{
    return PlotPage(title, [&front](QPainter& painter) {
        double xLow = std::numeric_limits<double>::max();
        double xHigh = std::numeric_limits<double>::lowest();
        double yLow = xLow;
        double yHigh = xHigh;
        // The range covers the interval ends of both sets, not just the centres, so that the cross
        // bars stay inside the frame.
        for (const auto* marks : {&front.evaluated, &front.front}) {
            for (const FrontMark& mark : *marks) {
                xLow = std::min(xLow, mark.xLow);
                xHigh = std::max(xHigh, mark.xHigh);
                yLow = std::min(yLow, mark.yLow);
                yHigh = std::max(yHigh, mark.yHigh);
            }
        }
        // With no marks at all the reversed extremes are still in place, and both axes become 0 to
        // 1.
        if (xLow > xHigh) {
            xLow = yLow = 0;
            xHigh = yHigh = 1;
        }
        const Scale x = ScaleOver(xLow, xHigh, PlotArea.left(), PlotArea.right());
        const Scale y = ScaleOver(yLow, yHigh, PlotArea.bottom(), PlotArea.top());
        DrawGridAndTicks(painter, x, y, QString::fromStdString(front.xName),
                         QString::fromStdString(front.yName));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(170, 170, 170));
        // Grey dots go first so that the larger front marks, painted later, are not hidden by
        // them.
        for (const FrontMark& mark : front.evaluated) {
            painter.drawEllipse(QPoint(x.Map(mark.x), y.Map(mark.y)), 3, 3);
        }
        const QColor colour = ToQColor(LineColours[3]);
        for (const FrontMark& mark : front.front) {
            painter.setPen(QPen(colour, 2));
            painter.drawLine(x.Map(mark.xLow), y.Map(mark.y), x.Map(mark.xHigh), y.Map(mark.y));
            painter.drawLine(x.Map(mark.x), y.Map(mark.yLow), x.Map(mark.x), y.Map(mark.yHigh));
            painter.setBrush(colour);
            painter.drawEllipse(QPoint(x.Map(mark.x), y.Map(mark.y)), 5, 5);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(TextColour);
        painter.setFont(PlotFont(TickFontPixels));
        // The axis name takes rows 567 to 588, so the note can start at row 600 without touching
        // it.
        painter.drawText(QRect(PlotArea.left(), SearchPlotHeight - 40, PlotArea.width(), 36),
                         Qt::AlignLeft | Qt::TextWordWrap,
                         QStringLiteral("Grey: every evaluation. Red: the re-checked front, means "
                                        "of fresh replicates with their 95% intervals."));
    });
}

// The page at its fixed size, scaled to fit `size` and centred.
void PaintScaled(const PlotPainter& page, QPainter& painter, QSize size)
{
    // The smaller ratio keeps the whole page visible: 1800 x 960 allows 2 and 1.5, so 1.5 is used,
    // the page is 1350 wide and 225 pixels stay free on each side. The qreal operands prevent
    // integer division.
    const qreal scale =
        std::min(size.width() / qreal{SearchPlotWidth}, size.height() / qreal{SearchPlotHeight});
    // A window with no width or height has nothing to paint on.
    if (!(scale > 0)) {
        return;
    }
    painter.save();
    painter.translate((size.width() - SearchPlotWidth * scale) / 2,
                      (size.height() - SearchPlotHeight * scale) / 2);
    painter.scale(scale, scale);
    page(painter, QSize(SearchPlotWidth, SearchPlotHeight));
    painter.restore();
}

} // namespace

void PaintConvergencePlot(QPainter& painter, QSize size, const ConvergenceCurve& curve,
                          const std::string& title)
{
    PaintScaled(ConvergencePage(curve, title), painter, size);
}

void PaintFrontPlot(QPainter& painter, QSize size, const FrontPicture& front,
                    const std::string& title)
{
    PaintScaled(FrontPage(front, title), painter, size);
}

void PlotConvergencePng(const ConvergenceCurve& curve, const std::string& title,
                        const std::string& path)
{
    // Qt needs a QGuiApplication for fonts and text, so the session is a named local that lasts
    // until SavePlot has finished.
    const GuiSession session(path);
    SavePlot(ConvergencePage(curve, title), QSize(SearchPlotWidth, SearchPlotHeight), path);
}

void PlotFrontPng(const FrontPicture& front, const std::string& title, const std::string& path)
{
    const GuiSession session(path);
    SavePlot(FrontPage(front, title), QSize(SearchPlotWidth, SearchPlotHeight), path);
}

} // namespace morvale
