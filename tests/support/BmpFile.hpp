// A 24-bit BMP written byte by byte, for the season landscapes in tests: its red channel rises
// from left to right, so the grid made from it is not uniform. Free function; any thread.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace morvale::test {

inline void WriteBmp(const std::string& path, int width, int height)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int size = 54 + rowBytes * height;
    std::string data(static_cast<std::size_t>(size), '\0');
    auto put = [&data](int offset, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            data[static_cast<std::size_t>(offset + i)] = static_cast<char>(value >> (8 * i));
        }
    };
    data[0] = 'B';
    data[1] = 'M';
    put(2, static_cast<std::uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int offset = 54 + y * rowBytes + x * 3;
            put(offset + 2, static_cast<std::uint32_t>(x * 255 / width), 1); // red
        }
    }
    std::ofstream(path, std::ios::binary) << data;
}

} // namespace morvale::test
