// Conversion of the logic's plain colours into Qt's, for every widget and picture of the
// window. Pure functions; any thread.
#pragma once

#include "world/Colour.hpp"

#include <QColor>

namespace morvale {

inline QColor ToQColor(Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace morvale
