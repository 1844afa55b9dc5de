// The module `morvale`: Python's view of the engine. Arguments are checked and converted here,
// the engine runs in Drivers.cpp with the GIL released, and results come back as dicts, NumPy
// arrays and pandas tables.
#include "Drivers.hpp"
#include "ExperimentCommand.hpp"
#include "ExperimentDriver.hpp"
#include "engine/MoveRules.hpp"
#include "landscapes/ResourceGenerators.hpp"
#include "store/RunStore.hpp"
#include "world/Errors.hpp"
#include "world/Version.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace py = pybind11;

namespace morvale::python {

namespace {

// Answers the engine's stop poll: with the GIL held, lets Python run its signal handlers. A
// handler that raises (Ctrl-C's KeyboardInterrupt) stops the engine, and the caller re-raises
// that same exception once the engine has returned.
class SignalWatch {
public:
    std::function<bool()> Question()
    {
        return [this] {
            const py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() == 0) {
                return false;
            }
            raised_ = std::make_unique<py::error_already_set>();
            return true;
        };
    }

    [[noreturn]] void Raise() const { throw *raised_; }

private:
    std::unique_ptr<py::error_already_set> raised_;
};

// Runs `drive(poll)` with the GIL released; Ctrl-C stops it and raises in Python.
template <typename Drive> auto WithoutGil(Drive drive)
{
    SignalWatch watch;
    StopPoll poll(watch.Question());
    try {
        const py::gil_scoped_release release;
        return drive(poll);
    } catch (const StoppedByPoll&) {
        watch.Raise();
    }
}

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

cli::CommonOptions Common(const py::object& landscape, const py::object& move,
                          std::optional<std::int64_t> seed, std::int32_t patches,
                          std::int32_t width, const std::optional<py::dict>& pictures)
{
    cli::CommonOptions common;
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

template <typename Table> py::array_t<std::int32_t> SquareArray(const Table& table)
{
    const auto side = static_cast<py::ssize_t>(table.size());
    py::array_t<std::int32_t> array({side, side});
    std::memcpy(array.mutable_data(), table.front().data(), sizeof(Table));
    return array;
}

constexpr std::array<const char*, 10> RunColumns{
    "ration",     "run",          "seed",          "efficiency",      "iterations",
    "begin_food", "present_food", "mean_survival", "stddev_survival", "error"};

// One dict per run; a pandas DataFrame of them when pandas is there.
py::object RunTable(const std::vector<RunRow>& rows)
{
    py::list records;
    for (const RunRow& row : rows) {
        const std::array<py::object, RunColumns.size()> values{
            py::int_(row.ration),      py::int_(row.run),          py::int_(row.seed),
            py::int_(row.efficiency),  py::int_(row.iterations),   py::int_(row.beginFood),
            py::int_(row.presentFood), py::int_(row.meanSurvival), py::int_(row.stddevSurvival),
            py::str(row.error)};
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

// What sweep() returns.
struct SweepResult {
    py::object histogram;
    py::object runs;
    double seconds = 0;
    std::int64_t seed = 0;
    std::string kind;
    std::int32_t increment = 0;
};

py::array_t<std::int32_t> Landscape(const py::object& name, std::optional<std::int64_t> seed,
                                    std::int32_t patches, std::int32_t width,
                                    const std::optional<py::dict>& pictures)
{
    const cli::CommonOptions common = Common(name, py::str("0"), seed, patches, width, pictures);
    const std::unique_ptr<Grid> grid = WithoutGil([&](StopPoll&) { return FillLandscape(common); });
    return SquareArray(*grid);
}

py::dict Run(const py::object& landscape, const py::object& move, std::int32_t ration,
             std::int32_t population, std::optional<std::int64_t> seed,
             std::optional<std::int32_t> maxIterations, std::int32_t patches, std::int32_t width,
             const std::optional<py::dict>& pictures, bool grid)
{
    if (maxIterations && *maxIterations < 0) {
        throw MorvaleError("max_iterations must not be negative");
    }
    RunArguments arguments;
    arguments.common = Common(landscape, move, seed, patches, width, pictures);
    arguments.ration = ration;
    arguments.population = population;
    arguments.maxIterations = maxIterations;
    arguments.grid = grid;
    const RunReport outcome = WithoutGil([&](StopPoll& poll) { return RunOnce(arguments, poll); });
    py::dict result;
    for (const auto& [key, value] : outcome.fields) {
        result[py::str(key)] = value;
    }
    if (outcome.grid) {
        result["grid"] = SquareArray(*outcome.grid);
    }
    return result;
}

SweepResult SweepRations(const py::object& landscape, const py::object& move,
                         std::int32_t population, std::int32_t increment,
                         std::optional<std::int64_t> seed, bool independent,
                         std::optional<int> jobs, std::int32_t patches, std::int32_t width,
                         const std::optional<py::dict>& pictures)
{
    SweepArguments arguments;
    arguments.common = Common(landscape, move, seed, patches, width, pictures);
    arguments.population = population;
    arguments.increment = increment;
    arguments.independent = independent;
    arguments.jobs = jobs;
    const SweepOutcome outcome = WithoutGil([&](StopPoll& poll) { return Sweep(arguments, poll); });
    SweepResult result;
    result.histogram = SquareArray(*outcome.histogram);
    result.runs = RunTable(outcome.rows);
    result.seconds = outcome.seconds;
    result.seed = outcome.seed;
    result.kind = outcome.kind;
    result.increment = outcome.increment;
    return result;
}

std::string PathText(const py::handle& path)
{
    return py::module_::import("os").attr("fspath")(path).cast<std::string>();
}

int Workers(std::optional<int> jobs)
{
    if (jobs && (*jobs < 1 || *jobs > 1024)) {
        throw MorvaleError("jobs must be from 1 to 1024");
    }
    return jobs.value_or(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())));
}

// A plan given as a dict has no file of its own: without a store its runs live in a scratch
// folder only until the table is read.
py::object Experiment(const py::object& plan, const std::optional<py::object>& store,
                      std::optional<int> jobs, bool fresh)
{
    const py::module_ pandas = py::module_::import("pandas");
    const py::object scratch =
        py::module_::import("tempfile").attr("TemporaryDirectory")(py::arg("prefix") = "morvale-");
    const std::string scratchPath = scratch.attr("name").cast<std::string>();
    ExperimentArguments arguments;
    if (py::isinstance<py::dict>(plan)) {
        arguments.planText = py::module_::import("json").attr("dumps")(plan).cast<std::string>();
        arguments.planSource = "plan.json";
        arguments.storePath = store ? PathText(*store) : scratchPath + "/plan.sqlite";
    } else {
        arguments.planSource = PathText(plan);
        arguments.planText = ReadPlanText(arguments.planSource);
        arguments.storePath =
            store ? PathText(*store) : cli::DefaultStorePath(arguments.planSource);
    }
    arguments.jobs = Workers(jobs);
    arguments.fresh = fresh;
    const ExperimentReport report =
        WithoutGil([&](StopPoll& poll) { return RunPlan(arguments, poll); });
    if (!report.movedAside.empty()) {
        py::module_::import("warnings").attr("warn")("the old store is now " + report.movedAside);
    }
    const std::string csv = scratchPath + "/runs.csv";
    WithoutGil([&](StopPoll&) {
        WriteStoredRuns(arguments.storePath, csv);
        return 0;
    });
    py::object table = pandas.attr("read_csv")(csv, py::arg("keep_default_na") = false);
    scratch.attr("cleanup")();
    return table;
}

py::tuple Names(const auto& table)
{
    py::list names;
    for (const auto& entry : table) {
        names.append(py::str(std::string(entry.cliName)));
    }
    return py::tuple(names);
}

void TranslateErrors()
{
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const PictureError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const FileWriteError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const PlanFileError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const StoreError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        } catch (const MorvaleError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });
}

} // namespace

} // namespace morvale::python

PYBIND11_MODULE(morvale, module)
{
    using namespace morvale::python;
    using py::arg;
    module.doc() = "Runs, ration sweeps and landscapes of the Morvale foraging society.\n\n"
                   "Landscapes and move rules are named as on the command line (LANDSCAPES, "
                   "MOVES) or given by index. The engine runs without the GIL; Ctrl-C stops it "
                   "and raises KeyboardInterrupt.";
    module.attr("__version__") = std::string(morvale::ProjectVersion());
    module.attr("LANDSCAPES") = Names(morvale::ResourceGenerators);
    module.attr("MOVES") = Names(morvale::MoveRules);
    TranslateErrors();

    module.def("landscape", &Landscape, arg("name"), py::kw_only(), arg("seed") = py::none(),
               arg("patches") = 1, arg("width") = 15, arg("pictures") = py::none(),
               "The food grid that landscape `name` fills in, before any run: a 400 x 400 int32 "
               "array indexed [x, y] like the grid files. `seed` stands for the clock's seconds "
               "in every clock-seeded draw (None: the clock). `pictures` maps a season ('fall', "
               "'winter', 'spring', 'summer') to a picture file for the season landscapes.");

    module.def("run", &Run, py::kw_only(), arg("landscape"), arg("move"), arg("ration") = 1,
               arg("population") = 10, arg("seed") = py::none(), arg("max_iterations") = py::none(),
               arg("patches") = 1, arg("width") = 15, arg("pictures") = py::none(),
               arg("grid") = false,
               "One run from set-up to its statistics, as `morvale-cli run`: a dict with the "
               "command line's JSON keys (begin_food, present_food, efficiency, iterations, days, "
               "mean_survival, stddev_survival, max_food, min_food, seed). `max_iterations` stops "
               "the run after that iteration, as the Stop button would. With grid=True the final "
               "food grid comes too, under 'grid', as a 400 x 400 int32 array indexed [x, y].");

    py::class_<SweepResult>(module, "Sweep",
                            "The result of sweep(): the efficiency histogram and every run.")
        .def_readonly("histogram", &SweepResult::histogram,
                      "100 x 100 int32 array: runs counted by [ration - 1, efficiency].")
        .def_readonly("runs", &SweepResult::runs,
                      "One row per run (ration, run, seed, efficiency, iterations, begin_food, "
                      "present_food, mean_survival, stddev_survival, error): a pandas DataFrame "
                      "when pandas is importable, otherwise a list of dicts.")
        .def_readonly("seconds", &SweepResult::seconds, "Wall-clock seconds the sweep took.")
        .def_readonly("seed", &SweepResult::seed, "The seed the sweep used (given or the clock's).")
        .def_readonly("kind", &SweepResult::kind, "'sequential' or 'independent'.")
        .def_readonly("increment", &SweepResult::increment,
                      "Runs in one efficiency cell that ended a ration.")
        .def("__repr__", [](const SweepResult& sweep) {
            return "<morvale.Sweep " + sweep.kind + ", " + std::to_string(py::len(sweep.runs)) +
                   " runs, seed " + std::to_string(sweep.seed) + ">";
        });

    module.def("sweep", &SweepRations, py::kw_only(), arg("landscape"), arg("move"),
               arg("population") = 10, arg("increment") = 9, arg("seed") = py::none(),
               arg("independent") = false, arg("jobs") = py::none(), arg("patches") = 1,
               arg("width") = 15, arg("pictures") = py::none(),
               "The multiple-runs experiment over rations 1 to 100, as `morvale-cli sweep`. "
               "A ration ends when `increment` of its runs fall into one efficiency cell. "
               "Sequential by default (one world, run after run); independent=True gives every "
               "run a fresh world and its own seed and spreads rations over `jobs` threads "
               "(None: one per core; sequential sweeps ignore it). Returns a Sweep.");

    module.def("experiment", &Experiment, arg("plan"), py::kw_only(), arg("store") = py::none(),
               arg("jobs") = py::none(), arg("fresh") = false,
               "Runs an experiment's plan, as `morvale-cli experiment`, and returns every stored "
               "run as a pandas DataFrame with the columns of the command line's --csv. `plan` "
               "is a path to a plan file (TOML, or JSON when it ends in .json) or a dict of the "
               "same shape. The runs go into the SQLite run store `store` (default: beside the "
               "plan file, ending in .sqlite; for a dict, a scratch store removed afterwards). "
               "A store that holds some of the plan's runs is resumed; fresh=True moves it aside "
               "first (a warning names the old one). `jobs` worker threads (None: one per core). "
               "Ctrl-C raises KeyboardInterrupt once the runs in flight have finished; the "
               "finished runs are committed, and the same call resumes.");
}
