#include "picture/PictureFile.hpp"

#include "world/Errors.hpp"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

namespace morvale {

namespace {

// Large enough for any photograph a user would pick, small enough that a hostile header
// claiming billions of pixels is refused instead of exhausting memory.
constexpr int AllocationLimitMegabytes = 256;

} // namespace

Picture LoadPictureFile(const std::string& path)
{
    const QString fileName = QString::fromStdString(path);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError::CannotOpen(path);
    }
    QImageReader reader(&file);
    reader.setAllocationLimit(AllocationLimitMegabytes);
    QImage image = reader.read();
    if (image.isNull()) {
        throw PictureError::NotValid();
    }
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

} // namespace morvale
