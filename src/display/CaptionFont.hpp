// The caption strip's lettering: a 5 x 7 pixel font of the few characters a caption needs
// (digits, a space and the lower-case letters of its labels), so that frames carry their
// figures without a font library. Pure functions over constant data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace morvale {

inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 7;
// A glyph and the blank column after it.
inline constexpr int GlyphAdvance = GlyphWidth + 1;

// Each row's five pixels in its low bits, the leftmost in bit 4; a character outside the font
// is blank.
std::array<std::uint8_t, GlyphHeight> Glyph(char character);

// Calls plot(x, y) for every lit pixel of `text` set from (0, 0) at one pixel a font pixel.
template <typename Plot> void SetText(std::string_view text, Plot plot)
{
    int left = 0;
    for (const char character : text) {
        const auto rows = Glyph(character);
        for (int y = 0; y < GlyphHeight; ++y) {
            for (int x = 0; x < GlyphWidth; ++x) {
                if ((rows[static_cast<std::size_t>(y)] >> (GlyphWidth - 1 - x) & 1U) != 0) {
                    plot(left + x, y);
                }
            }
        }
        left += GlyphAdvance;
    }
}

} // namespace morvale
