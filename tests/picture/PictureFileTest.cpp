// Picture files decoded for real: bitmaps built byte by byte in code, well-formed and broken,
// each loaded twice. A broken file must give the same answer both times, and a bitmap whose
// pixels the file does not define must be refused. Run under valgrind in CI, which sees any
// pixel read from uninitialised memory.
#include "picture/PictureFile.hpp"
#include "landscapes/Seasons.hpp"
#include "picture/PngFile.hpp"
#include "support/NamedRows.hpp"
#include "support/TemporaryFolder.hpp"
#include "world/Errors.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvale {
namespace {

using test::PrintTo;

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

// A bitmap file with a 40-byte header; pixel data as given, already in file order.
struct BitmapLayout {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::vector<Rgb> palette;
    std::string pixels;
};

BitmapLayout Layout24(std::int32_t width, std::int32_t height, std::string pixels)
{
    BitmapLayout layout;
    layout.width = width;
    layout.height = height;
    layout.pixels = std::move(pixels);
    return layout;
}

BitmapLayout LayoutIndexed(std::int32_t width, std::int32_t height, std::uint16_t bits,
                           std::uint32_t compression, std::string pixels)
{
    BitmapLayout layout = Layout24(width, height, std::move(pixels));
    layout.bits = bits;
    layout.compression = compression;
    layout.palette = {{10, 20, 30}, {200, 0, 0}};
    return layout;
}

std::string BitmapBytes(const BitmapLayout& layout)
{
    const std::size_t paletteBytes = layout.palette.size() * 4;
    std::string bytes(14 + 40 + paletteBytes, '\0');
    const auto offset = static_cast<std::uint32_t>(bytes.size());
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 2, offset + static_cast<std::uint32_t>(layout.pixels.size()), 4);
    PutLittleEndian(bytes, 10, offset, 4);
    PutLittleEndian(bytes, 14, 40, 4);
    PutLittleEndian(bytes, 18, static_cast<std::uint32_t>(layout.width), 4);
    PutLittleEndian(bytes, 22, static_cast<std::uint32_t>(layout.height), 4);
    PutLittleEndian(bytes, 26, 1, 2);
    PutLittleEndian(bytes, 28, layout.bits, 2);
    PutLittleEndian(bytes, 30, layout.compression, 4);
    PutLittleEndian(bytes, 46, static_cast<std::uint32_t>(layout.palette.size()), 4);
    for (std::size_t i = 0; i < layout.palette.size(); ++i) {
        bytes[54 + 4 * i] = static_cast<char>(layout.palette[i].blue);
        bytes[54 + 4 * i + 1] = static_cast<char>(layout.palette[i].green);
        bytes[54 + 4 * i + 2] = static_cast<char>(layout.palette[i].red);
    }
    return bytes + layout.pixels;
}

// 24-bit rows in file order, each padded to four bytes.
std::string Rows24(const std::vector<std::vector<Rgb>>& rows)
{
    std::string bytes;
    for (const auto& row : rows) {
        for (const Rgb& pixel : row) {
            bytes += static_cast<char>(pixel.blue);
            bytes += static_cast<char>(pixel.green);
            bytes += static_cast<char>(pixel.red);
        }
        bytes.append((4 - (row.size() * 3) % 4) % 4, '\0');
    }
    return bytes;
}

std::string Filled24(int width, int height, Rgb colour)
{
    return Rows24(
        std::vector<std::vector<Rgb>>(static_cast<std::size_t>(height),
                                      std::vector<Rgb>(static_cast<std::size_t>(width), colour)));
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

class PictureFileTest : public ::testing::Test {
protected:
    Picture Load(const std::string& bytes)
    {
        const std::string path = folder_.File("picture");
        WriteBytes(path, bytes);
        return LoadPictureFile(path);
    }

    // The picture, or the message of the refusal.
    std::string Outcome(const std::string& bytes)
    {
        try {
            const Picture picture = Load(bytes);
            std::string text =
                std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) + ":";
            for (int y = 0; y < picture.Height(); ++y) {
                text.append(reinterpret_cast<const char*>(picture.ScanLine(y)),
                            static_cast<std::size_t>(picture.Width()) * 3);
            }
            return text;
        } catch (const PictureError& error) {
            return std::string("error: ") + error.what();
        }
    }

    static Rgb PixelOf(const Picture& picture, int x, int y)
    {
        const std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
        return {pixel[2], pixel[1], pixel[0]};
    }

    TemporaryFolder folder_;
};

std::unique_ptr<Grid> ConvertedGrid(const Picture& picture)
{
    auto grid = std::make_unique<Grid>();
    for (auto& column : *grid) {
        column.fill(-1);
    }
    LoadSeasonGrid(picture, *grid);
    return grid;
}

TEST_F(PictureFileTest, RedBitmapGivesTwelveInEveryCellAndBlueGivesZero)
{
    const Picture red = Load(BitmapBytes(Layout24(5, 3, Filled24(5, 3, {255, 0, 0}))));
    const Picture blue = Load(BitmapBytes(Layout24(5, 3, Filled24(5, 3, {0, 0, 255}))));
    const auto redGrid = ConvertedGrid(red);
    const auto blueGrid = ConvertedGrid(blue);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ((*redGrid)[x][y], 12) << x << "," << y;
            EXPECT_EQ((*blueGrid)[x][y], 0) << x << "," << y;
        }
    }
    EXPECT_EQ((*redGrid)[5][0], -1);
    EXPECT_EQ((*redGrid)[0][3], -1);
}

TEST_F(PictureFileTest, BottomUpAndTopDownRowsBothPutTheTopRowAtRowZero)
{
    const std::vector<std::vector<Rgb>> topFirst{{{100, 0, 0}, {120, 0, 0}},
                                                 {{40, 0, 0}, {60, 0, 0}}};
    const std::vector<std::vector<Rgb>> bottomFirst{topFirst[1], topFirst[0]};
    const Picture bottomUp = Load(BitmapBytes(Layout24(2, 2, Rows24(bottomFirst))));
    const Picture topDown = Load(BitmapBytes(Layout24(2, -2, Rows24(topFirst))));
    for (const Picture* picture : {&bottomUp, &topDown}) {
        ASSERT_EQ(picture->Height(), 2);
        EXPECT_EQ(PixelOf(*picture, 0, 0).red, 100);
        EXPECT_EQ(PixelOf(*picture, 1, 0).red, 120);
        EXPECT_EQ(PixelOf(*picture, 0, 1).red, 40);
        EXPECT_EQ(PixelOf(*picture, 1, 1).red, 60);
    }
}

TEST_F(PictureFileTest, EightBitPaletteGivesEachPixelItsEntrysColour)
{
    // Two rows of three indices, bottom row first, each row padded to four bytes.
    const Picture picture =
        Load(BitmapBytes(LayoutIndexed(3, 2, 8, 0, Bytes({1, 0, 1, 0, 0, 1, 0, 0}))));
    EXPECT_EQ(PixelOf(picture, 0, 0).red, 10);
    EXPECT_EQ(PixelOf(picture, 1, 0).red, 200);
    EXPECT_EQ(PixelOf(picture, 2, 0).red, 10);
    EXPECT_EQ(PixelOf(picture, 0, 1).red, 200);
    EXPECT_EQ(PixelOf(picture, 0, 1).blue, 0);
    EXPECT_EQ(PixelOf(picture, 1, 1).blue, 30);
    EXPECT_EQ(PixelOf(picture, 2, 1).red, 200);
}

TEST_F(PictureFileTest, RunLengthPixelsSkippedByADeltaOrAnEarlyEndTakePaletteEntryZero)
{
    // 4 x 2, bottom row first: a run of two 1s, a delta of one right, one 1; then the end
    // of the bitmap before the top row.
    const Picture eight =
        Load(BitmapBytes(LayoutIndexed(4, 2, 8, 1, Bytes({2, 1, 0, 2, 1, 0, 1, 1, 0, 1}))));
    const int expectedBottom[] = {200, 200, 10, 200};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(PixelOf(eight, x, 1).red, expectedBottom[x]) << x;
        EXPECT_EQ(PixelOf(eight, x, 0).red, 10) << x;
    }
    // Four-bit runs alternate the two nibbles; an absolute run of three is padded to a word.
    const Picture four =
        Load(BitmapBytes(LayoutIndexed(5, 1, 4, 2, Bytes({2, 0x10, 0, 3, 0x01, 0x00, 0, 1}))));
    const int expectedFour[] = {200, 10, 10, 200, 10};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(PixelOf(four, x, 0).red, expectedFour[x]) << x;
    }
}

// Encoders pad runs to the stored row length (four-byte rows): the pixels beyond the width are
// dropped and do not spill into the next row.
TEST_F(PictureFileTest, RunLengthPixelsBeyondTheRowsWidthAreDropped)
{
    const Picture picture =
        Load(BitmapBytes(LayoutIndexed(4, 2, 8, 1, Bytes({6, 1, 0, 0, 1, 1, 0, 1}))));
    const int expectedTop[] = {200, 10, 10, 10};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(PixelOf(picture, x, 1).red, 200) << x;
        EXPECT_EQ(PixelOf(picture, x, 0).red, expectedTop[x]) << x;
    }
}

TEST_F(PictureFileTest, BothErrorMessages)
{
    const std::string missing = folder_.File("missing.bmp");
    try {
        LoadPictureFile(missing);
        ADD_FAILURE() << "a missing file loaded";
    } catch (const PictureError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing);
    }
    EXPECT_EQ(Outcome("this is no picture"), "error: Bitmap image is not valid");
}

struct BrokenPicture {
    std::string name;
    std::function<std::string()> bytes;
    enum { Refused, Loads, Either } expected; // loading, the same way every time
};

std::string Truncated(std::string bytes, std::size_t cut)
{
    bytes.resize(bytes.size() - cut);
    return bytes;
}

std::string Encoded(const char* format)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            image.setPixel(x, y, qRgb(x * 4, (x * y) % 256, y * 4));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

BitmapLayout Plain24()
{
    return Layout24(4, 4, Filled24(4, 4, {120, 60, 30}));
}

BitmapLayout Rle8(std::string stream)
{
    return LayoutIndexed(4, 2, 8, 1, std::move(stream));
}

std::string WithOffset(std::string bytes, std::uint32_t offset)
{
    PutLittleEndian(bytes, 10, offset, 4);
    return bytes;
}

const BrokenPicture BrokenPictures[] = {
    {"PixelDataEndsEarly", [] { return Truncated(BitmapBytes(Plain24()), 20); },
     BrokenPicture::Refused},
    {"ShortByTheLastPaddingByte",
     [] {
         return Truncated(BitmapBytes(Layout24(1, 3, Filled24(1, 3, {1, 2, 3}))), 1);
     },
     BrokenPicture::Refused},
    {"NoPixelDataAtAll", [] { return Truncated(BitmapBytes(Plain24()), 64); },
     BrokenPicture::Refused},
    {"PixelOffsetPastTheEnd", [] { return WithOffset(BitmapBytes(Plain24()), 5000); },
     BrokenPicture::Refused},
    {"HeightClaimsMoreRows",
     [] {
         BitmapLayout layout = Plain24();
         layout.height = 40;
         return BitmapBytes(layout);
     },
     BrokenPicture::Refused},
    {"TopDownHeightClaimsMoreRows",
     [] {
         BitmapLayout layout = Plain24();
         layout.height = -40;
         return BitmapBytes(layout);
     },
     BrokenPicture::Refused},
    {"WidthClaimsMorePixels",
     [] {
         BitmapLayout layout = Plain24();
         layout.width = 400;
         return BitmapBytes(layout);
     },
     BrokenPicture::Refused},
    {"HugeHeaderClaim",
     [] {
         BitmapLayout layout = Plain24();
         layout.width = 1 << 30;
         layout.height = 1 << 30;
         return BitmapBytes(layout);
     },
     BrokenPicture::Refused},
    {"BitfieldsWithoutMasks",
     [] { return BitmapBytes(LayoutIndexed(2, 2, 32, 3, std::string(16, '\x7f'))); },
     BrokenPicture::Refused},
    {"Rle8RunPastTheRowEnd",
     [] {
         return BitmapBytes(Rle8(Bytes({5, 1, 0, 1})));
     },
     BrokenPicture::Loads},
    {"Rle8AbsoluteRunPastTheRowEnd",
     [] {
         return BitmapBytes(Rle8(Bytes({0, 6, 1, 1, 1, 1, 1, 1, 0, 1})));
     },
     BrokenPicture::Loads},
    {"Rle8RunPastTheImageEnd",
     [] {
         return BitmapBytes(Rle8(Bytes({4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1})));
     },
     BrokenPicture::Refused},
    {"Rle8DeltaOutOfTheImage",
     [] {
         return BitmapBytes(Rle8(Bytes({0, 2, 1, 5, 0, 1})));
     },
     BrokenPicture::Refused},
    {"Rle8WithoutEndOfBitmap",
     [] {
         return BitmapBytes(Rle8(Bytes({4, 1, 0, 0, 2, 1})));
     },
     BrokenPicture::Refused},
    {"Rle8IndexOutsideThePalette",
     [] {
         return BitmapBytes(Rle8(Bytes({4, 9, 0, 1})));
     },
     BrokenPicture::Refused},
    {"Rle4RunPastTheRowEnd",
     [] {
         BitmapLayout layout = Rle8(Bytes({7, 0x11, 0, 1}));
         layout.bits = 4;
         layout.compression = 2;
         return BitmapBytes(layout);
     },
     BrokenPicture::Loads},
    {"Rle4AbsoluteRunCutShort",
     [] {
         BitmapLayout layout = Rle8(Bytes({0, 4, 0x11}));
         layout.bits = 4;
         layout.compression = 2;
         return BitmapBytes(layout);
     },
     BrokenPicture::Refused},
    {"Rle8WithLegalSkips",
     [] {
         return BitmapBytes(Rle8(Bytes({1, 1, 0, 2, 1, 1, 1, 1, 0, 1})));
     },
     BrokenPicture::Loads},
    {"Rle8EndingAfterOnePixel",
     [] {
         return BitmapBytes(Rle8(Bytes({1, 1, 0, 1})));
     },
     BrokenPicture::Loads},
    {"TopDownRunLength",
     [] {
         BitmapLayout layout = Rle8(Bytes({4, 1, 0, 1}));
         layout.height = -2;
         return BitmapBytes(layout);
     },
     BrokenPicture::Refused},
    {"TruncatedPng", [] { return Truncated(Encoded("PNG"), 40); }, BrokenPicture::Either},
    {"TruncatedJpeg", [] { return Truncated(Encoded("JPEG"), 60); }, BrokenPicture::Loads},
    {"TruncatedGif",
     [] {
         return Truncated(Bytes({0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 2,    0,    2,    0, 0x80, 0,
                                 0,    0,    0,    0,    0xff, 0xff, 0xff, 0x2c, 0,    0, 0,    0,
                                 2,    0,    2,    0,    0,    2,    2,    0x44, 0x01, 0, 0x3b}),
                          6);
     },
     BrokenPicture::Either},
};

// A PNG with one chunk put in after its header chunk (the signature and IHDR take 33 bytes).
std::string PngWithChunkAfterHeader(const std::string& chunk)
{
    std::string bytes = Encoded("PNG");
    bytes.insert(33, chunk);
    return bytes;
}

TEST_F(PictureFileTest, PngChunksClaimingMoreThanTheFileHoldsAreRefused)
{
    const std::string good = Encoded("PNG");
    ASSERT_TRUE(LooksLikePng(good));
    struct Row {
        const char* name;
        std::string bytes;
        bool refused;
    };
    const Row rows[] = {
        {"a whole picture", good, false},
        {"bytes after the end chunk", good + "trailing bytes", false},
        {"a short text chunk", PngWithChunkAfterHeader(std::string("\0\0\0\2tEXtab\0\0\0\0", 14)),
         false},
        {"a text chunk claiming a gigabyte",
         PngWithChunkAfterHeader(std::string("GIF8tEXtdate", 12)), true},
        {"a length beyond what a chunk may hold",
         PngWithChunkAfterHeader(std::string("\x80\0\0\0tEXt", 8)), true},
        {"the end cut inside the picture data", Truncated(good, 40), true},
        {"the last checksum cut off", Truncated(good, 2), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.refused) {
            EXPECT_THROW(CheckPngChunks(row.bytes), PictureError);
        } else {
            EXPECT_NO_THROW(CheckPngChunks(row.bytes));
        }
    }
    // Refused before the image library sets the claimed gigabyte aside.
    EXPECT_EQ(Outcome(PngWithChunkAfterHeader(std::string("GIF8tEXtdate", 12))),
              "error: Bitmap image is not valid");
}

// A picture of the given size in one colour, as a file of the given format: a flat picture
// compresses to a few bytes whatever its size.
std::string FlatPicture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    image.setPixel(PictureExtent - 1, 0, qRgb(0, 0, 255)); // the last column kept
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A file's cost follows what the program reads and what the file can hold, not the size its
// header claims: pictures keep their top-left PictureExtent pixels, and a compressed picture
// may claim only so many pixels for its length.
TEST_F(PictureFileTest, PicturesKeepTheirTopLeftCornerAndCompressedClaimsAreBounded)
{
    const Picture wide = Load(FlatPicture(PictureExtent + 60, 3, "BMP"));
    EXPECT_EQ(wide.Width(), PictureExtent);
    EXPECT_EQ(wide.Height(), 3);
    EXPECT_EQ(PixelOf(wide, PictureExtent - 1, 0).blue, 255);
    EXPECT_EQ(PixelOf(wide, PictureExtent - 2, 0).red, 255);

    // 2048 x 2048 is the most a short file may claim; one row more is refused.
    const Picture square = Load(FlatPicture(2048, 2048, "PNG"));
    EXPECT_EQ(square.Width(), PictureExtent);
    EXPECT_EQ(square.Height(), PictureExtent);
    EXPECT_EQ(PixelOf(square, PictureExtent - 1, 0).blue, 255);
    EXPECT_EQ(PixelOf(square, 0, PictureExtent - 1).red, 255);
    const std::string tooTall = FlatPicture(2048, 2049, "PNG");
    ASSERT_LT(tooTall.size(), 2048U * 2049U / 4U);
    EXPECT_EQ(Outcome(tooTall), "error: Bitmap image is not valid");

    // 16-bit channels count twice: half as many pixels.
    QImage deep(2048, 1025, QImage::Format_RGBA64);
    deep.fill(qRgb(255, 0, 0));
    QByteArray deepBytes;
    QBuffer deepBuffer(&deepBytes);
    deepBuffer.open(QIODevice::WriteOnly);
    deep.save(&deepBuffer, "PNG");
    EXPECT_EQ(Outcome(deepBytes.toStdString()), "error: Bitmap image is not valid");
    EXPECT_EQ(Load(FlatPicture(2048, 1024, "PNG")).Height(), PictureExtent);

    // 49 bytes of GIF whose screen is 2052 x 29956: the image library would set aside a
    // quarter of a gigabyte for it, more than the size it reports.
    EXPECT_EQ(
        Outcome(Bytes({0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x08, 0x04, 0x75, 0xf0, 0x04, 0x00,
                       0x00, 0x80, 0x80, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
                       0x13, 0x04, 0x00, 0x00, 0x04, 0x00, 0x13, 0x04, 0x00, 0x00, 0xfe, 0xfb, 0x7b,
                       0x70, 0xf6, 0xfb, 0x04, 0x02, 0x04, 0x84, 0x8f, 0x09, 0x05})),
        "error: Bitmap image is not valid");
}

// A run-length bitmap of 3 x 3000 pixels in a few kilobytes: the first 2998 rows (from the
// bottom) are ends of lines, then a row of index 1 and, at the top, a row of index 0.
std::string TallRunLengthPixels(std::uint8_t bottomRowIndex)
{
    std::string stream = Bytes({3, bottomRowIndex, 0, 0});
    for (int row = 1; row < 2998; ++row) {
        stream += Bytes({0, 0});
    }
    return stream + Bytes({3, 1, 0, 0, 3, 0, 0, 1});
}

TEST_F(PictureFileTest, RunLengthBitmapsKeepTheirTopRowsAndStillCheckTheRest)
{
    const Picture tall = Load(BitmapBytes(LayoutIndexed(3, 3000, 8, 1, TallRunLengthPixels(0))));
    ASSERT_EQ(tall.Width(), 3);
    ASSERT_EQ(tall.Height(), PictureExtent);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(PixelOf(tall, x, 0).red, 10) << x;
        EXPECT_EQ(PixelOf(tall, x, 1).red, 200) << x;
        EXPECT_EQ(PixelOf(tall, x, PictureExtent - 1).red, 10) << x;
    }
    // A colour the palette lacks is refused in rows that are not kept as well.
    EXPECT_EQ(Outcome(BitmapBytes(LayoutIndexed(3, 3000, 8, 1, TallRunLengthPixels(7)))),
              "error: Bitmap image is not valid");
}

TEST_F(PictureFileTest, AFolderOrADeviceCannotBeOpened)
{
    for (const std::string& path : {folder_.File(""), std::string("/dev/zero")}) {
        try {
            LoadPictureFile(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const PictureError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
        }
    }
}

class BrokenPictureTest : public PictureFileTest,
                          public ::testing::WithParamInterface<BrokenPicture> {};

TEST_P(BrokenPictureTest, GivesTheSameAnswerTwice)
{
    const std::string bytes = GetParam().bytes();
    const std::string first = Outcome(bytes);
    const std::string second = Outcome(bytes);
    EXPECT_EQ(first, second);
    if (GetParam().expected == BrokenPicture::Refused) {
        EXPECT_EQ(first, "error: Bitmap image is not valid");
    } else if (GetParam().expected == BrokenPicture::Loads) {
        EXPECT_EQ(first.rfind("error", 0), std::string::npos) << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenPictureTest, ::testing::ValuesIn(BrokenPictures),
                         test::RowName());

} // namespace
} // namespace morvale
