// Shows the form's retained client-area image behind all the controls. Only what changed since
// the last showing is repainted, so a running simulation costs a few rows, not the window.
// Owned by the main window; GUI thread only.
#pragma once

#include "world/Canvas.hpp"

#include <QRect>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace morvale {

class CanvasWidget final : public QWidget {
public:
    CanvasWidget(Canvas& canvas, QWidget* parent);

    enum class Paint { Queued, Now };
    // Repaints the pixels that differ from what was last shown; nothing if the canvas is clean.
    void ShowChanges(Paint paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The bounding box of the changed pixels, which become the shown ones.
    QRect TakeChangedRect();

    Canvas& canvas_;
    std::vector<std::uint32_t> shown_;
};

} // namespace morvale
