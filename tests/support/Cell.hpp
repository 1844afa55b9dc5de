// A grid cell as tests name it, comparable and printable so a failed check shows both cells.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <ostream>

namespace morvale {

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(Cell, Cell) = default;
    friend std::ostream& operator<<(std::ostream& out, Cell cell)
    {
        return out << '(' << cell.x << ", " << cell.y << ')';
    }
};

inline Cell TargetOf(const World& world)
{
    return Cell{world.TargetX, world.TargetY};
}

inline std::int32_t& At(Grid& grid, Cell cell)
{
    return grid[static_cast<std::size_t>(cell.x)][static_cast<std::size_t>(cell.y)];
}

inline std::int32_t At(const Grid& grid, Cell cell)
{
    return grid[static_cast<std::size_t>(cell.x)][static_cast<std::size_t>(cell.y)];
}

} // namespace morvale
