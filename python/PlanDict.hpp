// A plan given to experiment() as a dict, turned into the JSON text the plan reader takes.
// Whatever JSON cannot hold, or a plan never has, is refused here with the key it sits under:
// TypeError for a key that is not a str or a value of a type JSON lacks, ValueError for NaN, an
// infinity, an int beyond 64 bits or nesting deeper than a plan goes. Called with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace morvale::python {

namespace py = pybind11;

std::string PlanDictJson(const py::dict& plan);

} // namespace morvale::python
