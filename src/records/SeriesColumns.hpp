// The columns of a run's series rows and agent records, as every table of them names them: the
// CSV files of `run` and `export`, the run store's series and agents tables and Python's frames.
// One list here, so they agree. Plain functions; any thread.
#pragma once

#include "engine/SeriesRecorder.hpp"

#include <array>
#include <string>
#include <string_view>

namespace morvale {

inline constexpr std::array<std::string_view, 8> SeriesColumnNames{
    "iteration",  "day",    "living", "total_food",
    "food_eaten", "deaths", "season", "mean_food_under_living"};

inline constexpr std::array<std::string_view, 8> AgentColumnNames{
    "agent", "start_x", "start_y", "end_x", "end_y", "died_at", "food_eaten", "cells_moved"};

// The season's name (fall .. summer), or "" for a row of a landscape without one.
std::string SeasonText(std::int32_t season);

// The shortest text that reads back as the same double.
std::string ExactDouble(double value);

// The names joined by commas, after `keyHeader` (its own names and a comma, or empty).
std::string SeriesCsvHeader(std::string_view keyHeader = {});
std::string AgentCsvHeader(std::string_view keyHeader = {});

// One CSV line (with its newline) after `keyFields` (CSV fields and a comma, or empty). A died_at
// of an agent alive at the end is empty.
void AppendSeriesCsvLine(std::string& out, std::string_view keyFields, const SeriesRow& row);
void AppendAgentCsvLine(std::string& out, std::string_view keyFields, const AgentRecord& agent);

} // namespace morvale
