// A movie's frame or a still picture of a run: the grid as the window's display draws it (the
// food through the colour ramp, the agents in white), cropped to the grid, scaled by a whole
// factor, with an optional caption strip below it. Drawn from the world alone, so any run can
// be filmed without a window. A FrameDrawer keeps its canvas between frames; one per thread.
#pragma once

#include "world/Canvas.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <vector>

namespace morvale {

// Rows top to bottom, three bytes (red, green, blue) a pixel, no padding.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool operator==(const Frame&) const = default;
};

struct FrameLook {
    int scale = 1;        // each grid cell becomes scale x scale pixels
    bool caption = false; // a strip below the grid: iteration, day, living agents, food
};

// The largest whole factor a frame is scaled by: 4000 x 4000 pixels, beyond any screen.
inline constexpr int MaxFrameScale = 10;

// The frame size a look gives; both even, as the video encoders need.
int FrameWidth(const FrameLook& look);
int FrameHeight(const FrameLook& look);

// The grid part of a window's client area as it is now (what a screen recording of the window's
// grid shows), scaled; no caption.
Frame GridFrameOf(const Canvas& clientCanvas, int scale);

class FrameDrawer {
public:
    explicit FrameDrawer(FrameLook look);

    // The world after `iterationsDone` iterations (the caption's figures).
    const Frame& Draw(const World& world, std::int32_t iterationsDone);
    const FrameLook& Look() const { return look_; }

private:
    FrameLook look_;
    Canvas canvas_;
    Frame frame_;
};

} // namespace morvale
