/*
 * Keeps a plot as a finished image, so a repaint just copies it and the painter function runs
 * again when the painter or the widget's size changes. Drawing also yields the points' positions
 * in image pixels. The image is shown at 0, 0, so the tooltip search can compare them with the
 * mouse position directly.
 */
#include "window/PlotView.hpp"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <utility>

namespace morvale {

namespace {

// How near the mouse must be to a point for its values to show.
constexpr int HoverPixels = 8;
// A panel smaller than this draws the plot at this size and shows its top-left part.
constexpr QSize SmallestPlot(320, 240);

} // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMouseTracking(true);
}

void PlotView::SetPainter(Painter paint)
{
    paint_ = std::move(paint);
    Draw();
    update();
}

void PlotView::Draw()
{
    // Cleared before the early return, so an empty painter leaves no points for the tooltip to
    // find.
    points_.clear();
    if (!paint_) {
        image_ = QImage();
        return;
    }
    // Each side is raised on its own: a panel of 200 by 400 gets a page of 320 by 400.
    const QSize size = this->size().expandedTo(SmallestPlot);
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
    QPainter painter(&image_);
    points_ = paint_(painter, size);
}

QString PlotView::TextAt(QPoint position) const
{
    const PlotPoint* nearest = nullptr;
    // Squared distances, starting at 65: a point 8 pixels off (64) still counts, one off by (6,
    // 6), 72, does not. Of equally near points the first wins.
    int best = HoverPixels * HoverPixels + 1;
    for (const PlotPoint& point : points_) {
        const QPoint offset = point.at - position;
        const int distance = QPoint::dotProduct(offset, offset);
        if (distance < best) {
            best = distance;
            nearest = &point;
        }
    }
    return nearest == nullptr ? QString() : nearest->text;
}

bool PlotView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = TextAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void PlotView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!image_.isNull()) {
        painter.drawImage(0, 0, image_);
    }
}

void PlotView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Draw();
}

} // namespace morvale
