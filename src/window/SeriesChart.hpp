// The drawing of the Series view: living agents and the food on the grid against days, as two
// panels stacked over one day axis (food runs to millions where the population stays below a
// few hundred, so one scale would flatten the population). Holds the rows it was given and
// paints them; the Series window feeds it. GUI thread only.
#pragma once

#include "engine/SeriesRecorder.hpp"

#include <QWidget>

#include <cstddef>
#include <vector>

namespace morvale {

class SeriesChart final : public QWidget {
public:
    explicit SeriesChart(QWidget* parent);

    // Rows of the current run after those already shown; a repaint follows.
    void Append(const SeriesRow* first, const SeriesRow* last);
    // Forgets the rows shown, for a new run.
    void Clear();
    const std::vector<SeriesRow>& Rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<SeriesRow> rows_;
};

} // namespace morvale
