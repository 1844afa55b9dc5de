// The parts of a sweep that the command line and the Python module share: the settings of an
// independent sweep taken from a session, and the per-run rows of a sequential sweep.
// Single-threaded: used by whoever drives the session.
#pragma once

#include "Session.hpp"
#include "experiments/IndependentSweep.hpp"
#include "experiments/MultipleRuns.hpp"

#include <cstdint>
#include <vector>

namespace morvale::cli {

// An independent sweep with the session's landscape, move rule, patches fields and seasons.
IndependentSweepSettings IndependentSettingsFor(Session& session, std::int32_t population,
                                                std::int32_t increment, std::int64_t seed);

// An observer for the form's sequential sweep that appends one row per finished run to `rows`,
// with iterations and survival counted from that run's start, as an independent run counts them.
// `rows` must outlive the sweep.
SweepRunObserver RecordSequentialRows(std::vector<RunRow>& rows);

} // namespace morvale::cli
