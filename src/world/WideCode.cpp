#include "world/WideCode.hpp"

namespace morvale {

namespace {

bool ProcessorHasWideCode()
{
#ifdef MORVALE_WIDE_CODE
    // Asked while globals are set up, possibly before the compiler's runtime has looked.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
    return false;
#endif
}

} // namespace

namespace wide_code {
// A global set up before main (until then it reads false: the plain paths, same results).
const bool processorHasIt = ProcessorHasWideCode();
} // namespace wide_code

} // namespace morvale
