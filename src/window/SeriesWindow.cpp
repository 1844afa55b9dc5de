#include "window/SeriesWindow.hpp"

#include "window/AppIcon.hpp"
#include "window/SeriesChart.hpp"
#include "world/World.hpp"

#include <algorithm>

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace morvale {

namespace {

constexpr int InitialWidth = 640;
constexpr int InitialHeight = 420;
// Below this the two panels get too flat to read.
constexpr int LeastHeight = 280;
constexpr int Gap = 8;

} // namespace

SeriesWindow::SeriesWindow(World& world) : world_(world)
{
    setWindowTitle(QStringLiteral("Morvale: Series"));
    setWindowIcon(MakeAppIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chart_ = new SeriesChart(this);
    chart_->setObjectName(QStringLiteral("SeriesChart"));
    layout->addWidget(chart_);
    resize(InitialWidth, InitialHeight);

    refresh_.setInterval(RefreshMilliseconds);
    connect(&refresh_, &QTimer::timeout, this, [this] { TakeNewRows(); });
}

SeriesWindow::~SeriesWindow()
{
    Detach();
}

void SeriesWindow::Open(const QWidget& beside)
{
    world_.Recorder = &recorder_;
    refresh_.start();
    if (!placed_) {
        placed_ = true;
        PlaceBeside(beside);
    }
    show();
    raise();
    activateWindow();
}

void SeriesWindow::PlaceBeside(const QWidget& beside)
{
    const QScreen* screen = beside.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect free = screen->availableGeometry();
    const QRect other = beside.frameGeometry();
    // Below it, as wide as it: a series reads well wide and low.
    const int roomBelow = free.bottom() - other.bottom() - 2 * Gap;
    if (roomBelow >= LeastHeight) {
        setGeometry(other.left(), other.bottom() + Gap, other.width(),
                    std::min(roomBelow, InitialHeight));
        return;
    }
    const int roomRight = free.right() - other.right() - 2 * Gap;
    if (roomRight >= minimumSizeHint().width()) {
        setGeometry(other.right() + Gap, other.top(), std::min(roomRight, InitialWidth),
                    InitialHeight);
    }
}

bool SeriesWindow::Recording() const
{
    return world_.Recorder == &recorder_;
}

void SeriesWindow::closeEvent(QCloseEvent* event)
{
    // The rows of the last run stay drawn, for the view opened again before the next run.
    TakeNewRows();
    Detach();
    event->accept();
}

void SeriesWindow::Detach()
{
    refresh_.stop();
    if (Recording()) {
        world_.Recorder = nullptr;
    }
}

void SeriesWindow::TakeNewRows()
{
    // A run that never ends (no agent starves at ration 0) would fill memory: past MostRows the
    // rows are halved, and the chart, holding more than the recorder, starts again from them.
    if (recorder_.Rows().size() > MostRows) {
        recorder_.HalveRows();
    }
    const std::vector<SeriesRow>& rows = recorder_.Rows();
    if (recorder_.Runs() != runsSeen_ || rows.size() < chart_->Rows().size()) {
        runsSeen_ = recorder_.Runs();
        chart_->Clear();
    }
    const std::size_t shown = chart_->Rows().size();
    if (rows.size() > shown) {
        chart_->Append(rows.data() + shown, rows.data() + rows.size());
    }
}

} // namespace morvale
