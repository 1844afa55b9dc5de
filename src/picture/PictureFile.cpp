#include "picture/PictureFile.hpp"

#include "picture/BitmapFile.hpp"
#include "picture/PngFile.hpp"
#include "world/Errors.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <optional>
#include <utility>

namespace morvale {

namespace {

// Large enough for any photograph a user would pick, small enough that a hostile header
// claiming billions of pixels is refused instead of exhausting memory.
constexpr int AllocationLimitMegabytes = 256;

Picture FromImage(QImage image)
{
    image = image.convertToFormat(QImage::Format_RGB888);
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
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError::CannotOpen(path);
    }
    // The whole file, so that a bitmap's structure, or a PNG's chunk lengths, are checked
    // against its real length before the image library decodes a pixel of it.
    QByteArray bytes = file.readAll();
    if (LooksLikeBitmap({bytes.constData(), static_cast<std::size_t>(bytes.size())})) {
        std::optional<Picture> decoded =
            CheckBitmap({bytes.constData(), static_cast<std::size_t>(bytes.size())});
        if (decoded) {
            return std::move(*decoded);
        }
    }
    if (LooksLikePng({bytes.constData(), static_cast<std::size_t>(bytes.size())})) {
        CheckPngChunks({bytes.constData(), static_cast<std::size_t>(bytes.size())});
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(AllocationLimitMegabytes);
    const QImage image = reader.read();
    if (image.isNull()) {
        throw PictureError::NotValid();
    }
    return FromImage(image);
}

} // namespace morvale
