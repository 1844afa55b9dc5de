/*
 * Turns the program's plots into PNG bytes held by a Python object. Both module functions settle
 * their arguments while the GIL is held, then hand PictureOf a callback that writes one file.
 * PictureOf runs it through WithoutGil in a temporary folder, reads the file back and wraps the
 * bytes in morvale.Picture. The callbacks must therefore keep off Python objects: they work on a
 * copied grid or on plain strings.
 */
#include "Pictures.hpp"

#include "Conversions.hpp"
#include "WithoutGil.hpp"
#include "drive/Export.hpp"
#include "plot/Plots.hpp"
#include "plot/SearchPlots.hpp"
#include "plot/SeriesPlot.hpp"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace morvale::python {

namespace {

struct Picture {
    py::bytes png;
};

// Looked up on the package at each call, so morvale must be importable by the time a picture is
// made.
py::object PictureClass()
{
    return py::module_::import("morvale").attr("Picture");
}

// A 400 x 400 int32 array as a grid, indexed [x, y] as landscape() and run(grid=True) give it.
std::unique_ptr<Grid> GridOf(const py::array_t<std::int32_t, py::array::c_style>& array)
{
    // The shape has to be settled before the memcpy below, which copies sizeof(Grid) bytes
    // whatever the array holds. ndim comes first, so that shape(1) is not asked of a
    // one-dimensional array.
    if (array.ndim() != 2 || array.shape(0) != GridSize || array.shape(1) != GridSize) {
        throw py::value_error("a grid is a 400 x 400 array, as landscape() returns");
    }
    auto grid = std::make_unique<Grid>();
    // c_style makes the array contiguous with y running fastest: cell [2, 5] is value 2 * 400 + 5
    // = 805.
    std::memcpy(grid->data(), array.data(), sizeof(Grid));
    return grid;
}

} // namespace

drive::PlotDrawing ModulePlots()
{
    // The pointers fill PlotDrawing by position, so their order has to follow its own.
    return {&PlotEfficiencyPng, &PlotSeriesPng, &PlotConvergencePng, &PlotFrontPng};
}

py::object PictureOf(const std::function<void(const std::string& path)>& draw)
{
    // TemporaryDirectory also removes its folder when the Python object goes away, so a draw that
    // throws leaves no folder behind; the cleanup call below does it at once on the normal path.
    const py::object scratch =
        py::module_::import("tempfile").attr("TemporaryDirectory")(py::arg("prefix") = "morvale-");
    const std::string path = scratch.attr("name").cast<std::string>() + "/picture.png";
    WithoutGil([&](drive::Watcher&) {
        draw(path);
        return 0;
    });
    // Binary mode and istreambuf_iterator keep each byte as it is; formatted reading would skip
    // those that look like white space.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    scratch.attr("cleanup")();
    return PictureClass()(py::bytes(bytes));
}

void AddPictures(py::module_& module)
{
    using py::arg;
    py::class_<Picture>(module, "Picture",
                        "A PNG picture of the program's, shown inline by Jupyter and IPython.")
        .def(py::init([](py::bytes png) { return Picture{std::move(png)}; }), arg("png"))
        .def_readonly("png", &Picture::png, "The PNG file's bytes.")
        .def("_repr_png_", [](const Picture& picture) { return picture.png; })
        .def(
            "save",
            [](const Picture& picture, const py::object& path) {
                py::module_::import("pathlib").attr("Path")(path).attr("write_bytes")(picture.png);
            },
            arg("path"), "Writes the PNG file.")
        .def("__repr__", [](const Picture& picture) {
            return "<morvale.Picture, " + std::to_string(py::len(picture.png)) + " bytes of PNG>";
        });

    module.def(
        "grid_picture",
        [](const py::array_t<std::int32_t, py::array::c_style>& grid, const std::string& title) {
            // Copied while the GIL is held, so the drawing reads memory that no Python thread can
            // change meanwhile.
            const std::unique_ptr<Grid> cells = GridOf(grid);
            return PictureOf(
                [&](const std::string& path) { PlotLandscapePng(*cells, title, path); });
        },
        arg("grid"), arg("title") = "",
        "A food grid (landscape(), or run(grid=True)['grid']) as the command line's "
        "`landscape --plot` draws it: a Picture, shown inline in a notebook.");

    module.def(
        "plot",
        [](const py::object& store, const std::string& kind) {
            const std::string storePath = PathText(store);
            // Refused before any drawing starts. The choice below relies on it, since whatever is
            // not 'efficiency' there becomes the series plot.
            if (kind != "efficiency" && kind != "series") {
                throw py::value_error("kind must be 'efficiency' or 'series', not '" + kind + "'");
            }
            return PictureOf([&](const std::string& path) {
                drive::WriteExports(storePath,
                                    drive::OneExport(kind == "efficiency"
                                                         ? &drive::StoreExports::plot
                                                         : &drive::StoreExports::seriesPlot,
                                                     path),
                                    ModulePlots());
            });
        },
        arg("store"), arg("kind") = "efficiency",
        "A store's plot as `morvale-cli export --plot` (kind='efficiency') or --series-plot "
        "(kind='series') draws it, as a Picture shown inline in a notebook.");
}

} // namespace morvale::python
