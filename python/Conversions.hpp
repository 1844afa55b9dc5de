// Python values to the engine's options and the engine's results to Python values: landscape and
// move choices, season pictures, square grids as NumPy arrays, a sweep's runs as a table. Called
// with the GIL held.
#pragma once

#include "Session.hpp"
#include "experiments/IndependentSweep.hpp"
#include "experiments/RunRecord.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace morvale::python {

namespace py = pybind11;

// The options every function shares; `pictures` maps season names to paths. Throws MorvaleError
// for an unknown season, TypeError for a choice that is neither a name nor an index.
cli::CommonOptions Common(const py::object& landscape, const py::object& move,
                          std::optional<std::int64_t> seed, std::int32_t patches,
                          std::int32_t width, const std::optional<py::dict>& pictures);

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

} // namespace morvale::python
