// Drawing the world into the client area: the ten-colour ramp, the grid origin, the landscape
// with its lattice of marker dots, the agents, and the Find Agents blinking.
// Called on the GUI thread by the run drivers and the display buttons.
#pragma once

#include "world/Colour.hpp"
#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace morvale {

inline constexpr int GridOrigin = 20;

inline constexpr std::array<Rgb, 10> RampColours{
    colours::Black, colours::Gray,   colours::Purple, colours::Blue,    colours::Aqua,
    colours::Lime,  colours::Yellow, colours::Red,    colours::Fuchsia, colours::White,
};

// The colour of a cell value's last digit; no colour for a negative remainder.
constexpr std::optional<Rgb> RampColour(std::int32_t value)
{
    const std::int32_t index = value % 10;
    if (index < 0) {
        return std::nullopt;
    }
    return RampColours[static_cast<std::size_t>(index)];
}

// Sets the canvas pixel of grid cell (x, y) if the value has a colour.
inline void PlotCell(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t value)
{
    if (const auto colour = RampColour(value)) {
        canvas.SetPixel(x + GridOrigin, y + GridOrigin, *colour);
    }
}

void PlotResource(const World& world, WindowOps& window);
void PlotAgents(const World& world, WindowOps& window);
// The same drawing into any canvas: a movie's frames are drawn as the window draws its grid.
void PlotResourceOn(const World& world, Canvas& canvas);
void PlotAgentsOn(const World& world, Canvas& canvas);

// Draws a picture at its own size with its top-left corner at client pixel (left, top).
void DrawPicture(Canvas& canvas, const Picture& picture, int left, int top);

// Blinks the agents while FindAgentsOn is set; each pass ends with the agents white.
void FindAgents(World& world, WindowOps& window);

// How long each half of a blink is held, long enough for a person to see it.
inline constexpr std::int32_t BlinkHoldMilliseconds = 200;

} // namespace morvale
