/*
 * Reads a store's tables into lists of typed columns and turns such a list into a pandas
 * DataFrame. Each Stored* function first lays out its columns, then visits the store's rows and
 * pushes one field per row onto every column by index, so the order of layout and the order of
 * filling must agree. The series and agents share one template, which looks up each row's run to
 * repeat its factors. Python is first touched in Frame, where the kind of a column and its count
 * of missing fields decide the dtype.
 */
#include "StoredTables.hpp"

#include "records/Catalog.hpp"
#include "records/SeriesColumns.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace morvale::python {

namespace {

// A season's picture path: a factor named after its season.
bool IsPicture(const RecordColumn& column)
{
    // The role is tested as well as the name, so a column of another role that shares a season's
    // name does not count.
    return column.role == ColumnRole::Factor && Seasons().Find(column.name).has_value();
}

StoredColumn ColumnNamed(std::string_view name, ColumnKind kind, bool alwaysText = false)
{
    return StoredColumn{std::string(name), kind, alwaysText, {}};
}

// Columns `lead` (point, or point and replicate), whole numbers, then the factor columns.
StoredColumns FactorTable(std::initializer_list<std::string_view> lead)
{
    StoredColumns columns;
    for (const std::string_view name : lead) {
        columns.push_back(ColumnNamed(name, ColumnKind::Integer));
    }
    // The factors start right after `lead`, at index 1 for the summary and 2 for series and
    // agents; callers pass that index to AddFactors.
    for (const RecordColumn& column : FactorColumns()) {
        columns.push_back(ColumnNamed(column.name, column.kind, IsPicture(column)));
    }
    return columns;
}

// The run's factor fields from column `first` on. With `emptyIsMissing` an empty text is
// missing, as pandas reads the series' and agents' exports.
void AddFactors(StoredColumns& columns, std::size_t first, const RunRecord& row,
                bool emptyIsMissing)
{
    // FactorTable laid its columns out from this same list, so factor i belongs in columns[first +
    // i].
    const std::vector<RecordColumn>& factors = FactorColumns();
    for (std::size_t i = 0; i < factors.size(); ++i) {
        ColumnValue value = factors[i].read(row);
        // get_if gives null for a number, so only text can count as missing. `text` points into
        // `value` and must be read before the move below.
        const auto* text = std::get_if<std::string>(&value);
        const bool missing = emptyIsMissing && text != nullptr && text->empty();
        columns[first + i].fields.push_back(missing ? std::nullopt
                                                    : std::optional<ColumnValue>(std::move(value)));
    }
}

std::optional<ColumnValue> Whole(std::int64_t value)
{
    // Taking an int64 widens narrower counts, so the value holds the integer alternative that
    // NumberArray looks for.
    return ColumnValue(value);
}

using RunKey = std::pair<std::int64_t, std::int32_t>;

// Each run's record by (point, replicate), for the key columns of its series rows or agents.
std::map<RunKey, RunRecord> RunsByKey(const StoreReader& store)
{
    // All runs are held in memory at once; a run with a key already present would replace the
    // earlier one.
    std::map<RunKey, RunRecord> runs;
    store.ForEachRun([&runs](const StoredRun& run) {
        runs[{run.row.point, run.row.replicate}] = run.row;
    });
    return runs;
}

// The key columns (point, replicate, factors) then `names`; `fields` gives a row's own.
template <typename Row, std::size_t N, typename ForEach, typename Fields>
StoredColumns ObservationColumns(const StoreReader& store, const std::string& storePath,
                                 const std::array<std::string_view, N>& names,
                                 const std::array<ColumnKind, N>& kinds, const ForEach& forEach,
                                 const Fields& fields)
{
    // Checked before anything is read, so a store without these records fails before its runs are
    // loaded.
    RequireObservations(store, "cannot read the series or agent records of " + storePath);
    const std::map<RunKey, RunRecord> runs = RunsByKey(store);
    StoredColumns columns = FactorTable({"point", "replicate"});
    const std::size_t own = columns.size();
    for (std::size_t i = 0; i < N; ++i) {
        columns.push_back(ColumnNamed(names[i], kinds[i]));
    }
    // A row whose run is not found is kept, with the factor values of a default RunRecord.
    const RunRecord unknown;
    forEach([&](std::int64_t point, std::int32_t replicate, const Row& row) {
        columns[0].fields.push_back(Whole(point));
        columns[1].fields.push_back(Whole(replicate));
        const auto run = runs.find(RunKey{point, replicate});
        AddFactors(columns, 2, run == runs.end() ? unknown : run->second, true);
        // N ties names, kinds and fields to one length at compile time, but their order is up to
        // the caller.
        const std::array<std::optional<ColumnValue>, N> values = fields(row);
        for (std::size_t i = 0; i < N; ++i) {
            columns[own + i].fields.push_back(values[i]);
        }
    });
    return columns;
}

py::object Missing()
{
    return py::float_(std::numeric_limits<double>::quiet_NaN());
}

template <typename T> py::array_t<T> NumberArray(const StoredColumn& column)
{
    py::array_t<T> array(static_cast<py::ssize_t>(column.fields.size()));
    T* out = array.mutable_data();
    for (const std::optional<ColumnValue>& field : column.fields) {
        // For int64_t, quiet_NaN() is 0, which would pass for a real value, so ColumnArray picks
        // that type only when nothing is missing.
        if (!field) {
            *out++ = std::numeric_limits<T>::quiet_NaN();
        } else if (const auto* integer = std::get_if<std::int64_t>(&*field)) {
            *out++ = static_cast<T>(*integer);
        } else {
            *out++ = static_cast<T>(std::get<double>(*field));
        }
    }
    return array;
}

py::object TextArray(const StoredColumn& column, const py::module_& numpy)
{
    py::list values;
    for (const std::optional<ColumnValue>& field : column.fields) {
        values.append(field ? py::object(py::str(std::get<std::string>(*field))) : Missing());
    }
    // The object dtype lets strings and float NaN stand side by side; left to itself numpy would
    // turn the NaN into the text "nan".
    return numpy.attr("array")(values, py::arg("dtype") = "object");
}

py::object ColumnArray(const StoredColumn& column, const py::module_& numpy)
{
    // Must come before the switch: with no rows, an integer column would otherwise become int64
    // and a text column float64.
    if (column.fields.empty()) {
        return numpy.attr("array")(py::list(), py::arg("dtype") = "object");
    }
    const auto missing = static_cast<std::size_t>(
        std::count(column.fields.begin(), column.fields.end(), std::nullopt));
    switch (column.kind) {
    case ColumnKind::Integer:
        // One gap changes the whole column: 3, missing, 5 becomes the float64 values 3.0, NaN,
        // 5.0.
        if (missing == 0) {
            return NumberArray<std::int64_t>(column);
        }
        return NumberArray<double>(column);
    case ColumnKind::Real:
        return NumberArray<double>(column);
    case ColumnKind::Text:
        // Text with no value at all becomes float64 NaN, unless alwaysText keeps it as objects.
        if (missing == column.fields.size() && !column.alwaysText) {
            return NumberArray<double>(column);
        }
        return TextArray(column, numpy);
    }
    return py::none();
}

} // namespace

StoredColumns StoredRunColumns(const StoreReader& store)
{
    StoredColumns columns;
    for (const RecordColumn& column : RecordColumns()) {
        columns.push_back(ColumnNamed(column.name, column.kind));
    }
    store.ForEachRun([&columns](const StoredRun& run) {
        for (std::size_t i = 0; i < RecordColumns().size(); ++i) {
            // Empty text is stored as an empty string here, not as missing.
            columns[i].fields.emplace_back(RecordColumns()[i].read(run.row));
        }
    });
    return columns;
}

StoredColumns StoredSummaryColumns(const StoreReader& store)
{
    StoredColumns columns = FactorTable({"point"});
    // From here the layout is n at `counts`, failed at counts + 1, the figures from counts + 2,
    // and n_capped last.
    const std::size_t counts = columns.size();
    columns.push_back(ColumnNamed("n", ColumnKind::Integer));
    columns.push_back(ColumnNamed("failed", ColumnKind::Integer));
    // There must be as many names as SummaryFigures has elements, since the filling loop below
    // counts by the latter; a mismatch would leave columns of unequal length.
    for (const std::string& name : SummaryFigureColumns()) {
        columns.push_back(ColumnNamed(name, ColumnKind::Real));
    }
    columns.push_back(ColumnNamed("n_capped", ColumnKind::Integer));
    ForEachPointSummary(store, [&](const StoredRun& run, const PointTally& runs) {
        columns[0].fields.push_back(Whole(run.row.point));
        AddFactors(columns, 1, run.row, false);
        columns[counts].fields.push_back(Whole(runs.Ended()));
        columns[counts + 1].fields.push_back(Whole(runs.Failed()));
        // A point without figures still gets its row: the counts are filled and each figure is
        // missing.
        const std::optional<SummaryFigures> figures = FiguresOf(runs);
        for (std::size_t i = 0; i < std::tuple_size_v<SummaryFigures>; ++i) {
            columns[counts + 2 + i].fields.push_back(
                figures ? std::optional<ColumnValue>((*figures)[i]) : std::nullopt);
        }
        columns.back().fields.push_back(Whole(runs.Capped()));
    });
    return columns;
}

StoredColumns StoredSeriesColumns(const StoreReader& store, const std::string& storePath)
{
    using Kind = ColumnKind;
    return ObservationColumns<SeriesRow>(
        store, storePath, SeriesColumnNames,
        {Kind::Integer, Kind::Integer, Kind::Integer, Kind::Integer, Kind::Integer, Kind::Integer,
         Kind::Text, Kind::Real},
        [&store](const auto& visit) { store.ForEachSeriesRow(visit); },
        [](const SeriesRow& row) {
            // These follow the order of SeriesColumnNames and of the kinds above. A negative
            // season is stored as missing, without asking for its text.
            return std::array<std::optional<ColumnValue>, 8>{
                Whole(row.iteration),
                Whole(row.day),
                Whole(row.living),
                Whole(row.totalFood),
                Whole(row.foodEaten),
                Whole(row.deaths),
                row.season < 0 ? std::nullopt : std::optional<ColumnValue>(SeasonText(row.season)),
                ColumnValue(row.meanFoodUnderLiving)};
        });
}

StoredColumns StoredAgentColumns(const StoreReader& store, const std::string& storePath)
{
    std::array<ColumnKind, 8> kinds{};
    kinds.fill(ColumnKind::Integer);
    return ObservationColumns<AgentRecord>(
        store, storePath, AgentColumnNames, kinds,
        [&store](const auto& visit) { store.ForEachAgent(visit); },
        [](const AgentRecord& agent) {
            // diedAt is the one field that can be missing here; a single agent without it makes
            // that column float64, so 12 reads as 12.0.
            return std::array<std::optional<ColumnValue>, 8>{
                Whole(agent.agent),     Whole(agent.startX),
                Whole(agent.startY),    Whole(agent.endX),
                Whole(agent.endY),      agent.diedAt ? Whole(*agent.diedAt) : std::nullopt,
                Whole(agent.foodEaten), Whole(agent.cellsMoved)};
        });
}

py::object Frame(StoredColumns columns)
{
    const py::module_ numpy = py::module_::import("numpy");
    const py::module_ pandas = py::module_::import("pandas");
    py::dict data;
    for (const StoredColumn& column : columns) {
        // The dict keeps insertion order, which gives the frame its column order; a repeated name
        // would overwrite the earlier column.
        data[py::str(column.name)] = ColumnArray(column, numpy);
    }
    // Every row fills every column, so the first column tells whether there are rows. The index is
    // passed explicitly because pandas would otherwise choose a default one that is not of object
    // dtype.
    if (!columns.empty() && columns.front().fields.empty()) {
        return pandas.attr("DataFrame")(
            data, py::arg("index") = pandas.attr("Index")(py::list(), py::arg("dtype") = "object"));
    }
    return pandas.attr("DataFrame")(data);
}

} // namespace morvale::python
