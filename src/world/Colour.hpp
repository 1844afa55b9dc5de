// RGB colours used by the window and the drawing code.
// Plain values, shared by the logic and every host; no toolkit types.
#pragma once

#include <cstdint>

namespace morvale {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

namespace colours {
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Gray{128, 128, 128};
inline constexpr Rgb Purple{128, 0, 128};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Aqua{0, 255, 255};
inline constexpr Rgb Lime{0, 255, 0};
inline constexpr Rgb Yellow{255, 255, 0};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Fuchsia{255, 0, 255};
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Silver{192, 192, 192};
inline constexpr Rgb DarkGreen{0, 136, 0};
inline constexpr Rgb Olive{136, 136, 0};
inline constexpr Rgb DarkRed{136, 0, 0};
inline constexpr Rgb Beige{211, 198, 173};
inline constexpr Rgb Tan{186, 164, 122};
inline constexpr Rgb Salmon{238, 146, 106};
inline constexpr Rgb Teal{0, 128, 128};
inline constexpr Rgb FormBackground{153, 128, 79};
} // namespace colours

} // namespace morvale
