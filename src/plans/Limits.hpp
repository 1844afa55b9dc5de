// Every limit of a numeric setting, once: its name, its lowest and highest value, and what is said
// of a value outside them. The plan parser, drive's checks, the command line's option ranges and
// the Python module's conversions all read these rows. They sit beside the plans rather than in
// drive/ because the plan parser, the lowest of their readers, must not depend upward.
// Constants; any thread.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <limits>
#include <string>

namespace morvale {

struct SettingLimits {
    const char* name;
    std::int64_t lowest;
    std::int64_t highest;
    // Said of a value below `lowest` in place of the range, where users have long read it.
    const char* belowLowest = nullptr;

    bool Holds(std::int64_t value) const { return value >= lowest && value <= highest; }
    // "population must be from 0 to 50 (51 is not)", with `value` as the user wrote it.
    std::string Refusal(std::int64_t value, const std::string& valueText) const
    {
        if (value < lowest && belowLowest != nullptr) {
            return std::string(name) + ' ' + belowLowest;
        }
        return std::string(name) + " must be from " + std::to_string(lowest) + " to " +
               std::to_string(highest) + " (" + valueText + " is not)";
    }
    std::string Refusal(std::int64_t value) const { return Refusal(value, std::to_string(value)); }
};

namespace limits {

inline constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

inline constexpr SettingLimits Population{"population", 0, MaxAgents};
inline constexpr SettingLimits Jobs{"jobs", 1, 1024};
// A run stops after this iteration; the iteration counter (int32) must still reach the next one.
inline constexpr SettingLimits MaxIterations{"max_iterations", 0, Int32Max - 1,
                                             "must not be negative"};
// Iterations between two series rows, when a series is asked for (a plan's 0 asks for none).
inline constexpr SettingLimits Every{"every", 1, Int32Max};
// A plan's factors and sizes. A single run takes its ration, patches and width through the
// window's edits, which take any int32, as the window does.
inline constexpr SettingLimits Ration{"ration", 0, 100};
inline constexpr SettingLimits Patches{"patches", 1, 1000000};
inline constexpr SettingLimits Width{"width", 0, 1000000};
inline constexpr SettingLimits Replicates{"replicates", 1, 1000000};
inline constexpr SettingLimits Seed{"seed", 0, std::numeric_limits<std::int64_t>::max()};
inline constexpr SettingLimits Levels{"levels", 2, 1000};

} // namespace limits

} // namespace morvale
