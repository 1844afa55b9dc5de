// Pictures a notebook shows inline: a PNG held in memory whose _repr_png_ Jupyter and IPython
// call, made by the program's own plots (a grid, a sweep's histogram, a store's efficiency or
// series plot). Called with the GIL held.
#pragma once

#include "drive/Export.hpp"

#include <pybind11/pybind11.h>

#include <functional>
#include <string>

namespace morvale::python {

namespace py = pybind11;

// Adds the Picture class and the functions that make pictures to the module.
void AddPictures(py::module_& module);

// Every plot as the module draws it: it links the plot library itself, so the one export gets
// all four drawings from here.
drive::PlotDrawing ModulePlots();

// A picture of the PNG file that `draw(path)` writes into a scratch folder.
py::object PictureOf(const std::function<void(const std::string& path)>& draw);

} // namespace morvale::python
