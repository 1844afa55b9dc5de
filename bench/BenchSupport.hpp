// A world on a headless form with a fixed seed, for benchmarks. Argument 0 of a benchmark
// picks the engine's plain reference forms (0) or its fast forms (1), so each figure is a
// ratio measured side by side in one run.
#pragma once

#include "ui/Form.hpp"
#include "ui/HeadlessHost.hpp"
#include "world/World.hpp"

#include <benchmark/benchmark.h>
#include <memory>

namespace morvale::bench {

struct HeadlessForm {
    explicit HeadlessForm(bool fast = true) : world(MakeWorld()), clock(1), form(*world, host)
    {
        world->SeedClock = &clock;
        world->ReferenceForms = !fast;
        host.Attach(form);
    }
    std::unique_ptr<World> world;
    FixedClock clock;
    HeadlessHost host;
    TForm1 form;
};

inline bool FastForm(const benchmark::State& state)
{
    return state.range(0) != 0;
}

inline void LabelForm(benchmark::State& state)
{
    state.SetLabel(FastForm(state) ? "fast" : "reference");
}

} // namespace morvale::bench
