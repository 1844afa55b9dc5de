/*
 * Allows wide code only while a process-wide switch, on at first, is set and the processor has
 * both AVX2 and BMI, which is asked once and remembered.
 */
#include "engine/WideCode.hpp"

#include <atomic>

namespace morvale {

namespace {

std::atomic<bool> wideCodeAllowed{true};

bool ProcessorHasWideCode()
{
#ifdef MORVALE_WIDE_CODE
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    return available;
#else
    return false;
#endif
}

} // namespace

bool WideCodeInUse()
{
    return wideCodeAllowed.load(std::memory_order_relaxed) && ProcessorHasWideCode();
}

void AllowWideCode(bool allowed)
{
    wideCodeAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace morvale
