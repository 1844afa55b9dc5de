// A run store's tables as pandas DataFrames, read straight from the store: the runs, the summary,
// the series rows and the agent records, with the columns, order and dtypes that pandas.read_csv
// gives for the command line's exports of them. The runs' columns are a loop over RecordColumns
// and the series' and agents' over SeriesColumnNames and AgentColumnNames. The Stored*Columns
// functions read without Python (call them without the GIL); Frame needs the GIL.
#pragma once

#include "records/RecordColumns.hpp"

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

namespace morvale {
class StoreReader;
}

namespace morvale::python {

namespace py = pybind11;

// One column of a table, its fields as read; none where the export's field is empty and pandas
// reads NaN.
struct StoredColumn {
    std::string name;
    ColumnKind kind;
    bool alwaysText = false; // str even when every field is empty (the picture paths)
    std::vector<std::optional<ColumnValue>> fields;
};
using StoredColumns = std::vector<StoredColumn>;

StoredColumns StoredRunColumns(const StoreReader& store);
StoredColumns StoredSummaryColumns(const StoreReader& store);
// InputError naming `storePath` when the store keeps no series or agent records.
StoredColumns StoredSeriesColumns(const StoreReader& store, const std::string& storePath);
StoredColumns StoredAgentColumns(const StoreReader& store, const std::string& storePath);

// The DataFrame of the columns, in their order, with the dtypes read_csv infers from the CSV
// export: int64 for whole numbers (float64 once one is missing), float64 for reals, object for
// text (float64 when every field of a column that is not always text is missing); for a table
// without rows, object columns and an object index, as for a header alone.
py::object Frame(StoredColumns columns);

} // namespace morvale::python
