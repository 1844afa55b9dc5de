// The per-run table of a sweep as CSV, in the columns of SweepTableColumns: one row per run with
// a header, for pandas, R or a spreadsheet. Built in memory and written whole. The table has no
// comment lines: its metadata (version, settings, seed) goes into a JSON file beside it, written
// by the sweep command.
#pragma once

#include "runs/IndependentSweep.hpp"

#include <string>
#include <vector>

namespace morvale::cli {

std::string FormatRunTable(const std::vector<RunRecord>& rows);

} // namespace morvale::cli
