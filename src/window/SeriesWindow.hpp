// The Series view, a window of its own beside the main window: it attaches a series recorder to
// the world while it is open and draws the rows that the running run adds, read by a timer a
// few times a second (the run loop pumps events between iterations, so the timer reads the
// rows between two iterations, without locks). Closing it detaches the recorder, so a closed
// view costs a run nothing. Owned by the main window; GUI thread only.
#pragma once

#include "engine/SeriesRecorder.hpp"

#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>

namespace morvale {

struct World;
class SeriesChart;

class SeriesWindow final : public QWidget {
public:
    // A row every 50 iterations: ten a day, smooth at any speed the window runs.
    static constexpr std::int32_t RowEvery = 50;
    // The most rows the view keeps of one run (a run at ration 0 never ends): past it the rows
    // are halved and come at twice the spacing.
    static constexpr std::size_t MostRows = 4096;
    static constexpr int RefreshMilliseconds = 200;

    explicit SeriesWindow(World& world);
    ~SeriesWindow() override;

    // Attaches the recorder and shows the window in front; the next run that starts is drawn.
    // Shown for the first time, it goes beside `beside` (below or right of it) where the
    // screen has room, so that it covers none of that window's controls.
    void Open(const QWidget& beside);
    bool Recording() const;

    const SeriesRecorder& Recorder() const { return recorder_; }
    const SeriesChart& Chart() const { return *chart_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Hands the chart the rows added since the last look, or starts it afresh for a new run.
    void TakeNewRows();
    void Detach();
    void PlaceBeside(const QWidget& beside);

    World& world_;
    SeriesRecorder recorder_{RecordSettings{RowEvery, false}};
    SeriesChart* chart_ = nullptr;
    QTimer refresh_;
    std::uint64_t runsSeen_ = 0;
    bool placed_ = false;
};

} // namespace morvale
