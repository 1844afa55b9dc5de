#include "picture/BitmapFile.hpp"

#include "world/Errors.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace morvale {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t Uncompressed = 0;
constexpr std::uint32_t RunLength8 = 1;
constexpr std::uint32_t RunLength4 = 2;
constexpr std::uint32_t Bitfields = 3;
constexpr std::uint32_t AlphaBitfields = 6;
// The same bound as the image library's allocation limit for the other formats.
constexpr std::uint64_t MaxPixels = 256ULL * 1024 * 1024 / 4;

[[noreturn]] void Refuse()
{
    throw PictureError::NotValid();
}

std::uint32_t ReadLittleEndian(std::string_view bytes, std::size_t at, std::size_t count)
{
    if (at + count > bytes.size()) {
        Refuse();
    }
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8U) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

struct BitmapHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows stored top-down
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = Uncompressed;
    std::uint32_t paletteColours = 0;
    std::uint64_t pixelOffset = 0;
};

BitmapHeader ReadHeader(std::string_view bytes)
{
    BitmapHeader header;
    header.pixelOffset = ReadLittleEndian(bytes, 10, 4);
    header.headerSize = ReadLittleEndian(bytes, FileHeaderSize, 4);
    const std::size_t at = FileHeaderSize + 4;
    if (header.headerSize == CoreHeaderSize) {
        header.width = ReadLittleEndian(bytes, at, 2);
        header.height = ReadLittleEndian(bytes, at + 2, 2);
        header.bitsPerPixel = ReadLittleEndian(bytes, at + 6, 2);
        return header;
    }
    if (header.headerSize < InfoHeaderSize) {
        Refuse();
    }
    header.width = static_cast<std::int32_t>(ReadLittleEndian(bytes, at, 4));
    header.height = static_cast<std::int32_t>(ReadLittleEndian(bytes, at + 4, 4));
    header.bitsPerPixel = ReadLittleEndian(bytes, at + 10, 2);
    header.compression = ReadLittleEndian(bytes, at + 12, 4);
    header.paletteColours = ReadLittleEndian(bytes, at + 28, 4);
    return header;
}

void CheckDimensions(const BitmapHeader& header)
{
    const std::int64_t rows = std::llabs(header.height);
    if (header.width <= 0 || rows == 0 ||
        static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(rows) > MaxPixels) {
        Refuse();
    }
    const std::uint32_t bits = header.bitsPerPixel;
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool depthFitsCompression =
        (header.compression == Uncompressed && knownDepth) ||
        (header.compression == RunLength8 && bits == 8 && header.height > 0) ||
        (header.compression == RunLength4 && bits == 4 && header.height > 0) ||
        ((header.compression == Bitfields || header.compression == AlphaBitfields) &&
         (bits == 16 || bits == 32));
    if (!depthFitsCompression) {
        Refuse();
    }
}

// Where the palette or the colour masks that follow the header end.
std::uint64_t EndOfTables(const BitmapHeader& header)
{
    std::uint64_t end = FileHeaderSize + header.headerSize;
    if (header.headerSize == InfoHeaderSize && header.compression == Bitfields) {
        end += 12;
    } else if (header.headerSize == InfoHeaderSize && header.compression == AlphaBitfields) {
        end += 16;
    }
    if (header.bitsPerPixel <= 8) {
        const std::uint32_t maxColours = 1U << header.bitsPerPixel;
        const std::uint32_t colours =
            header.paletteColours == 0 ? maxColours : header.paletteColours;
        if (colours > maxColours) {
            Refuse();
        }
        end +=
            static_cast<std::uint64_t>(colours) * (header.headerSize == CoreHeaderSize ? 3U : 4U);
    }
    return end;
}

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

std::vector<Colour> ReadPalette(std::string_view bytes, const BitmapHeader& header)
{
    const std::size_t entrySize = header.headerSize == CoreHeaderSize ? 3 : 4;
    const std::uint32_t colours =
        header.paletteColours == 0 ? 1U << header.bitsPerPixel : header.paletteColours;
    std::vector<Colour> palette(colours);
    std::size_t at = FileHeaderSize + header.headerSize;
    for (Colour& colour : palette) {
        colour.blue = static_cast<std::uint8_t>(bytes[at]);
        colour.green = static_cast<std::uint8_t>(bytes[at + 1]);
        colour.red = static_cast<std::uint8_t>(bytes[at + 2]);
        at += entrySize;
    }
    return palette;
}

// Palette indices of the part of a run-length-encoded bitmap that a picture keeps (its top
// rows and left columns up to PictureExtent), bottom row first, 0 where nothing is written.
// The whole stream is still checked, and every index it writes inside the row's width must
// name a palette entry, so a file is refused or kept exactly as if it were decoded whole; only
// the memory and the work follow the kept part and the file's length, never the claimed size.
class RunLengthDecoder {
public:
    RunLengthDecoder(std::string_view bytes, const BitmapHeader& header, std::size_t paletteSize)
        : bytes_(bytes), at_(header.pixelOffset), width_(header.width), height_(header.height),
          keptWidth_(std::min<std::int64_t>(width_, PictureExtent)),
          keptHeight_(std::min<std::int64_t>(height_, PictureExtent)),
          firstKeptRow_(height_ - keptHeight_), paletteSize_(paletteSize),
          nibbles_(header.compression == RunLength4),
          indices_(static_cast<std::size_t>(keptWidth_ * keptHeight_), 0)
    {
    }

    std::int64_t KeptWidth() const { return keptWidth_; }
    std::int64_t KeptHeight() const { return keptHeight_; }

    std::vector<std::uint8_t> Decode()
    {
        for (;;) {
            const std::uint8_t count = Next();
            const std::uint8_t value = Next();
            if (count > 0) {
                Encoded(count, value);
            } else if (value == 0) {
                EndOfLine();
            } else if (value == 1) {
                return std::move(indices_);
            } else if (value == 2) {
                Delta();
            } else {
                Absolute(value);
            }
        }
    }

private:
    std::uint8_t Next()
    {
        if (at_ >= bytes_.size()) {
            Refuse(); // the stream stops without an end-of-bitmap code
        }
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }

    void CheckRow() const
    {
        if (y_ >= height_) {
            Refuse(); // pixels past the last row
        }
    }

    // Encoders pad runs to the row's stored length: pixels beyond the width fall into that
    // padding and are dropped, never carried into the next row.
    void CheckIndex(std::uint8_t index) const
    {
        if (index >= paletteSize_) {
            Refuse(); // a colour the file does not define
        }
    }

    void Put(std::uint8_t index)
    {
        if (x_ < width_) {
            CheckIndex(index);
            if (x_ < keptWidth_ && y_ >= firstKeptRow_) {
                indices_[static_cast<std::size_t>((y_ - firstKeptRow_) * keptWidth_ + x_)] = index;
            }
        }
        ++x_;
    }

    void Encoded(std::uint8_t count, std::uint8_t value)
    {
        CheckRow();
        if (y_ < firstKeptRow_ || x_ >= keptWidth_) {
            // Nothing of this run is kept: check the (at most two) indices it writes inside
            // the row and step over it, so skipped rows cost a step per run, not per pixel.
            const std::int64_t inside = std::clamp<std::int64_t>(width_ - x_, 0, count);
            if (inside >= 1) {
                CheckIndex(nibbles_ ? static_cast<std::uint8_t>(value >> 4U) : value);
            }
            if (inside >= 2 && nibbles_) {
                CheckIndex(static_cast<std::uint8_t>(value & 0x0FU));
            }
            x_ += count;
            return;
        }
        for (int i = 0; i < count; ++i) {
            Put(nibbles_ ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4U : value & 0x0FU)
                         : value);
        }
    }

    void Absolute(std::uint8_t count)
    {
        CheckRow();
        const std::size_t byteCount = nibbles_ ? (count + 1U) / 2U : count;
        if (at_ + byteCount + (byteCount % 2) > bytes_.size()) {
            Refuse();
        }
        for (int i = 0; i < count; ++i) {
            const auto byte = static_cast<std::uint8_t>(
                bytes_[at_ + static_cast<std::size_t>(nibbles_ ? i / 2 : i)]);
            Put(nibbles_ ? static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4U : byte & 0x0FU)
                         : byte);
        }
        at_ += byteCount + (byteCount % 2); // runs keep to 16-bit boundaries
    }

    void EndOfLine()
    {
        if (y_ >= height_) {
            Refuse();
        }
        x_ = 0;
        ++y_;
    }

    void Delta()
    {
        const std::uint8_t right = Next();
        const std::uint8_t up = Next();
        x_ += right;
        y_ += up;
        if (x_ >= width_ || y_ >= height_) {
            Refuse(); // a skip may leave pixels behind, never the image
        }
    }

    std::string_view bytes_;
    std::size_t at_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t keptWidth_;
    std::int64_t keptHeight_;
    std::int64_t firstKeptRow_; // the bottom-up number of the lowest row kept
    std::size_t paletteSize_;
    bool nibbles_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
    std::vector<std::uint8_t> indices_;
};

Picture DecodeRunLength(std::string_view bytes, const BitmapHeader& header)
{
    const std::vector<Colour> palette = ReadPalette(bytes, header);
    RunLengthDecoder decoder(bytes, header, palette.size());
    const std::vector<std::uint8_t> indices = decoder.Decode();
    const int width = static_cast<int>(decoder.KeptWidth());
    const int height = static_cast<int>(decoder.KeptHeight());
    Picture picture(width, height);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const Colour& colour =
                palette[indices[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)]];
            picture.SetPixel(x, height - 1 - row, colour.red, colour.green, colour.blue);
        }
    }
    return picture;
}

} // namespace

bool LooksLikeBitmap(std::string_view bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::optional<Picture> CheckBitmap(std::string_view bytes)
{
    const BitmapHeader header = ReadHeader(bytes);
    CheckDimensions(header);
    const std::uint64_t tablesEnd = EndOfTables(header);
    if (tablesEnd > header.pixelOffset || header.pixelOffset >= bytes.size()) {
        Refuse();
    }
    if (header.compression == RunLength8 || header.compression == RunLength4) {
        return DecodeRunLength(bytes, header);
    }
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(header.width) * header.bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(header.height));
    if (header.pixelOffset + rowBytes * rows > bytes.size()) {
        Refuse();
    }
    return std::nullopt;
}

} // namespace morvale
