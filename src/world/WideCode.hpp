// Code paths for processors with AVX2, chosen at run time: built only for x86-64 with GCC or
// Clang, each with a plain path beside it that gives the same results. Tests and benchmarks
// can switch the wide paths off to run the plain ones on the same machine.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define MORVALE_WIDE_CODE 1
#include <immintrin.h>
// Put before a function that may use AVX2 and BMI instructions.
#define MORVALE_WIDE __attribute__((target("avx2,bmi"))) inline
#endif

#include <atomic>

namespace morvale {

namespace wide_code {
// Set once at start-up from the processor; the switch below. Read through WideCodeInUse.
extern const bool processorHasIt;
extern std::atomic<bool> allowed;
} // namespace wide_code

// True when the wide paths are built, the processor has AVX2 and BMI, and they are allowed.
// Cheap enough to ask once an iteration.
inline bool WideCodeInUse()
{
    return wide_code::processorHasIt && wide_code::allowed.load(std::memory_order_relaxed);
}

// Allows (the default) or forbids the wide paths. Process-wide.
void AllowWideCode(bool allowed);

} // namespace morvale
