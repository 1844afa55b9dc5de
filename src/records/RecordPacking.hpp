// A run record as bytes and back, column by column in RecordColumns' order, then its series rows
// and agent records field by field: how finished runs travel from MPI workers to their manager.
// Both ends are the same program on the same kind of machine, so numbers travel in the machine's
// own byte order. Pure functions; any thread.
#pragma once

#include "records/RecordColumns.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace morvale {

std::vector<std::byte> PackRecord(const RunRecord& record);

// Throws RecordValueError for bytes that are not one whole packed record.
RunRecord UnpackRecord(std::span<const std::byte> bytes);

} // namespace morvale
