/*
 * Fill replaces the whole pixel buffer, making it if nothing was drawn yet, and marks the canvas
 * dirty.
 */
#include "world/Canvas.hpp"

#include <algorithm>

namespace morvale {

Canvas::Canvas(int width, int height, Rgb background)
    : width_(width), height_(height), background_(background)
{
}

void Canvas::Fill(Rgb colour)
{
    pixels_.assign(PixelCount(), Pack(colour));
    dirty_ = true;
}

} // namespace morvale
