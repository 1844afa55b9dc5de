// The run record's columns, described once: each column's name, its kind of value, whether it
// keys, sets or measures the run, its unit and meaning, and how to read it from a RunRecord and
// write it back. The run store's layout, its inserts and reads, the CSV exports, the packing of
// records between MPI ranks and the command line's and Python's run tables all follow this table,
// so a new outcome is one entry here. Constant data; any thread.
#pragma once

#include "records/RunRecord.hpp"
#include "world/Errors.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvale {

// What a column holds: SQL INTEGER, TEXT or REAL; in CSV a decimal whole number, a field quoted
// where needed, a number of ten significant digits.
enum class ColumnKind { Integer, Text, Real };

// What a column says of its run: which run it was, what it was set to, what it produced.
enum class ColumnRole { Key, Factor, Outcome };

// One column's value, of the column's kind: Integer as std::int64_t, Text as std::string, Real as
// double.
using ColumnValue = std::variant<std::int64_t, std::string, double>;

// A value that a record cannot hold: a number outside its field's range, a name no landscape or
// move rule has. The message says what the value was ("holds 2, out of range").
class RecordValueError : public MorvaleError {
public:
    using MorvaleError::MorvaleError;
};

struct RecordColumn {
    std::string_view name; // as the store, the CSV header and Python name it
    ColumnKind kind;
    ColumnRole role;
    std::string_view unit; // "" for a name, a count or a flag
    std::string_view meaning;
    ColumnValue (*read)(const RunRecord& record);
    // Throws RecordValueError for a value of the right kind that the record cannot hold.
    void (*write)(RunRecord& record, const ColumnValue& value);
};

// Every column, in the order of the store's table and of the runs CSV.
std::span<const RecordColumn> RecordColumns();

// A column's place in RecordColumns(), or none for a name no column has.
std::optional<std::size_t> ColumnIndex(std::string_view name);

// The columns that set a run (role Factor), in table order: what a point of a plan is.
const std::vector<RecordColumn>& FactorColumns();

// Outcomes alone, numbered from 0 in table order: what plots, summaries and the catalogue of
// names pick from.
std::size_t OutcomeCount();
std::string_view OutcomeName(std::size_t outcome);
// The outcome of that name, or none; OutcomeColumn gives its column.
std::optional<std::size_t> OutcomeIndex(std::string_view name);
const RecordColumn& OutcomeColumn(std::size_t outcome);

// The sweep's per-run table (`sweep --runs-csv`, Python's sweep frames): an older, shorter view
// of the record whose headers and order stay as its users know them.
struct ViewColumn {
    std::string_view header;
    const RecordColumn* column;
};
const std::vector<ViewColumn>& SweepTableColumns();

} // namespace morvale
