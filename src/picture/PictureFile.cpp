#include "picture/PictureFile.hpp"

#include "picture/BitmapFile.hpp"
#include "picture/PngFile.hpp"
#include "world/Errors.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace morvale {

namespace {

// Formats other than bitmaps are decoded whole by the image library, whose work follows the
// size in the file's header: a compressed file of a kilobyte can claim a picture of a billion
// pixels. Such a file may claim as many pixels as its bytes can reasonably describe, and at
// least a picture of MinimumPixels whatever its length (a flat picture compresses to almost
// nothing), so that a file's cost is bounded by its length: a file under 1 MB costs at most
// about MinimumPixels' worth of decoding.
constexpr std::uint64_t MinimumPixels = 2048ULL * 2048ULL;
constexpr std::uint64_t PixelsPerFileByte = 4;
// The image library's own bound on what it sets aside: for bitmaps, whose length bounds their
// cost, large enough for any photograph; for other formats the same bound as their pixels
// (at eight bytes a pixel, as 16-bit channels take), since some (GIF's screen) allocate more
// than the size they report.
constexpr std::uint64_t BitmapAllocationLimitMegabytes = 256;

std::uint64_t AllowedPixels(std::uint64_t fileBytes)
{
    return std::max(MinimumPixels, PixelsPerFileByte * fileBytes);
}

int AllocationLimitMegabytes(bool bitmap, std::uint64_t fileBytes)
{
    const std::uint64_t megabytes = (AllowedPixels(fileBytes) * 8 + (1U << 20U) - 1) >> 20U;
    return static_cast<int>(bitmap ? BitmapAllocationLimitMegabytes
                                   : std::min(megabytes + 1, BitmapAllocationLimitMegabytes));
}

// Pictures of 16-bit channels take twice the memory and more than twice the work a pixel, so
// they count twice.
bool ClaimsTooManyPixels(const QImageReader& reader, std::uint64_t fileBytes)
{
    const QSize size = reader.size();
    if (!size.isValid()) {
        return false; // unknown until decoded: the allocation limit alone applies
    }
    const QImage::Format format = reader.imageFormat();
    const bool wide =
        format != QImage::Format_Invalid && QImage::toPixelFormat(format).bitsPerPixel() > 32;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
    return pixels * (wide ? 2 : 1) > AllowedPixels(fileBytes);
}

// Only the part the program reads is converted and kept.
Picture FromImage(const QImage& decoded)
{
    const QImage image = decoded
                             .copy(0, 0, std::min(decoded.width(), PictureExtent),
                                   std::min(decoded.height(), PictureExtent))
                             .convertToFormat(QImage::Format_RGB888);
    Picture picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* source = image.constScanLine(y);
        std::uint8_t* target = picture.ScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return picture;
}

} // namespace

Picture LoadPictureFile(const std::string& path)
{
    const QString fileName = QString::fromStdString(path);
    QFile file(fileName);
    // A folder or a device is no picture, and a device such as /dev/zero would never end.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        throw PictureError::CannotOpen(path);
    }
    // The whole file, so that a bitmap's structure, or a PNG's chunk lengths, are checked
    // against its real length before the image library decodes a pixel of it.
    QByteArray bytes = file.readAll();
    const std::string_view contents{bytes.constData(), static_cast<std::size_t>(bytes.size())};
    const bool bitmap = LooksLikeBitmap(contents);
    if (bitmap) {
        std::optional<Picture> decoded = CheckBitmap(contents);
        if (decoded) {
            return std::move(*decoded);
        }
    }
    if (LooksLikePng(contents)) {
        CheckPngChunks(contents);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(AllocationLimitMegabytes(bitmap, contents.size()));
    if (!bitmap && ClaimsTooManyPixels(reader, contents.size())) {
        throw PictureError::NotValid();
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        throw PictureError::NotValid();
    }
    return FromImage(image);
}

} // namespace morvale
