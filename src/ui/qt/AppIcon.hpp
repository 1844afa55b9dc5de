// The window's icon: a patch of landscape in the colour ramp with one white agent on it,
// drawn in code at the sizes window managers ask for. GUI thread only (uses QPainter).
#pragma once

#include <QIcon>

namespace morvale {

QIcon MakeAppIcon();

} // namespace morvale
