/*
 * Turns Python arguments into the engine's options and the engine's records into Python tables.
 * Each table is built as a list of records beside a list of headers, which FrameOf joins into a
 * DataFrame or, without pandas, reduces to the bare records. Run records are dicts keyed by
 * header, while series and agent records are tuples, so their values must stay in the order of the
 * column name arrays.
 */
#include "Conversions.hpp"

#include "records/Catalog.hpp"
#include "records/RecordColumns.hpp"
#include "records/SeriesColumns.hpp"
#include "world/Errors.hpp"

#include <array>

namespace morvale::python {

namespace {

// A landscape or move rule given as a name or an index, as the command line takes it.
std::string ChoiceText(const py::object& choice, const char* what)
{
    if (py::isinstance<py::str>(choice)) {
        return choice.cast<std::string>();
    }
    // Python's bool is a subclass of int, so without the second test True would pass as the text
    // "True"; an index such as 3 becomes "3".
    if (py::isinstance<py::int_>(choice) && !py::isinstance<py::bool_>(choice)) {
        return py::str(choice).cast<std::string>();
    }
    throw py::type_error(std::string(what) + " must be a name or an index");
}

py::object PythonValue(const ColumnValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        return py::str(*text);
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return py::int_(*integer);
    }
    // Whatever is neither text nor integer must hold a double, or std::get throws.
    return py::float_(std::get<double>(value));
}

// A pandas DataFrame of the records (dicts or tuples) with these columns, or the records
// themselves when pandas is not there.
py::object FrameOf(const py::list& records, const py::list& headers)
{
    py::module_ pandas;
    try {
        pandas = py::module_::import("pandas");
    } catch (py::error_already_set& error) {
        // Only a failed import means that pandas is absent; any other error raised while it loads
        // reaches the caller.
        if (!error.matches(PyExc_ImportError)) {
            throw;
        }
        return records;
    }
    // For dicts the headers select and order the keys; for tuples they name the positions.
    return pandas.attr("DataFrame").attr("from_records")(records, py::arg("columns") = headers);
}

} // namespace

drive::CommonOptions Common(const py::object& landscape, const py::object& move,
                            const std::optional<py::int_>& seed, const py::int_& patches,
                            const py::int_& width, const std::optional<py::dict>& pictures)
{
    drive::CommonOptions common;
    common.landscape = ChoiceText(landscape, "landscape");
    common.move = ChoiceText(move, "move");
    // A seed of None stays unset instead of becoming a number.
    common.seed = WholeNumber<std::int64_t>(seed, "seed");
    common.patches = WholeNumber<std::int32_t>(patches, "patches");
    common.width = WholeNumber<std::int32_t>(width, "width");
    if (!pictures) {
        return common;
    }
    const py::object fspath = py::module_::import("os").attr("fspath");
    for (const auto& [key, value] : *pictures) {
        // The season's index is also its slot in seasonFiles, so the order of the dict's keys does
        // not matter.
        const std::int32_t season = Seasons().Index(py::str(key).cast<std::string>());
        common.seasonFiles[static_cast<std::size_t>(season)] = fspath(value).cast<std::string>();
    }
    return common;
}

std::string PathText(const py::handle& path)
{
    return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

py::object RunTable(const std::vector<RunRecord>& rows)
{
    const std::vector<ViewColumn>& columns = SweepTableColumns();
    py::list records;
    for (const RunRecord& row : rows) {
        py::dict record;
        for (const ViewColumn& column : columns) {
            record[py::str(std::string(column.header))] = PythonValue(column.column->read(row));
        }
        records.append(record);
    }
    // Taken from the columns, not from a record, so a sweep without rows still gets its headers.
    py::list headers;
    for (const ViewColumn& column : columns) {
        headers.append(py::str(std::string(column.header)));
    }
    return FrameOf(records, headers);
}

namespace {

template <std::size_t N> py::list HeadersOf(const std::array<std::string_view, N>& names)
{
    py::list headers;
    for (const std::string_view name : names) {
        headers.append(py::str(std::string(name)));
    }
    return headers;
}

} // namespace

py::object SeriesTable(const std::vector<SeriesRow>& rows)
{
    py::list records;
    for (const SeriesRow& row : rows) {
        // Both branches of the season are wrapped as py::object because the conditional operator
        // needs one common type.
        records.append(py::make_tuple(
            row.iteration, row.day, row.living, row.totalFood, row.foodEaten, row.deaths,
            row.season < 0 ? py::object(py::none()) : py::object(py::str(SeasonText(row.season))),
            row.meanFoodUnderLiving));
    }
    return FrameOf(records, HeadersOf(SeriesColumnNames));
}

py::object AgentTable(const std::vector<AgentRecord>& agents)
{
    py::list records;
    for (const AgentRecord& agent : agents) {
        records.append(py::make_tuple(
            agent.agent, agent.startX, agent.startY, agent.endX, agent.endY,
            agent.diedAt ? py::object(py::int_(*agent.diedAt)) : py::object(py::none()),
            agent.foodEaten, agent.cellsMoved));
    }
    return FrameOf(records, HeadersOf(AgentColumnNames));
}

} // namespace morvale::python
