// Fonts for the window's widgets: the layout names its fonts by their historic families and
// point sizes at 96 dots per inch; here they become installed look-alikes in pixel sizes, made
// just small enough that each caption fits the box the layout gives it. GUI thread only.
#pragma once

#include "form/Layout.hpp"

#include <QFont>
#include <QString>

namespace morvale {

// The layout's font with a free substitute family, sized in pixels as the layout was drawn.
QFont LayoutFont(const FontSpec& layoutFont);

// The layout's font, shrunk a pixel at a time (and then narrowed) until `text` fits into
// `width` pixels; never below a size that stays readable.
QFont FittedFont(const FontSpec& layoutFont, const QString& text, int width);

} // namespace morvale
