#include "world/Canvas.hpp"

#include <algorithm>

namespace morvale {

Canvas::Canvas(int width, int height, Rgb background)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Pack(background))
{
}

void Canvas::Fill(Rgb colour)
{
    std::fill(pixels_.begin(), pixels_.end(), Pack(colour));
    dirty_ = true;
}

} // namespace morvale
