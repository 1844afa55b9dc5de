// What the command line does with a plan and its stores beyond running it, for Python: the
// plan's points without running them and the merge of shards' stores, each through the same
// driver call as the command, returning a DataFrame or a dict. Called with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

namespace morvale::python {

namespace py = pybind11;

void AddPlanFunctions(py::module_& module);

} // namespace morvale::python
