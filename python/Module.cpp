// The module `morvale`: Python's view of the engine. Each function converts its arguments
// (Conversions), hands them to the driver (drive/) without the GIL (WithoutGil) and returns
// dicts, NumPy arrays and pandas tables.
#include "Conversions.hpp"
#include "Movies.hpp"
#include "Pictures.hpp"
#include "PlanDict.hpp"
#include "PlanFunctions.hpp"
#include "ProgressDisplay.hpp"
#include "SearchFrames.hpp"
#include "StoredTables.hpp"
#include "WithoutGil.hpp"
#include "drive/Checks.hpp"
#include "drive/Drivers.hpp"
#include "drive/Export.hpp"
#include "drive/StoredPlan.hpp"
#include "form/HeadlessSweep.hpp"
#include "picture/PictureFile.hpp"
#include "plot/Plots.hpp"
#include "store/RunStore.hpp"
#include "store/StoreExport.hpp"
#include "store/StoreReader.hpp"
#include "world/Errors.hpp"
#include "world/Provenance.hpp"
#include "world/Version.hpp"

#include <algorithm>
#include <limits>

namespace morvale::python {

namespace {

// What sweep() returns.
struct SweepResult {
    // The array SquareArray makes once when the sweep ends, so reading the attribute from Python
    // gives the same object again, and a change written into it stays. The cells in histogramCells
    // are separate, so such a change does not reach the picture.
    py::object histogram;
    // What RunTable returns, a DataFrame or a list of dicts. Code that uses it must keep to what
    // both can do, as __repr__ does with len().
    py::object runs;
    double seconds = 0;
    std::int64_t seed = 0;
    std::string kind;
    std::int32_t increment = 0;
    py::dict provenance;
    // What its picture is drawn from, as the command line's sweep --plot draws it.
    std::shared_ptr<const StatsTable> histogramCells;
    // Built when the sweep ends, because SweepPlotTitle needs the whole outcome and the
    // population, and this struct keeps neither.
    std::string plotTitle;
};

// PictureOf supplies the path and the lambda draws to it from the kept cells and title, so no
// ration is run again. The lambda holds `sweep` by reference and is valid only as long as that
// object is.
py::object HistogramPicture(const SweepResult& sweep)
{
    return PictureOf([&](const std::string& path) {
        morvale::PlotHistogramPng(*sweep.histogramCells, sweep.plotTitle, path);
    });
}

// Where a result came from (Provenance), as a dict of str.
py::dict ProvenanceDict(const std::vector<ProvenanceField>& fields)
{
    py::dict provenance;
    for (const ProvenanceField& field : fields) {
        // A name that came twice would keep its last value, since assigning to a dict key replaces
        // what was there.
        provenance[py::str(field.name)] = field.value;
    }
    return provenance;
}

// Fills a world's landscape, copies its food grid out while the world is at hand, and turns the
// copy into an array once the GIL is held again.
py::array_t<std::int32_t> Landscape(const py::object& name, const std::optional<py::int_>& seed,
                                    const py::int_& patches, const py::int_& width,
                                    const std::optional<py::dict>& pictures)
{
    // Common takes a move rule as well, and this function has no argument for one, so it passes
    // the fixed text "0".
    const drive::CommonOptions common = Common(name, py::str("0"), seed, patches, width, pictures);
    // With 400 x 400 = 160,000 cells, the grid is put on the heap and not in this function's stack
    // frame.
    auto grid = std::make_unique<Grid>();
    // The watcher goes unnamed and is not passed on, so FillLandscape cannot ask it whether to
    // stop. The callback copies the grid because it gets the World by reference, and nothing here
    // keeps that World afterwards.
    WithoutGil([&](drive::Watcher&) {
        return drive::FillLandscape(common, &LoadPictureFile,
                                    [&grid](const World& world) { *grid = world.ResourceGrid; });
    });
    // Making a NumPy array needs the GIL, so this waits until WithoutGil has returned.
    return SquareArray(*grid);
}

// The arguments are converted into the request first, while the GIL is held; the run then works
// from the request, and the dict is built from the outcome afterwards. The whole-number parameters
// are py::int_, so pybind11 refuses a float such as 10.0 before the body starts.
py::dict Run(const py::object& landscape, const py::object& move, const py::int_& ration,
             const py::int_& population, const std::optional<py::int_>& seed,
             const std::optional<py::int_>& maxIterations, const py::int_& patches,
             const py::int_& width, const std::optional<py::dict>& pictures, bool grid,
             const std::optional<py::int_>& every, bool agents, const py::object& movie)
{
    drive::RunRequest request;
    request.common = Common(landscape, move, seed, patches, width, pictures);
    // Python's ints have no upper limit, so each goes through WholeNumber with the C++ type it has
    // to end in and the name Python callers know it by.
    request.ration = WholeNumber<std::int32_t>(ration, "ration");
    request.population = WholeNumber<std::int32_t>(population, "population");
    // None passes through as an empty optional, a run without a set last iteration. RunMovie is
    // given the same value below.
    request.maxIterations = WholeNumber<std::int32_t>(maxIterations, "max_iterations");
    // The record is set only when something is to be recorded: every=500 gives {500, false},
    // agents=True alone gives {0, true}, and both give {500, true}. With neither, request.record
    // stays as RunRequest made it.
    if (every || agents) {
        // Read at 64 bits and narrowed only after CheckEvery, so that the check sees the number as
        // it was given. Cast to 32 bits first, 4294967297 would reach it as 1.
        const std::optional<std::int64_t> rowEvery = WholeNumber<std::int64_t>(every, "every");
        // Empty here means that only `agents` was asked for, which leaves no spacing to check; the
        // record then gets 0.
        if (rowEvery) {
            drive::CheckEvery(*rowEvery);
        }
        request.record = RecordSettings{static_cast<std::int32_t>(rowEvery.value_or(0)), agents};
    }
    // Made before the run, so that an unknown option in `movie` raises before the first iteration.
    // It stands outside the lambda because the view state that Attach puts into the request comes
    // from it and is needed for the whole run.
    RunMovie film(movie, request.maxIterations);
    film.Attach(request);
    // Stays null unless `grid` is set; the test that adds 'grid' to the result relies on that.
    std::unique_ptr<Grid> finalGrid;
    // These lambdas run without the GIL, so they must not touch Python objects. What they capture
    // and use here is C++ data: the request, the bool `grid` and the pointer finalGrid.
    const drive::RunOutcome outcome = WithoutGil([&](drive::Watcher& watcher) {
        return drive::RunOnce(request, &LoadPictureFile, &watcher, [&](const World& world) {
            if (grid) {
                finalGrid = std::make_unique<Grid>(world.ResourceGrid);
            }
        });
    });
    // From here the GIL is held again, which the dict and its entries need. If the run threw, this
    // is not reached and the film is not finished.
    py::dict result;
    // The command line's JSON opens with the version that computed it; so does this.
    result["version"] = py::str(std::string(ProgramVersion()));
    // Has to come before the provenance below, which reads the 'seed' entry that this loop puts
    // in.
    for (const auto& [name, value] : drive::RunOutcomeFields(outcome)) {
        result[name] = value;
    }
    // The seed is read back from the dict and turned into text for Provenance, so a seed of 42
    // goes in as "42".
    result["provenance"] =
        ProvenanceDict(Provenance({}, py::str(result["seed"]).cast<std::string>()));
    if (finalGrid) {
        result["grid"] = SquareArray(*finalGrid);
    }
    // Tests the argument and not request.record, which is also set when only agents were asked
    // for; such a call gets no 'series' key.
    if (every) {
        result["series"] = SeriesTable(outcome.observed.series);
    }
    if (agents) {
        result["agents"] = AgentTable(outcome.observed.agents);
    }
    // Without a movie, RunMovie holds no filming and its Finish would follow a null pointer, so
    // the test must stay. Finish comes after the run, when the last frame has been handed over.
    if (film) {
        result["movie"] = film.Finish();
    }
    return result;
}

// Both kinds of sweep take the same request and give the same outcome type, so they differ only in
// the call that runs them and in how often the display expects a report.
SweepResult SweepRations(const py::object& landscape, const py::object& move,
                         const py::int_& population, const py::int_& increment,
                         const std::optional<py::int_>& seed, bool independent,
                         const std::optional<py::int_>& jobs, const py::int_& patches,
                         const py::int_& width, const std::optional<py::dict>& pictures,
                         const py::object& progress)
{
    drive::SweepRequest request;
    request.common = Common(landscape, move, seed, patches, width, pictures);
    request.population = WholeNumber<std::int32_t>(population, "population");
    request.increment = WholeNumber<std::int32_t>(increment, "increment");
    // None passes through empty and leaves the number of threads to the sweep. A given number goes
    // in together with the range it has to lie in, FewestJobs to MaxJobs.
    request.jobs = WholeNumber<int>(jobs, "jobs", drive::FewestJobs, MaxJobs);
    // The window's sweep reports once an iteration, the independent one a few times a second.
    ProgressDisplay display(progress, ProgressOf::Rations, independent ? 1 : 256);
    const drive::SweepOutcome outcome = WithoutGil(
        [&](drive::Watcher& watcher) {
            drive::SweepOutcome swept =
                independent ? drive::IndependentSweep(request, &LoadPictureFile, watcher)
                            : SequentialSweep(request, &LoadPictureFile, &watcher);
            // The sweep's last report comes before its last ration ends.
            if (!watcher.StopAsked()) {
                // Recording LastRation with the number of runs brings the display to its full
                // count. After a stop the sweep may not have got that far, so the display is left
                // where the last report put it.
                display.RecordRations(LastRation, swept.runs);
            }
            return swept;
        },
        &display);
    SweepResult result;
    result.histogram = SquareArray(*outcome.histogram);
    result.runs = RunTable(outcome.rows);
    result.seconds = outcome.seconds;
    result.seed = outcome.seed;
    result.kind = outcome.kind;
    result.increment = outcome.increment;
    // Takes the seed from the outcome and not from the argument, which may be None, so that a
    // sweep seeded by the clock can be repeated from its provenance.
    result.provenance = ProvenanceDict(Provenance({}, std::to_string(outcome.seed)));
    // The outcome ends with this function, so the result takes its own copy of the cells. Copies
    // of a SweepResult share it through the pointer, and const keeps one of them from changing
    // what another draws.
    result.histogramCells = std::make_shared<const StatsTable>(*outcome.histogram);
    result.plotTitle = drive::SweepPlotTitle(outcome, request.population);
    return result;
}

// A plan given as a dict has no file of its own: without a store its runs live in a scratch
// folder only until the table is read.
py::object Experiment(const py::object& plan, const std::optional<py::object>& store,
                      const std::optional<py::int_>& jobs, bool fresh,
                      const std::optional<std::string>& shard, const py::object& progress)
{
    // Made on every call, though only a plan dict without a store puts its runs there. If
    // something below throws, the cleanup() near the end is skipped, but the TemporaryDirectory
    // object still removes the folder when Python discards it.
    const py::object scratch =
        py::module_::import("tempfile").attr("TemporaryDirectory")(py::arg("prefix") = "morvale-");
    const std::string scratchPath = scratch.attr("name").cast<std::string>();
    drive::StoredPlanRequest request;
    // The shard has to be known before the store's path is chosen, because DefaultStorePath takes
    // it: with "2/8" the default store ends in -shard-2-of-8.sqlite, so the slices of one plan do
    // not share a store.
    if (shard) {
        request.shard = ParseShard(*shard);
    }
    // A dict becomes JSON text under the name plan.json, so that from here on it has the same form
    // as a plan read from a file: a text and the name of its source.
    if (py::isinstance<py::dict>(plan)) {
        request.plan = {PlanDictJson(plan.cast<py::dict>()), "plan.json"};
        // A store given by the caller wins over the scratch folder. Its runs then outlast the call
        // and can be resumed, while those in the scratch store go with the folder.
        request.storePath = store ? PathText(*store) : scratchPath + "/plan.sqlite";
    } else {
        request.plan = drive::ReadPlan(PathText(plan));
        // The default path is derived from request.plan.source, so the plan has to be read before
        // this line.
        request.storePath =
            store ? PathText(*store) : drive::DefaultStorePath(request.plan.source, request.shard);
    }
    request.jobs = WholeNumber<int>(jobs, "jobs", drive::FewestJobs, MaxJobs);
    request.fresh = fresh;
    ProgressDisplay display(progress, ProgressOf::Runs);
    // Holds the display by reference. That works because both live in this function and the
    // request is run only in the call just below.
    request.onProgress = [&display](const ExperimentProgress& done) { display.Record(done); };
    const drive::StoredPlanReport report = WithoutGil(
        [&](drive::Watcher& watcher) {
            drive::StoredPlanReport ran =
                drive::RunPlanIntoStore(request, &LoadPictureFile, watcher);
            // A store that held every run has nothing to report on its way.
            display.Record(ran.progress);
            return ran;
        },
        &display);
    // The name is empty when no old store was moved. Python's warning filters can turn the warning
    // into an exception; it then leaves from here, with the runs already in their store but no
    // table returned.
    if (!report.movedAside.empty()) {
        py::module_::import("warnings").attr("warn")("the old store is now " + report.movedAside);
    }
    // A second stretch without the GIL, for reading the table back. One reader gives both the rows
    // and the provenance, so they belong to the same store. It is gone when the lambda ends,
    // before cleanup() deletes the folder its file may lie in.
    auto [runs, provenance] = WithoutGil([&](drive::Watcher&) {
        const StoreReader reader(request.storePath);
        return std::pair{StoredRunColumns(reader), reader.Provenance()};
    });
    // Must wait until the columns are in memory, since for a plan dict without a store this
    // deletes the very store they were read from. In the other cases no store lies in the folder.
    scratch.attr("cleanup")();
    py::object frame = Frame(std::move(runs));
    // This provenance is the one the store holds, not that of the running module; the two can
    // differ when an older store is resumed.
    frame.attr("attrs")["provenance"] = ProvenanceDict(provenance);
    return frame;
}

// A store's table read straight from it (StoredTables) as a DataFrame.
template <typename Read> py::object StoredTable(const py::object& store, const Read& read)
{
    // Converted before the GIL is released, because `store` is a Python object.
    const std::string storePath = PathText(store);
    // Each read is given both the open reader and the path and uses what it needs. The reader is
    // opened in any case, so a store that StoreReader refuses fails before `read` is called. It
    // ends with the lambda, so the returned columns must not refer to it.
    StoredColumns columns = WithoutGil([&](drive::Watcher&) {
        const StoreReader reader(storePath);
        return read(reader, storePath);
    });
    // Only here, with the GIL held, do the columns become a Python object.
    return Frame(std::move(columns));
}

// StoredSeriesColumns can be called with a reader and a path as it stands, so it is passed
// directly; ExperimentAgents does the same. The search and summary functions below need a lambda
// to drop one of the two.
py::object ExperimentSeries(const py::object& store)
{
    return StoredTable(store, &StoredSeriesColumns);
}

py::object ExperimentAgents(const py::object& store)
{
    return StoredTable(store, &StoredAgentColumns);
}

// A search's evaluations and its re-checked best (or front), as `morvale-cli export
// --evaluations-csv` and `--best-csv` write them.
py::object SearchEvaluations(const py::object& store)
{
    // StoredSearchEvaluationColumns wants only the path, so the lambda leaves the reader unnamed
    // to fit the call that StoredTable makes.
    return StoredTable(store, [](const StoreReader&, const std::string& storePath) {
        return StoredSearchEvaluationColumns(storePath);
    });
}

py::object SearchBest(const py::object& store)
{
    return StoredTable(store, [](const StoreReader&, const std::string& storePath) {
        return StoredSearchBestColumns(storePath);
    });
}

// The summary of a store's points as `morvale-cli export --summary-csv` writes it: NaN figures
// where every run of a point was capped, picture paths "" where a point has none.
py::object Summary(const py::object& store)
{
    // The other way round from the search tables: the summary is read through the open reader, and
    // the path is dropped.
    return StoredTable(store, [](const StoreReader& reader, const std::string&) {
        return StoredSummaryColumns(reader);
    });
}

// A store's exports, the files `morvale-cli export` writes; a path left None is not written.
void Export(const py::object& store, const std::optional<py::object>& csv,
            const std::optional<py::object>& summaryCsv, const std::optional<py::object>& seriesCsv,
            const std::optional<py::object>& agentsCsv, const std::optional<py::object>& plot,
            const std::optional<py::object>& seriesPlot,
            const std::optional<py::object>& evaluationsCsv,
            const std::optional<py::object>& bestCsv,
            const std::optional<py::object>& convergencePlot,
            const std::optional<py::object>& frontPlot)
{
    const std::string storePath = PathText(store);
    drive::StoreExports exports;
    // Each pair ties a member of StoreExports to the argument that fills it. A new export needs
    // its member, a parameter, a pair here and an arg in the module's binding. The first pair
    // spells out its type, and the braced ones after it take theirs from it.
    for (const auto& [file, given] : {std::pair{&drive::StoreExports::csv, &csv},
                                      {&drive::StoreExports::summaryCsv, &summaryCsv},
                                      {&drive::StoreExports::seriesCsv, &seriesCsv},
                                      {&drive::StoreExports::agentsCsv, &agentsCsv},
                                      {&drive::StoreExports::plot, &plot},
                                      {&drive::StoreExports::seriesPlot, &seriesPlot},
                                      {&drive::StoreExports::evaluationsCsv, &evaluationsCsv},
                                      {&drive::StoreExports::bestCsv, &bestCsv},
                                      {&drive::StoreExports::convergencePlot, &convergencePlot},
                                      {&drive::StoreExports::frontPlot, &frontPlot}}) {
        // `given` points to an optional, so *given tells whether a path came and **given is the
        // Python object: csv="runs.csv" sets exports.csv, while None leaves its member as it was.
        if (*given) {
            exports.*file = PathText(**given);
        }
    }
    WithoutGil([&](drive::Watcher&) {
        drive::WriteExports(storePath, exports, ModulePlots());
        // WithoutGil hands on what its lambda returns. Writing has no result to give, so the
        // lambda returns a 0 that is ignored.
        return 0;
    });
}

// The sensitivity analysis of a store, one row per measure and factor; intervals are NaN where
// the measure has none (a grid's shares).
py::object Analyse(const py::object& store, const std::string& outcome)
{
    const std::string path = PathText(store);
    const StoreAnalysis analysis =
        WithoutGil([&](drive::Watcher&) { return drive::AnalyseStoredRuns(path, outcome); });
    // Six lists, one for each column. Every row of the report adds one entry to each of them,
    // since DataFrame refuses columns of different lengths.
    py::list group;
    py::list measure;
    py::list factor;
    py::list estimate;
    py::list low;
    py::list high;
    // Stands for a missing bound. With NaN a column stays float64 even when all its bounds are
    // missing; None in their place would make it a column of objects.
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (const SensitivityRow& row : analysis.report.rows) {
        group.append(row.group);
        measure.append(row.measure);
        factor.append(row.factor);
        estimate.append(row.estimate);
        low.append(row.low.value_or(none));
        high.append(row.high.value_or(none));
    }
    // The DataFrame's columns come in the order in which these keys are set, so moving a line
    // moves a column.
    py::dict columns;
    columns["group"] = group;
    columns["measure"] = measure;
    columns["factor"] = factor;
    columns["estimate"] = estimate;
    columns["low"] = low;
    columns["high"] = high;
    py::object table = py::module_::import("pandas").attr("DataFrame")(columns);
    // Set on the finished table, because the DataFrame constructor takes no attrs.
    table.attr("attrs")["design"] = analysis.report.design;
    table.attr("attrs")["outcome"] = analysis.outcome;
    return table;
}

// The cast gives a Python list; the tuple made from it keeps a script from changing LANDSCAPES or
// MOVES in place.
py::tuple Names(const NameList& list)
{
    return py::tuple(py::cast(list.Names()));
}

// The translator gets an exception that has left a bound function and rethrows it to sort it by
// type. One that no handler here catches goes on to the translators registered earlier. Handlers
// are tried from the top, so MorvaleError, which would also catch whatever derives from it, has to
// stay last.
void TranslateErrors()
{
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // Rethrowing a null exception_ptr is undefined, so it is tested first.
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
            // Other engine errors become ValueError: run(movie={}), for instance, ends here with
            // "movie needs its 'path'".
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });
}

} // namespace

} // namespace morvale::python

// The body runs when Python imports the module. The name given here has to match the extension's
// file name, or the import finds no function to start it with.
PYBIND11_MODULE(morvale, module)
{
    using namespace morvale::python;
    using py::arg;
    module.doc() = "Runs, ration sweeps and landscapes of the Morvale foraging society.\n\n"
                   "Landscapes and move rules are named as on the command line (LANDSCAPES, "
                   "MOVES) or given by index. The engine runs without the GIL; Ctrl-C stops it "
                   "and raises KeyboardInterrupt.";
    // Comes from ProjectVersion, whereas the 'version' entry of a run's dict comes from
    // ProgramVersion.
    module.attr("__version__") = std::string(morvale::ProjectVersion());
    module.attr("LANDSCAPES") = Names(morvale::Landscapes());
    module.attr("MOVES") = Names(morvale::Moves());
    // Registered for the whole module, so the functions bound below need no error handling of
    // their own.
    TranslateErrors();
    AddPictures(module);
    AddPlanFunctions(module);
    // Registers the Movie class, which run() depends on: RunMovie::Finish casts a Movie to Python,
    // and casting a type that pybind11 does not know raises.
    AddMovies(module);

    // Called without arguments, Provenance gets no seed; run() and sweep() pass theirs as its
    // second argument.
    module.def(
        "provenance", [] { return ProvenanceDict(morvale::Provenance()); },
        "Where this module's results come from, as `morvale-cli --version --verbose` prints it "
        "and every store and .meta.json records it: a dict of str (version, commit, compiler, "
        "build_type, flags, code_path, os, host). run() results hold it under 'provenance' "
        "with the run's base_seed, Sweep.provenance likewise, and experiment()'s DataFrame in "
        "attrs['provenance'] as its store recorded it, with plan_hash and base_seed.");

    module.def("landscape", &Landscape, arg("name"), py::kw_only(), arg("seed") = py::none(),
               arg("patches") = 1, arg("width") = 15, arg("pictures") = py::none(),
               "The food grid that landscape `name` fills in, before any run: a 400 x 400 int32 "
               "array indexed [x, y] like the grid files. `seed` stands for the clock's seconds "
               "in every clock-seeded draw (None: the clock). `pictures` maps a season ('fall', "
               "'winter', 'spring', 'summer') to a picture file for the season landscapes.");

    // pybind11 ties these names to Run's parameters by position, so both lists must keep the same
    // order. noconvert() makes a flag take a real bool; without it a value such as 1 would pass
    // too. `movie` is a plain object and not an optional, so None arrives as Python's None, and
    // RunMovie tests for it.
    module.def("run", &Run, py::kw_only(), arg("landscape"), arg("move") = "maximum-food",
               arg("ration") = 1, arg("population") = 10, arg("seed") = py::none(),
               arg("max_iterations") = py::none(), arg("patches") = 1, arg("width") = 15,
               arg("pictures") = py::none(), arg("grid").noconvert() = false,
               arg("every") = py::none(), arg("agents").noconvert() = false,
               arg("movie") = py::none(),
               "One run from set-up to its statistics, as `morvale-cli run`: a dict with the "
               "command line's JSON keys (begin_food, present_food, efficiency, iterations, days, "
               "mean_survival, stddev_survival, max_food, min_food, seed). `max_iterations` stops "
               "the run after that iteration, as the Stop button would. With grid=True the final "
               "food grid comes too, under 'grid', as a 400 x 400 int32 array indexed [x, y]. "
               "With `every` (iterations, 1 or more; 500 is a day) the run's series comes under "
               "'series': a DataFrame with the columns of `run --series-csv`, a row every `every` "
               "iterations and at the run's last. With agents=True one row per agent comes under "
               "'agents', with the columns of `--agents-csv`. "
               "`move` left out is maximum-food, as on the command line. With `movie` (a path: "
               ".mp4, .webm, .gif, or a folder ending in '/' for PNG frames; or a dict with "
               "'path' and any of 'frame_every' (default 100), 'seconds', 'fps' (default 25), "
               "'scale', 'caption') the run is filmed as `run --movie` films it, and a "
               "morvale.Movie of the file, which a notebook plays inline, comes under 'movie'.");

    // No constructor is bound, so Python code gets a Sweep from sweep() and cannot make one.
    // def_readonly keeps an attribute from being replaced, not an array or table from being
    // changed inside. Notebooks call _repr_png_ to show the object, and each call goes through
    // HistogramPicture again.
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
        .def_readonly("provenance", &SweepResult::provenance,
                      "Where the sweep was computed, as provenance() with its base_seed.")
        .def("picture", &HistogramPicture,
             "The histogram as `morvale-cli sweep --plot` draws it: a Picture.")
        .def(
            "_repr_png_",
            [](const SweepResult& sweep) { return py::bytes(HistogramPicture(sweep).attr("png")); })
        .def("__repr__", [](const SweepResult& sweep) {
            // len() counts the rows of a DataFrame and the dicts of a list alike, so the number of
            // runs is right with pandas or without it.
            return "<morvale.Sweep " + sweep.kind + ", " + std::to_string(py::len(sweep.runs)) +
                   " runs, seed " + std::to_string(sweep.seed) + ">";
        });

    // Bound after the Sweep class, so that the signature pybind11 writes into the docstring names
    // the Python class and not the C++ type.
    module.def("sweep", &SweepRations, py::kw_only(), arg("landscape"),
               arg("move") = "maximum-food", arg("population") = 10, arg("increment") = 9,
               arg("seed") = py::none(), arg("independent").noconvert() = false,
               arg("jobs") = py::none(), arg("patches") = 1, arg("width") = 15,
               arg("pictures") = py::none(), arg("progress") = py::none(),
               "The multiple-runs experiment over rations 1 to 100, as `morvale-cli sweep`. "
               "A ration ends when `increment` of its runs fall into one efficiency cell. "
               "Sequential by default (one world, run after run); independent=True gives every "
               "run a fresh world and its own seed and spreads rations over `jobs` threads "
               "(None: one per core); a sequential sweep computes its next runs ahead on them "
               "where no run carries into the next (1: run after run; the same results). "
               "`progress` as for experiment(), counting rations done of 100. Returns a Sweep.");

    // Only `plan` may be given by position. A None for `store`, `jobs` or `shard` reaches
    // Experiment as an empty optional, while `progress` goes on to ProgressDisplay as it is,
    // because None, a bool and a callable each mean something there.
    module.def("experiment", &Experiment, arg("plan"), py::kw_only(), arg("store") = py::none(),
               arg("jobs") = py::none(), arg("fresh").noconvert() = false,
               arg("shard") = py::none(), arg("progress") = py::none(),
               "Runs an experiment's plan, as `morvale-cli experiment`, and returns every stored "
               "run as a pandas DataFrame with the columns of the command line's --csv. `plan` "
               "is a path to a plan file (TOML, or JSON when it ends in .json) or a dict of the "
               "same shape. The runs go into the SQLite run store `store` (default: beside the "
               "plan file, ending in .sqlite; for a dict, a scratch store removed afterwards). "
               "A store that holds some of the plan's runs is resumed; fresh=True moves it aside "
               "first (a warning names the old one). `jobs` worker threads (None: one per core). "
               "shard=\"2/8\" runs only the second of eight slices of the plan, into a store of "
               "its own (default: beside the plan file, ending in -shard-2-of-8.sqlite) that "
               "`morvale-cli merge` joins with the others; the table then holds that slice. "
               "Ctrl-C raises KeyboardInterrupt once the runs in flight have finished; the "
               "finished runs are committed, and the same call resumes. progress=True shows a bar "
               "(tqdm's; runs done of the plan's, runs per second, elapsed and time left, as the "
               "command line's bar), False nothing; None (the default) a bar in an interactive "
               "session or a notebook only. A callable instead gets a dict about ten times a "
               "second and at the end: done, total, unit ('runs'), runs, failed, rate (per "
               "second, of the runs computed in this call), elapsed and seconds_left (None "
               "before any rate); whatever it raises stops the work as Ctrl-C does and is "
               "raised. Before any run, a value "
               "of the wrong type (in a plan dict too: a key that is not a str, a set) raises "
               "TypeError, a bad value (NaN, an infinity, an int beyond 64 bits, nesting deeper "
               "than a plan goes) ValueError naming its key.");

    // The kind of exception is settled in TranslateErrors: a StoreError turns into OSError and a
    // plain MorvaleError into ValueError.
    module.def("search_evaluations", &SearchEvaluations, arg("store"),
               "Every evaluation of a search plan's store, in order, as a pandas DataFrame with "
               "the columns of `morvale-cli export --evaluations-csv`: generation, candidate, "
               "point, the factors, and each objective's statistic over the candidate's "
               "replicates (and the distance, for targets). A store of no search raises "
               "ValueError.");
    module.def("search_best", &SearchBest, arg("store"),
               "The re-checked best candidates (or the front) of a search plan's store, best "
               "first, as a pandas DataFrame with the columns of `morvale-cli export "
               "--best-csv`: rank, point, the factors, each outcome's mean over fresh "
               "replicates with its 95% interval (NAME, NAME_low, NAME_high), replicates, and "
               "alike (the ranks it cannot be told apart from). A store of no finished search "
               "raises ValueError.");

    module.def("summary", &Summary, arg("store"),
               "One row per point of a run store, finished or not, as a pandas DataFrame with the "
               "columns of the command line's --summary-csv: the point's factors, n (runs that "
               "ended), failed, the mean, sd and 95% interval of efficiency and of survival over "
               "the runs that ended (NaN where none did), and n_capped (runs stopped at "
               "max_iterations, which are counted but never averaged). A store that cannot be "
               "used raises OSError.");

    module.def("analyse", &Analyse, arg("store"), arg("outcome") = "efficiency",
               "The sensitivity of a stored outcome to the factors of the store's design, as "
               "`morvale-cli analyse --csv` writes it: a pandas DataFrame with the columns group "
               "(the crossed factors' values, or empty), measure (first_order and total for a "
               "sobol design, mu_star and sigma for morris, main, pair and rest for a grid), "
               "factor, estimate, and low and high (the 95% bootstrap interval; NaN for a "
               "grid's shares). attrs holds the design and the outcome. A store whose points "
               "are not all run, a text outcome or a Latin hypercube raises ValueError.");
    // The ten paths share one C++ type, so the compiler cannot notice an arg that is out of step
    // with Export's parameters; a table would go to the wrong file. Being keyword-only, they
    // cannot be mixed up by position in a call either.
    module.def("export", &Export, arg("store"), py::kw_only(), arg("csv") = py::none(),
               arg("summary_csv") = py::none(), arg("series_csv") = py::none(),
               arg("agents_csv") = py::none(), arg("plot") = py::none(),
               arg("series_plot") = py::none(), arg("evaluations_csv") = py::none(),
               arg("best_csv") = py::none(), arg("convergence_plot") = py::none(),
               arg("front_plot") = py::none(),
               "Writes a run store's exports, finished or not, as `morvale-cli export` does, byte "
               "for byte: `csv` one row per run, `summary_csv` one row per point, `series_csv` and "
               "`agents_csv` the series rows and agent records of a recording store, each table "
               "with its '<table>.meta.json' beside it; `plot` the efficiency against ration and "
               "`series_plot` the living agents and food against days, as PNG, SVG or PDF files as "
               "their names end. A search's store also gives `evaluations_csv` (every evaluation "
               "in order), `best_csv` (the re-checked best or front, best first), "
               "`convergence_plot` (the best objective against evaluations) and, for two "
               "objectives, `front_plot`. Each is a "
               "path, or None to leave it out. A store that cannot be read or a file that cannot "
               "be written raises OSError; series or agents a store does not keep, ValueError.");
    // A plan dict that was run without a store leaves nothing to pass here, since its scratch
    // store is gone by the time experiment() returns.
    module.def(
        "experiment_series", &ExperimentSeries, arg("store"),
        "Every series row of a run store whose plan records ([record] every): a pandas "
        "DataFrame with the columns of `morvale-cli export --series-csv` (the run's point, "
        "replicate and factor values, then iteration, day, living, total_food, food_eaten, "
        "deaths, season, mean_food_under_living). A store without series raises ValueError.");
    module.def(
        "experiment_agents", &ExperimentAgents, arg("store"),
        "Every agent record of a run store whose plan records agents ([record] agents = true): "
        "a pandas DataFrame with the columns of `morvale-cli export --agents-csv`. A store "
        "without them raises ValueError.");
}
