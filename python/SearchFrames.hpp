// A search's tables as pandas DataFrames, with the columns of `morvale-cli export
// --evaluations-csv` and `--best-csv`, read straight from the store. The Stored* functions read
// without Python (call them without the GIL); turn their columns into a frame with Frame.
#pragma once

#include "StoredTables.hpp"

#include <string>

namespace morvale::python {

// InputError naming the store when it holds no search (or, for the best, none re-checked).
StoredColumns StoredSearchEvaluationColumns(const std::string& storePath);
StoredColumns StoredSearchBestColumns(const std::string& storePath);

} // namespace morvale::python
