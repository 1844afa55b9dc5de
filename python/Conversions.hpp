// Python values to the engine's options and the engine's results to Python values: landscape and
// move choices, season pictures, square grids as NumPy arrays, a sweep's runs as a table. Called
// with the GIL held.
#pragma once

#include "drive/Checks.hpp"
#include "drive/Session.hpp"
#include "records/RunRecord.hpp"
#include "runs/IndependentSweep.hpp"
#include "world/Errors.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace morvale::python {

namespace py = pybind11;

// The options every function shares; `pictures` maps season names to paths. Throws MorvaleError
// for an unknown season, TypeError for a choice that is neither a name nor an index, and as
// WholeNumber for the numbers.
drive::CommonOptions Common(const py::object& landscape, const py::object& move,
                            const std::optional<py::int_>& seed, const py::int_& patches,
                            const py::int_& width, const std::optional<py::dict>& pictures);

// A Python int as T: TypeError for a bool (the int parameters take no True or False),
// ValueError naming `name` for an int, however large, outside `low` to `high`.
template <typename T>
T WholeNumber(const py::int_& value, const char* name, T low = std::numeric_limits<T>::min(),
              T high = std::numeric_limits<T>::max())
{
    if (PyBool_Check(value.ptr())) {
        throw py::type_error(std::string(name) + " must be an int, not bool");
    }
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || number < low || number > high) {
        throw MorvaleError(std::string(name) + " must be from " + std::to_string(low) + " to " +
                           std::to_string(high) + " (" + py::repr(value).cast<std::string>() +
                           " is not)");
    }
    return static_cast<T>(number);
}

template <typename T>
std::optional<T> WholeNumber(const std::optional<py::int_>& value, const char* name,
                             T low = std::numeric_limits<T>::min(),
                             T high = std::numeric_limits<T>::max())
{
    return value ? std::optional<T>(WholeNumber<T>(*value, name, low, high)) : std::nullopt;
}

// Worker threads: the driver's limits, so that a Python int too large for C++ is refused with
// the same message as one merely out of range.
constexpr int MaxJobs = drive::MostJobs;

// A str or os.PathLike as a path.
std::string PathText(const py::handle& path);

// A square table of int32 (a grid, the histogram) copied into a NumPy array, same indexing.
template <typename Table> py::array_t<std::int32_t> SquareArray(const Table& table)
{
    const auto side = static_cast<py::ssize_t>(table.size());
    py::array_t<std::int32_t> array({side, side});
    std::memcpy(array.mutable_data(), table.front().data(), sizeof(Table));
    return array;
}

// One dict per run with the columns of the command line's --runs-csv; a pandas DataFrame of them
// when pandas is there.
py::object RunTable(const std::vector<RunRecord>& rows);

// A run's series rows and agent records with the columns of `run --series-csv` and
// `--agents-csv` (a season or death that is not there is None); DataFrames when pandas is there,
// else lists of tuples.
py::object SeriesTable(const std::vector<SeriesRow>& rows);
py::object AgentTable(const std::vector<AgentRecord>& agents);

} // namespace morvale::python
