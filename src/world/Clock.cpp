/*
 * Reads the system time in two forms, whole UTC seconds and fractional local days.
 */
#include "world/Clock.hpp"

#include <chrono>
#include <ctime>

namespace morvale {

std::int64_t SystemClock::UnixSeconds() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

double SystemClock::NowDays() const
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The offset is added before the division so that days turn at local midnight: at UTC+1, 82800
    // s gives 1.0.
    const double utcOffsetSeconds = static_cast<double>(local.tm_gmtoff);
    const double unixSeconds = duration<double>(now.time_since_epoch()).count();
    return (unixSeconds + utcOffsetSeconds) / 86400.0;
}

} // namespace morvale
