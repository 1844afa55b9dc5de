/*
 * Paints straight from the canvas's pixels, while shown_ keeps a copy of them as of the last
 * showing. ShowChanges tests the canvas's dirty flag, lets TakeChangedRect compare and update the
 * copy, and hands Qt the one rectangle that differs, which paintEvent then draws.
 */
#include "window/CanvasWidget.hpp"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace morvale {

CanvasWidget::CanvasWidget(Canvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas),
      // No canvas pixel is ever 0 (its alpha byte is set), so the first showing paints all.
      shown_(static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height()),
             0U)
{
    // Qt need not clear the background first, as the image covers the area that is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(canvas.Width(), canvas.Height());
}

QRect CanvasWidget::TakeChangedRect()
{
    const int width = canvas_.Width();
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    QRect changed;
    for (int y = 0; y < canvas_.Height(); ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const std::uint32_t* now = canvas_.Data() + offset;
        std::uint32_t* shown = shown_.data() + offset;
        if (std::memcmp(now, shown, rowBytes) == 0) {
            continue;
        }
        const auto first = std::mismatch(now, now + width, shown).first - now;
        int last = width - 1;
        // Needs no bound, since memcmp found a difference in this row and the loop stops there at
        // the latest. With changes at x = 10 and 14, first is 10, last is 14 and the row adds a
        // rectangle 5 wide.
        while (now[last] == shown[last]) {
            --last;
        }
        changed |= QRect(static_cast<int>(first), y, last - static_cast<int>(first) + 1, 1);
        std::memcpy(shown, now, rowBytes);
    }
    return changed;
}

void CanvasWidget::ShowChanges(Paint paint)
{
    if (!canvas_.Dirty()) {
        return;
    }
    canvas_.ClearDirty();
    const QRect changed = TakeChangedRect();
    if (changed.isEmpty()) {
        return;
    }
    // repaint draws before it returns; update waits for the event loop, where Qt merges several
    // requests into one paint.
    if (paint == Paint::Now) {
        repaint(changed);
    } else {
        update(changed);
    }
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    // Wraps the canvas's own pixels: 0xFFRRGGBB is exactly a 32-bit RGB image.
    const QImage image(reinterpret_cast<const uchar*>(canvas_.Data()), canvas_.Width(),
                       canvas_.Height(), canvas_.Width() * static_cast<int>(sizeof(std::uint32_t)),
                       QImage::Format_RGB32);
    QPainter painter(this);
    painter.drawImage(event->rect(), image, event->rect());
}

} // namespace morvale
