// What filming a run costs a frame: drawing it from the world, and encoding it into each kind
// of movie. The frames are those of a Patches run, a frame every 100 iterations, so that the
// encoders see a run's real motion. One thread (the encoders are set to one).
#include "display/Frame.hpp"
#include "display/MovieKind.hpp"
#include "drive/Drivers.hpp"
#include "drive/RunFilming.hpp"
#include "movie/MovieFile.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace morvale::bench {
namespace {

const std::vector<Frame>& RunFrames()
{
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> kept;
        drive::RunRequest request;
        request.common.landscape = "patches";
        request.common.patches = 5;
        request.common.seed = 4;
        request.maxIterations = 6000;
        FrameDrawer drawer({1, false});
        request.viewState = [&](const World& world, std::int32_t done, bool) {
            if (done % 100 == 0) {
                kept.push_back(drawer.Draw(world, done));
            }
        };
        drive::RunOnce(request, {}, nullptr);
        return kept;
    }();
    return frames;
}

void BM_DrawFrame(benchmark::State& state)
{
    auto world = MakeWorld();
    for (auto& column : world->ResourceGrid) {
        for (std::size_t y = 0; y < column.size(); ++y) {
            column[y] = static_cast<std::int32_t>(y * 7 % 23);
        }
    }
    FrameDrawer drawer({static_cast<int>(state.range(0)), false});
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawer.Draw(*world, 0).rgb.data());
    }
}
BENCHMARK(BM_DrawFrame)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

// Arguments: the movie's ending (0 mp4, 1 webm, 2 gif, 3 PNG folder).
void BM_EncodeFrame(benchmark::State& state)
{
    static const char* const Endings[] = {".mp4", ".webm", ".gif", "/"};
    const std::string path =
        (std::filesystem::temp_directory_path() / "morvale-bench-movie").string() +
        Endings[state.range(0)];
    const std::vector<Frame>& frames = RunFrames();
    std::unique_ptr<MovieFile> movie = OpenMovieFile(path, 400, 400, 25);
    std::size_t next = 0;
    for (auto _ : state) {
        movie->Add(frames[next]);
        next = (next + 1) % frames.size();
    }
    // Unfinished: the temporary file goes with it. The encoders' delayed frames are not
    // counted, which at most a few frames' worth flatters them.
    movie.reset();
    state.SetLabel(Endings[state.range(0)]);
}
BENCHMARK(BM_EncodeFrame)
    ->DenseRange(0, 3)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
} // namespace morvale::bench

BENCHMARK_MAIN();
