// A decoded picture as 24-bit rows of blue, green, red bytes, row 0 at the top.
// What a season bitmap holds; empty until a file is loaded into it.
#pragma once

#include <cstdint>
#include <vector>

namespace morvale {

// The part of any picture the program reads: a season grid samples its top-left 400 x 400
// pixels, and the window draws at most its client area from the top-left corner. A loaded
// picture keeps only this much of its file, so a size a file claims never costs more.
inline constexpr int PictureExtent = 1024;

class Picture {
public:
    Picture() = default;
    Picture(int width, int height)
        : width_(width), height_(height),
          bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3U)
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // First byte of row y: pixel x occupies bytes 3x (blue), 3x + 1 (green), 3x + 2 (red).
    const std::uint8_t* ScanLine(int y) const { return bytes_.data() + RowOffset(y); }
    std::uint8_t* ScanLine(int y) { return bytes_.data() + RowOffset(y); }

    void SetPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        std::uint8_t* pixel = ScanLine(y) + 3 * static_cast<std::size_t>(x);
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
    }

private:
    std::size_t RowOffset(int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3U;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace morvale
