// The wall clock as the simulation sees it: whole seconds for seeding, local days for timing
// a sweep. Injected into each World so tests and the command line can fix it.
#pragma once

#include <cstdint>

namespace morvale {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t UnixSeconds() const = 0;
    // Local date and time as a day count with the time of day as its fraction.
    virtual double NowDays() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t UnixSeconds() const override;
    double NowDays() const override;
};

// A clock that stands still: seeds always read the same second.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t UnixSeconds() const override { return seconds_; }
    double NowDays() const override { return static_cast<double>(seconds_) / 86400.0; }
    void Set(std::int64_t seconds) { seconds_ = seconds; }

private:
    std::int64_t seconds_;
};

} // namespace morvale
