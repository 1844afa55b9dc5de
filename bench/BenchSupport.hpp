// A world on a headless form with a fixed seed, for benchmarks. Argument 0 of a benchmark
// picks the engine's plain reference forms (0) or its fast forms (1 without the AVX2 paths,
// 2 with them), so each figure is a ratio measured side by side in one run.
#pragma once

#include "form/Form.hpp"
#include "form/HeadlessHost.hpp"
#include "world/World.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvale::bench {

struct HeadlessForm {
    explicit HeadlessForm(bool fast = true, bool wide = true)
        : world(MakeWorld()), clock(1), form(*world, host)
    {
        world->SeedClock = &clock;
        world->Policy.referenceForms = !fast;
        world->Policy.wideCode = wide;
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

// Argument 0 of 2 picks the fast forms with the AVX2 paths, 1 without them (as on a processor
// that lacks AVX2): the world's SearchPolicy::wideCode.
inline bool WideForm(const benchmark::State& state)
{
    return state.range(0) != 1;
}

inline void LabelForm(benchmark::State& state)
{
    const char* labels[] = {"reference", "fast, plain", "fast, AVX2"};
    state.SetLabel(labels[state.range(0)]);
}

// The forms every engine benchmark compares: reference, fast without AVX2, fast with it.
inline const std::vector<std::int64_t> Forms{0, 1, 2};

} // namespace morvale::bench
