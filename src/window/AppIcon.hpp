// The window's icon: a patch of landscape in the colour ramp with one white agent on it,
// drawn in code at the sizes window managers ask for. DrawAppIcon paints into a plain image and
// needs no display (the build writes the installed PNGs with it); MakeAppIcon makes pixmaps and
// belongs to the GUI thread.
#pragma once

#include <QIcon>
#include <QImage>

#include <array>

namespace morvale {

inline constexpr std::array<int, 7> AppIconSizes{16, 24, 32, 48, 64, 128, 256};

QImage DrawAppIcon(int size);
QIcon MakeAppIcon();

} // namespace morvale
