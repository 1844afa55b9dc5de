// A plot drawn at the size of its panel, drawn anew whenever the panel's size changes, so its
// text keeps its size however large the window; resting the mouse on a point shows that point's
// values. Used by the lab's results view; GUI thread only.
#pragma once

#include "plot/PlotImages.hpp"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace morvale {

class PlotView final : public QWidget {
public:
    // Paints the plot on a white page of a size; returns where its points lie.
    using Painter = std::function<std::vector<PlotPoint>(QPainter& painter, QSize size)>;

    explicit PlotView(QWidget* parent = nullptr);

    // Draws this plot from now on (empty: nothing).
    void SetPainter(Painter paint);
    // The plot as drawn at the panel's present size; null before a plot is set.
    const QImage& Image() const { return image_; }
    // Where the points were drawn, and what each stands for.
    const std::vector<PlotPoint>& Points() const { return points_; }
    // The values of the point nearest `position` within a few pixels; "" when none is near.
    QString TextAt(QPoint position) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Draw();

    Painter paint_;
    QImage image_;
    std::vector<PlotPoint> points_;
};

} // namespace morvale
