// Code paths for processors with AVX2, chosen at run time: built only for x86-64 with GCC or
// Clang, each with a plain path beside it that gives the same results. Whether a world uses
// them is its SearchPolicy's choice (tests and benchmarks run the plain ones on the same
// machine).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define MORVALE_WIDE_CODE 1
#include <immintrin.h>
// Put before a function that may use AVX2 and BMI instructions.
#define MORVALE_WIDE __attribute__((target("avx2,bmi"))) inline
#endif

namespace morvale {

namespace wide_code {
// Set once at start-up: the wide paths are built and the processor has AVX2 and BMI. Read
// through SearchPolicy::WideCodeInUse.
extern const bool processorHasIt;
} // namespace wide_code

} // namespace morvale
