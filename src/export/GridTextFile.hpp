// Grid text files: one line per first index, each value followed by one blank, CR LF after
// every line, no header. Written whole or not at all: a temporary file beside the target is
// renamed over it only when every byte has reached the disk.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace morvale {

// The text of a square grid of side `side`, stored first index major.
std::string FormatGridText(std::span<const std::int32_t> cells, std::int32_t side);

std::string FormatResourceGrid(const World& world);
std::string FormatStatsGrid(const World& world);

// Replaces `path` with `contents`; throws FileWriteError and leaves any old file untouched.
void WriteFileAtomically(const std::string& path, const std::string& contents);

} // namespace morvale
