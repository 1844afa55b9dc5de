#include "display/Frame.hpp"

#include "display/CaptionFont.hpp"
#include "display/GridDisplay.hpp"
#include "world/Colour.hpp"

#include <string>

namespace morvale {

namespace {

// Font pixels of the strip: a glyph with two blank rows above and three below (an even height).
constexpr int CaptionRows = GlyphHeight + 5;
constexpr int CaptionLeft = 4;

// The canvas reaches one pixel past the grid's right and bottom edges, where the display's
// lattice puts its last row of dots; the frame shows only the grid.
constexpr int CanvasSide = GridOrigin + GridSize + 1;

std::int64_t FoodOnGrid(const World& world)
{
    std::int64_t total = 0;
    for (const auto& column : world.ResourceGrid) {
        for (const std::int32_t cell : column) {
            total += cell;
        }
    }
    return total;
}

std::string CaptionText(const World& world, std::int32_t iterationsDone)
{
    return "iteration " + std::to_string(iterationsDone) + "  day " +
           std::to_string(iterationsDone / IterationsPerDay) + "  living " +
           std::to_string(world.Living) + "  food " + std::to_string(FoodOnGrid(world));
}

void Put(Frame& frame, int x, int y, Rgb colour)
{
    std::uint8_t* pixel = frame.rgb.data() + 3 * (static_cast<std::size_t>(y) * frame.width + x);
    pixel[0] = colour.red;
    pixel[1] = colour.green;
    pixel[2] = colour.blue;
}

void CopyGrid(const Canvas& canvas, int scale, Frame& frame)
{
    // Row by row from the canvas's packed pixels: a frame is drawn for every frame of a movie.
    const std::uint32_t* pixels = canvas.Data();
    std::uint8_t* out = frame.rgb.data();
    for (int y = 0; y < GridSize * scale; ++y) {
        const std::uint32_t* row =
            pixels + static_cast<std::size_t>(GridOrigin + y / scale) * canvas.Width() + GridOrigin;
        for (int x = 0; x < GridSize * scale; ++x) {
            const std::uint32_t pixel = row[x / scale];
            *out++ = static_cast<std::uint8_t>(pixel >> 16);
            *out++ = static_cast<std::uint8_t>(pixel >> 8);
            *out++ = static_cast<std::uint8_t>(pixel);
        }
    }
}

void DrawCaption(const World& world, std::int32_t iterationsDone, int scale, Frame& frame)
{
    const int top = GridSize * scale;
    for (int y = top; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            Put(frame, x, y, colours::Black);
        }
    }
    SetText(CaptionText(world, iterationsDone), [&](int x, int y) {
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
                const int px = (CaptionLeft + x) * scale + dx;
                if (px < frame.width) {
                    Put(frame, px, top + (2 + y) * scale + dy, colours::White);
                }
            }
        }
    });
}

} // namespace

Frame GridFrameOf(const Canvas& clientCanvas, int scale)
{
    const FrameLook look{scale, false};
    Frame frame{FrameWidth(look), FrameHeight(look), {}};
    frame.rgb.resize(3 * static_cast<std::size_t>(frame.width) * frame.height);
    CopyGrid(clientCanvas, scale, frame);
    return frame;
}

int FrameWidth(const FrameLook& look)
{
    return GridSize * look.scale;
}

int FrameHeight(const FrameLook& look)
{
    return (GridSize + (look.caption ? CaptionRows : 0)) * look.scale;
}

FrameDrawer::FrameDrawer(FrameLook look)
    : look_(look), canvas_(CanvasSide, CanvasSide, colours::FormBackground)
{
    frame_.width = FrameWidth(look_);
    frame_.height = FrameHeight(look_);
    frame_.rgb.resize(3 * static_cast<std::size_t>(frame_.width) * frame_.height);
}

const Frame& FrameDrawer::Draw(const World& world, std::int32_t iterationsDone)
{
    // What the window shows after it repaints: its background, then the grid and the agents.
    canvas_.Fill(colours::FormBackground);
    PlotResourceOn(world, canvas_);
    PlotAgentsOn(world, canvas_);
    CopyGrid(canvas_, look_.scale, frame_);
    if (look_.caption) {
        DrawCaption(world, iterationsDone, look_.scale, frame_);
    }
    return frame_;
}

} // namespace morvale
