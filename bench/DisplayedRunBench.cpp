// A displayed run in the real window: Cone, maximum food, ration 1, population 10, delay 0,
// fixed seed, with every pump and repaint that a user's run makes. recorder:1 attaches a series
// recorder (a row every 50 iterations, as the Series view's), view:1 opens the Series view,
// which attaches its own and draws its rows. BM_WindowSweepCone is the window's sweep. Needs a
// display: run it as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/morvale_displayed_run_bench
#include "engine/SeriesRecorder.hpp"
#include "form/Form.hpp"
#include "sound/SoundPlayer.hpp"
#include "window/MainWindow.hpp"
#include "window/QtHost.hpp"
#include "window/SeriesWindow.hpp"
#include "world/World.hpp"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace morvale::bench {
namespace {

constexpr std::int32_t Cone = 7;

// The real window shown, silent, every clock-seeded draw reading second 1, Cone chosen.
struct ShownWindow {
    ShownWindow()
    {
        host.Attach(window);
        window.show();
        QApplication::processEvents();
        form.SelectItem(ComboBoxId::Resource, Cone);
    }

    MuteSoundPlayer sound;
    FixedClock clock{1};
    // Reads the clock from before the form is made, as a program given --seed does.
    std::unique_ptr<World> world = [this] {
        auto made = MakeWorld();
        made->SeedClock = &clock;
        return made;
    }();
    QtHost host{sound};
    TForm1 form{*world, host};
    MainWindow window{form, host};
};

void BM_DisplayedRunCone(benchmark::State& state)
{
    ShownWindow shown;
    World* const world = shown.world.get();
    TForm1& form = shown.form;
    SeriesRecorder recorder(RecordSettings{SeriesWindow::RowEvery, false});
    if (state.range(1) != 0) {
        shown.window.OpenSeriesView();
    } else if (state.range(0) != 0) {
        world->Recorder = &recorder;
    }
    std::int64_t iterations = 0;
    for (auto _ : state) {
        form.ButtonStartClick();
        iterations += world->Iterations;
    }
    state.counters["iterations_per_second"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["iterations"] = world->Iterations;
    if (world->Recorder != nullptr) {
        state.counters["series_rows"] = static_cast<double>(world->Recorder->Rows().size());
    }
    world->Recorder = nullptr;
}
BENCHMARK(BM_DisplayedRunCone)
    ->ArgNames({"recorder", "view"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

// The window's sweep as a user starts it: Cone, maximum food, population 10, increment 9, with
// every pump the real window makes (nothing is drawn on the grid during a sweep).
void BM_WindowSweepCone(benchmark::State& state)
{
    ShownWindow shown;
    TForm1& form = shown.form;
    form.DragTrackBar(TrackBarId::InitialPopulation, 10);
    form.TypeText(EditId::Increment, "9");
    for (auto _ : state) {
        form.ButtonMultipleRunsStartClick();
    }
    state.counters["runs"] = shown.world->Runs;
}
BENCHMARK(BM_WindowSweepCone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace morvale::bench

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
