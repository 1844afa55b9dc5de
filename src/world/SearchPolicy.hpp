// How the engine does its work, in one object that the world carries (World::Policy) and whoever
// makes the world sets: the plain reference forms or the fast ones, the wide (AVX2) paths or
// not, and when a run draws its whole tie-break table instead of drawing cells on demand. The
// engine and the landscapes read it and nothing else; every choice gives the same results.
// Part of the world: the world's thread.
#pragma once

#include "world/WideCode.hpp"

#include <cstdint>

namespace morvale {

struct SearchPolicy {
    // The plain, unoptimised forms of the engine, to check the fast ones against.
    bool referenceForms = false;
    // The wide paths, where the processor has them (a test or benchmark turns them off to run
    // the plain paths on the same machine).
    bool wideCode = true;
    // A run draws its whole tie-break table once its agents have made this many steps of a
    // food-seeking rule: by then it is likely to go on long enough for the table to pay.
    std::int32_t stepsBeforeFullTieBreaks = 20000;
    // A run of more agent steps than this would have been cheaper with its whole table drawn at
    // its start (in a sweep of Cone, from about ration 10 down); the world's next run, likely
    // alike, draws it so (World::LastRunWasLong).
    std::int32_t stepsThatPayForWholeTable = 1000;

    // True when the wide paths are built, the processor has AVX2 and BMI, and they are wanted.
    bool WideCodeInUse() const { return wideCode && wide_code::processorHasIt; }
};

} // namespace morvale
