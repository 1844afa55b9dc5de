// What the plan reader refuses: the error every mistake in a plan raises, and the limits of a
// plan's size and shape, checked before anything is expanded. Shared by the plan's parser and
// its reader of TOML and JSON trees (PlanNode). Constants; any thread.
#pragma once

#include "world/Errors.hpp"

#include <cstdint>

namespace morvale {

// A plan that cannot be used; the message names the key and its line.
class PlanError : public InputError {
public:
    using InputError::InputError;
};

// The limits of a plan, checked before anything is expanded or run. A plan longer than
// MostPlanBytes is refused unread; a list or range of more than MostValuesInAFactor values, and a
// plan of more than MostRunsInAPlan runs (points x replicates), are refused with their size.
inline constexpr std::int64_t MostPlanBytes = 1024 * 1024;
inline constexpr std::int64_t MostValuesInAFactor = 100000;
inline constexpr std::int64_t MostRunsInAPlan = 1000000;
// Tables, lists and ranges inside one another; a plan needs three.
inline constexpr int MostPlanNesting = 16;

} // namespace morvale
