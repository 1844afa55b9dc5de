// The part of a sweep that the command line and the Python module share: the settings of an
// independent sweep taken from a session (a sequential sweep's rows come from MultipleRuns).
// Single-threaded: used by whoever drives the session.
#pragma once

#include "Session.hpp"
#include "experiments/IndependentSweep.hpp"

#include <cstdint>

namespace morvale::cli {

// An independent sweep with the session's landscape, move rule, patches fields and seasons.
IndependentSweepSettings IndependentSettingsFor(Session& session, std::int32_t population,
                                                std::int32_t increment, std::int64_t seed);

} // namespace morvale::cli
