// What every PNG plot shares: a QGuiApplication for the duration of a call when the caller has
// none, the fonts, colours and title, and the writing of the image through the one file
// writer. Owned by the plot library, for its own files; main thread (see Plots.hpp).
#pragma once

#include "world/Colour.hpp"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>
#include <string>

namespace morvale::plot_painting {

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

constexpr int TitleFontPixels = 20;
constexpr int LabelFontPixels = 16;
constexpr int TickFontPixels = 13;
constexpr int TickLength = 5;

void DrawTitle(QPainter& painter, const std::string& title, int width);

// A one-pixel frame just outside the rectangle, so it covers none of the drawn cells.
void DrawFrameAround(QPainter& painter, const QRect& inside);

// Encodes the image and writes it whole (FileWriteError otherwise).
void SavePng(const QImage& image, const std::string& path);

} // namespace morvale::plot_painting
