// The pieces every plot is drawn with: the QGuiApplication a call needs, the fonts, colours and
// line pens, the title, a frame, an axis scale, the legend of lines, and the atomic save as PNG,
// SVG or PDF. Internal to the plot library; the same threading rule as its plots (see
// plot/Plots.hpp).
#pragma once

#include "world/Colour.hpp"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QSize>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvale::painting {

// QPainter needs a QGuiApplication to draw text. When the caller has none (the command line),
// one lives for the duration of a single call, on the offscreen platform unless the user chose
// another.
class GuiSession {
public:
    explicit GuiSession(const std::string& path);
    ~GuiSession();
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

private:
    std::unique_ptr<QGuiApplication> owned_;
    QtMessageHandler previousHandler_ = nullptr;
};

QColor ToQColor(Rgb colour);

inline const QColor TextColour(32, 32, 32);
inline const QColor FrameColour(64, 64, 64);

QFont PlotFont(int pixelSize, bool bold = false);

inline constexpr int TitleFontPixels = 20;
inline constexpr int LabelFontPixels = 16;
inline constexpr int TickFontPixels = 13;
inline constexpr int TickLength = 5;

void DrawTitle(QPainter& painter, const std::string& title, int width);

// A one-pixel frame just outside the rectangle, so it covers none of the drawn cells.
void DrawFrameAround(QPainter& painter, const QRect& inside);

// Throws FileWriteError; the target is replaced whole or left as it was.
void SavePng(const QImage& image, const std::string& path);

// What a plot draws itself with: a painter on a white page of `size` pixels.
using PlotPainter = std::function<void(QPainter& painter, QSize size)>;

// The plot drawn at `size` into the file, as its extension says: .png (pixels), .svg or .pdf
// (vector, text kept as text; a PDF page of `size` points). InputError for another extension;
// FileWriteError as SavePng.
void SavePlot(const PlotPainter& paint, QSize size, const std::string& path);

// Below this width a plot's legend goes under it, so that the plot keeps most of the width
// and the labels their words.
inline constexpr int LegendBesideFromWidth = 760;

// Line i's pen: ten hues, and with them four dash patterns in a turn of their own, so that 40
// lines differ (and lines still differ printed in grey).
QPen LinePen(std::size_t index, qreal width);

// The legend of a plot's lines, from the top of `area` down to `bottom`: each line's stroke and
// its label, elided to the width. Lines that do not fit are counted in a last row ("and 12 more").
// Returns the row below the last one drawn.
int DrawLineLegend(QPainter& painter, const std::vector<std::string>& labels, const QRect& area,
                   int bottom);

// Distinct hues for up to ten lines; more lines repeat them.
inline constexpr std::array<Rgb, 10> LineColours{{
    {31, 119, 180},
    {255, 127, 14},
    {44, 160, 44},
    {214, 39, 40},
    {148, 103, 189},
    {140, 86, 75},
    {227, 119, 194},
    {127, 127, 127},
    {188, 189, 34},
    {23, 190, 207},
}};

struct Scale {
    double low = 0;
    double high = 1;
    int from = 0; // pixel of `low`
    int to = 1;   // pixel of `high`
    int Map(double value) const
    {
        return from + static_cast<int>(std::lround((value - low) / (high - low) * (to - from)));
    }
};

} // namespace morvale::painting
