// The canvas makes its pixels only when first used; until then, and after, it must read as one
// filled with its background.
#include "world/Canvas.hpp"

#include <gtest/gtest.h>

namespace morvale {
namespace {

constexpr Rgb Background{10, 20, 30};
constexpr Rgb Ink{200, 100, 50};

TEST(Canvas, ReadsAsItsBackgroundUntilDrawnOn)
{
    Canvas untouched(7, 5, Background);
    EXPECT_EQ(untouched.Pixel(6, 4), Background);

    Canvas painted(7, 5, Background);
    const std::uint32_t* data = painted.Data();
    for (int i = 0; i < 7 * 5; ++i) {
        ASSERT_EQ(Canvas::Unpack(data[i]), Background) << "pixel " << i;
    }

    Canvas drawn(7, 5, Background);
    drawn.SetPixel(3, 2, Ink);
    drawn.SetPixel(7, 2, Ink); // outside: clipped
    EXPECT_EQ(drawn.Pixel(3, 2), Ink);
    EXPECT_EQ(drawn.Pixel(0, 0), Background);
    EXPECT_EQ(drawn.Pixel(6, 4), Background);

    Canvas filled(7, 5, Background);
    filled.Fill(Ink);
    EXPECT_EQ(filled.Pixel(0, 0), Ink);
    EXPECT_EQ(filled.Pixel(6, 4), Ink);
}

} // namespace
} // namespace morvale
