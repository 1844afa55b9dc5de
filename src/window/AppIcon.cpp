/*
 * Paints the icon afresh for each size in AppIconSizes. The background is filled first, then
 * sixteen squares in the ramp colours that Hill names, then the white dot, since each step paints
 * over the one before.
 */
#include "window/AppIcon.hpp"

#include "display/GridDisplay.hpp"
#include "window/QtColour.hpp"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace morvale {

namespace {

// Ramp digits of a little hill: low food at the rim, rich in the middle.
constexpr std::array<std::array<int, 4>, 4> Hill{{
    {1, 3, 3, 1},
    {3, 5, 6, 3},
    {3, 6, 7, 4},
    {1, 3, 4, 2},
}};

} // namespace

QImage DrawAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(ToQColor(colours::FormBackground));
    QPainter painter(&image);
    const int border = std::max(1, size / 16);
    // Whole-pixel cells keep the squares sharp; what the division leaves over goes to the margins.
    // Size 16 has border 1, cell (16 - 2) / 4 = 3 and origin (16 - 12) / 2 = 2.
    const int cell = (size - 2 * border) / 4;
    const int origin = (size - 4 * cell) / 2;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const auto digit = static_cast<std::size_t>(
                Hill[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
            painter.fillRect(origin + column * cell, origin + row * cell, cell, cell,
                             ToQColor(RampColours[digit]));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // At least 2 pixels wide, in the middle of the second cell of the second row.
    const double dot = std::max(2.0, cell * 0.7);
    const double centre = origin + 1.5 * cell;
    painter.drawEllipse(QRectF(centre - dot / 2, centre - dot / 2, dot, dot));
    return image;
}

QIcon MakeAppIcon()
{
    QIcon icon;
    for (const int size : AppIconSizes) {
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    }
    return icon;
}

} // namespace morvale
