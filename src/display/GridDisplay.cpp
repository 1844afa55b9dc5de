/*
 * Paints the world into a canvas: food by each cell's last digit, agents as single pixels,
 * pictures clipped to the canvas. The window versions only fetch the client canvas and pass it to
 * the On versions, so windows and movie frames share one drawing path. Later pixels replace
 * earlier ones, so agents must be plotted after the resource. FindAgents repaints just the agents,
 * looping on a flag in the world that it does not clear itself.
 */
#include "display/GridDisplay.hpp"

#include <algorithm>
#include <array>

namespace morvale {

namespace {

void DrawLattice(Canvas& canvas)
{
    // Dots fall at 19, 39, up to 399 on both axes; once i or j is 20 the offset grows by one, so i
    // = 20, j = 0 gives (420, 20).
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            if (i < 20 && j < 20) {
                canvas.SetPixel(20 * i + 19, 20 * j + 19, colours::Lime);
            } else {
                canvas.SetPixel(20 * i + 20, 20 * j + 20, colours::Lime);
            }
        }
    }
}

void DrawAgentsIn(const World& world, Canvas& canvas, Rgb colour)
{
    for (std::int32_t i = 0; i < world.Population && i < MaxAgents; ++i) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(i)];
        canvas.SetPixel(agent.x + GridOrigin, agent.y + GridOrigin, colour);
    }
}

// The blinking counts its agents with CurrentAgent, which it leaves at Population.
void PaintAgentsCounting(World& world, Canvas& canvas, Rgb colour)
{
    for (world.CurrentAgent = 0; world.CurrentAgent < world.Population; ++world.CurrentAgent) {
        const Agent& agent = world.Agents[static_cast<std::size_t>(world.CurrentAgent)];
        canvas.SetPixel(agent.x + GridOrigin, agent.y + GridOrigin, colour);
    }
}

} // namespace

void PlotResource(const World& world, WindowOps& window)
{
    PlotResourceOn(world, window.ClientCanvas());
}

void PlotResourceOn(const World& world, Canvas& canvas)
{
    // The lattice goes first, so a cell that has a colour covers the dot beneath it: dot (39, 39)
    // lies on cell (19, 19).
    DrawLattice(canvas);
    // Every movie frame draws the whole grid: straight into the pixels when the grid lies
    // inside the canvas (it always does in the window), cell by cell through PlotCell otherwise.
    if (canvas.Width() >= GridOrigin + GridSize && canvas.Height() >= GridOrigin + GridSize) {
        std::array<std::uint32_t, RampColours.size()> packed{};
        for (std::size_t i = 0; i < packed.size(); ++i) {
            packed[i] = Canvas::Pack(RampColours[i]);
        }
        std::uint32_t* pixels = canvas.Data();
        const auto width = static_cast<std::size_t>(canvas.Width());
        for (std::int32_t x = 0; x < GridSize; ++x) {
            const auto& column = world.ResourceGrid[static_cast<std::size_t>(x)];
            // Pixels lie row after row, so adding width moves one cell down the same grid column.
            std::uint32_t* cell = pixels + GridOrigin * width + GridOrigin + x;
            for (std::int32_t y = 0; y < GridSize; ++y, cell += width) {
                // The remainder keeps the value's sign: 27 gives 7 (red), while -3 gives -3 and
                // leaves the pixel as it was. This must stay the same rule as RampColour, which
                // the slower path uses.
                const std::int32_t index = column[static_cast<std::size_t>(y)] % 10;
                if (index >= 0) {
                    *cell = packed[static_cast<std::size_t>(index)];
                }
            }
        }
        // Writes through Data() do not go through SetPixel, so the canvas is told of the change
        // here.
        canvas.MarkDirty();
        return;
    }
    for (std::int32_t x = 0; x < GridSize; ++x) {
        const auto& column = world.ResourceGrid[static_cast<std::size_t>(x)];
        for (std::int32_t y = 0; y < GridSize; ++y) {
            PlotCell(canvas, x, y, column[static_cast<std::size_t>(y)]);
        }
    }
}

void PlotAgents(const World& world, WindowOps& window)
{
    PlotAgentsOn(world, window.ClientCanvas());
}

void PlotAgentsOn(const World& world, Canvas& canvas)
{
    DrawAgentsIn(world, canvas, colours::White);
}

void DrawPicture(Canvas& canvas, const Picture& picture, int left, int top)
{
    // Only the part of the picture that falls on the client area: a photograph may be many
    // times larger than the window.
    const int firstY = std::max(0, -top);
    // With top = -30, a picture 100 high and a canvas 50 high, rows 30 to 79 land on canvas rows 0
    // to 49. A picture wholly outside gives an empty range.
    const int lastY = std::min(picture.Height(), canvas.Height() - top);
    const int firstX = std::max(0, -left);
    const int lastX = std::min(picture.Width(), canvas.Width() - left);
    for (int y = firstY; y < lastY; ++y) {
        const std::uint8_t* row = picture.ScanLine(y);
        for (int x = firstX; x < lastX; ++x) {
            const std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
            canvas.SetPixel(left + x, top + y, Rgb{pixel[2], pixel[1], pixel[0]});
        }
    }
}

void FindAgents(World& world, WindowOps& window)
{
    // The flag is tested only between passes, so clearing it in the middle still leaves the agents
    // white and the panel silver.
    while (world.FindAgentsOn != 0) {
        window.ProcessMessages();
        window.Sleep(BlinkHoldMilliseconds);
        window.SetPanelColour(PanelId::FindAgents, colours::Yellow);
        window.ProcessMessages();
        PaintAgentsCounting(world, window.ClientCanvas(), colours::Black);
        window.Sleep(BlinkHoldMilliseconds);
        window.SetPanelColour(PanelId::FindAgents, colours::Fuchsia);
        window.ProcessMessages();
        PaintAgentsCounting(world, window.ClientCanvas(), colours::White);
        window.SetPanelColour(PanelId::FindAgents, colours::Silver);
    }
}

} // namespace morvale
