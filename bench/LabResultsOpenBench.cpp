// Opening a finished store in the lab's results view: the table filled and both plots drawn,
// from Follow to the first paint, and the store's look alone (read every run, the plots' data).
// Takes the store from MORVALE_BENCH_STORE, e.g. the 14,400 runs of a plan made with
// `morvale-cli experiment`; runs on the offscreen platform unless QT_QPA_PLATFORM says another:
//   MORVALE_BENCH_STORE=big.sqlite build/release/bench/morvale_lab_results_bench
#include "drive/StoreFollower.hpp"
#include "window/LabResultsView.hpp"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace morvale::bench {
namespace {

std::string StorePath()
{
    const char* path = std::getenv("MORVALE_BENCH_STORE");
    return path != nullptr ? path : "";
}

void BM_StoreFirstLook(benchmark::State& state)
{
    std::int64_t runs = 0;
    for (auto _ : state) {
        drive::StoreFollower follower(StorePath());
        runs = static_cast<std::int64_t>(follower.Look().runs.size());
    }
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_StoreFirstLook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenFinishedStoreInTheView(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        LabResultsView view;
        view.resize(1200, 800);
        view.show();
        view.Follow(StorePath());
        view.LookNow();
        view.repaint();
        QApplication::processEvents();
        rows = view.Table()->model()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenFinishedStoreInTheView)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace morvale::bench

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (morvale::bench::StorePath().empty()) {
        std::fprintf(stderr, "set MORVALE_BENCH_STORE to a run store\n");
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
