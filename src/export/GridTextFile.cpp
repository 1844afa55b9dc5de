/*
 * Builds the text of a grid in memory. Both world grids go through FormatGridText as one flat span
 * starting at their first row's data, which relies on the rows lying back to back.
 */
#include "export/GridTextFile.hpp"

#include <charconv>

namespace morvale {

std::string FormatGridText(std::span<const std::int32_t> cells, std::int32_t side)
{
    std::string text;
    text.reserve(cells.size() * 4);
    // A 32-bit value needs at most 11 characters with its sign, so to_chars cannot run out of room
    // here.
    char digits[16];
    for (std::int32_t i = 0; i < side; ++i) {
        for (std::int32_t j = 0; j < side; ++j) {
            const std::int32_t value =
                cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(side) +
                      static_cast<std::size_t>(j)];
            const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
            text.append(digits, result.ptr);
            text.push_back(' ');
        }
        text.append("\r\n");
    }
    return text;
}

std::string FormatResourceGrid(const World& world)
{
    return FormatGridText(
        std::span(world.ResourceGrid.front().data(), static_cast<std::size_t>(GridSize) * GridSize),
        GridSize);
}

std::string FormatStatsGrid(const World& world)
{
    return FormatGridText(
        std::span(world.StatsGrid.front().data(), static_cast<std::size_t>(StatsSize) * StatsSize),
        StatsSize);
}

} // namespace morvale
