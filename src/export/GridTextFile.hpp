// Grid text files: one line per first index, each value followed by one blank, CR LF after
// every line, no header. Files are written whole or not at all (AtomicFile).
#pragma once

#include "export/AtomicFile.hpp"
#include "world/World.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace morvale {

// The text of a square grid of side `side`, stored first index major.
std::string FormatGridText(std::span<const std::int32_t> cells, std::int32_t side);

std::string FormatResourceGrid(const World& world);
std::string FormatStatsGrid(const World& world);

} // namespace morvale
