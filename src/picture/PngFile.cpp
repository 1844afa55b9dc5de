/*
 * Walks a PNG from chunk to chunk by the lengths it states, reading no chunk data, and stops at
 * IEND or where too few bytes remain for another chunk header.
 */
#include "picture/PngFile.hpp"

#include "world/Errors.hpp"

#include <cstddef>
#include <cstdint>

namespace morvale {

namespace {

constexpr std::string_view Signature{"\x89PNG\r\n\x1a\n", 8};
// Length and type before a chunk's data, its checksum after.
constexpr std::size_t ChunkHeader = 8;
constexpr std::size_t ChunkOverhead = ChunkHeader + 4;
constexpr std::uint32_t LongestChunk = 0x7FFFFFFFU;

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast keeps a byte of 0x80 or more from sign-extending over the bits already
        // gathered.
        value = (value << 8U) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

} // namespace

bool LooksLikePng(std::string_view bytes)
{
    return bytes.substr(0, Signature.size()) == Signature;
}

void CheckPngChunks(std::string_view bytes)
{
    std::size_t at = Signature.size();
    while (at + ChunkHeader <= bytes.size()) {
        const std::uint32_t length = BigEndian32(bytes, at);
        // Lengths are at most 2^31 - 1, so the sum cannot overflow.
        if (length > LongestChunk || ChunkOverhead + length > bytes.size() - at) {
            throw PictureError::NotValid();
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        // An IHDR with 13 data bytes at offset 8 moves on by 12 + 13 to offset 33.
        at += ChunkOverhead + length;
        if (type == "IEND") {
            return;
        }
    }
}

} // namespace morvale
