// The retained image of the window's client area. The logic writes pixels here; the window
// paints from it, so a drawing survives another window passing over it. The pixels are made at
// their first use, in the background colour: a canvas that nobody draws on (the command line's)
// costs no memory. Single-threaded.
#pragma once

#include "world/Colour.hpp"

#include <cstdint>
#include <vector>

namespace morvale {

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Writes outside the image are clipped, as on a real window.
    void SetPixel(int x, int y, Rgb colour)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        Pixels()[Index(x, y)] = Pack(colour);
        dirty_ = true;
    }
    Rgb Pixel(int x, int y) const
    {
        return pixels_.empty() ? background_ : Unpack(pixels_[Index(x, y)]);
    }

    void Fill(Rgb colour);

    // 0xFFRRGGBB per pixel, rows top to bottom: the layout of a 32-bit RGB image.
    const std::uint32_t* Data() const { return Pixels().data(); }
    std::uint32_t* Data() { return Pixels().data(); }
    static std::uint32_t Pack(Rgb colour)
    {
        return 0xFF000000U | (std::uint32_t{colour.red} << 16) |
               (std::uint32_t{colour.green} << 8) | std::uint32_t{colour.blue};
    }
    static Rgb Unpack(std::uint32_t value)
    {
        return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                   static_cast<std::uint8_t>(value)};
    }

    // Set by every write; the window clears it when it has painted the change.
    bool Dirty() const { return dirty_; }
    void MarkDirty() { dirty_ = true; }
    void ClearDirty() { dirty_ = false; }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    // Every pixel, made in the background colour when first asked for.
    std::vector<std::uint32_t>& Pixels() const
    {
        if (pixels_.empty()) {
            pixels_.assign(PixelCount(), Pack(background_));
        }
        return pixels_;
    }
    std::size_t PixelCount() const
    {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }

    int width_;
    int height_;
    Rgb background_;
    mutable std::vector<std::uint32_t> pixels_;
    bool dirty_ = true;
};

} // namespace morvale
