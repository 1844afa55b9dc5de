#include "Conversions.hpp"

#include "world/Errors.hpp"

#include <algorithm>
#include <array>

namespace morvale::python {

namespace {

constexpr std::array<const char*, SeasonCount> SeasonNames{"fall", "winter", "spring", "summer"};

// A landscape or move rule given as a name or an index, as the command line takes it.
std::string ChoiceText(const py::object& choice, const char* what)
{
    if (py::isinstance<py::str>(choice)) {
        return choice.cast<std::string>();
    }
    if (py::isinstance<py::int_>(choice) && !py::isinstance<py::bool_>(choice)) {
        return py::str(choice).cast<std::string>();
    }
    throw py::type_error(std::string(what) + " must be a name or an index");
}

constexpr std::array<const char*, 10> RunColumns{
    "ration",     "run",          "seed",          "efficiency",      "iterations",
    "begin_food", "present_food", "mean_survival", "stddev_survival", "error"};

} // namespace

drive::CommonOptions Common(const py::object& landscape, const py::object& move,
                            std::optional<std::int64_t> seed, std::int32_t patches,
                            std::int32_t width, const std::optional<py::dict>& pictures)
{
    drive::CommonOptions common;
    common.landscape = ChoiceText(landscape, "landscape");
    common.move = ChoiceText(move, "move");
    common.seed = seed;
    common.patches = patches;
    common.width = width;
    if (!pictures) {
        return common;
    }
    const py::object fspath = py::module_::import("os").attr("fspath");
    for (const auto& [key, value] : *pictures) {
        const std::string season = py::str(key).cast<std::string>();
        const auto* found = std::find(SeasonNames.begin(), SeasonNames.end(), season);
        if (found == SeasonNames.end()) {
            throw MorvaleError("unknown season '" + season +
                               "'; choose one of: fall, winter, spring, summer");
        }
        common.seasonFiles[static_cast<std::size_t>(found - SeasonNames.begin())] =
            fspath(value).cast<std::string>();
    }
    return common;
}

std::string PathText(const py::handle& path)
{
    return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

py::object RunTable(const std::vector<RunRecord>& rows)
{
    py::list records;
    for (const RunRecord& row : rows) {
        const RunFigures& figures = row.outcome;
        const std::array<py::object, RunColumns.size()> values{
            py::int_(row.values.ration),      py::int_(row.replicate),
            py::int_(figures.seed),           py::int_(figures.efficiency),
            py::int_(figures.iterations),     py::int_(figures.beginFood),
            py::int_(figures.presentFood),    py::int_(figures.meanSurvival),
            py::int_(figures.stddevSurvival), py::str(figures.error)};
        py::dict record;
        for (std::size_t i = 0; i < RunColumns.size(); ++i) {
            record[RunColumns[i]] = values[i];
        }
        records.append(record);
    }
    py::module_ pandas;
    try {
        pandas = py::module_::import("pandas");
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_ImportError)) {
            throw;
        }
        return records;
    }
    py::list columns;
    for (const char* column : RunColumns) {
        columns.append(column);
    }
    return pandas.attr("DataFrame").attr("from_records")(records, py::arg("columns") = columns);
}

} // namespace morvale::python
