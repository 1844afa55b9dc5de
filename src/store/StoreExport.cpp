/*
 * Turns a store into CSV files and plot series by streaming its runs and folding them as they
 * pass. Results per point share one fold that closes a point when the next one begins, so runs
 * must arrive grouped by point; runs already held in memory are sorted first to meet that rule.
 * Series rows and agent records are handed over with just a point and a replicate, so a first pass
 * over the runs gathers what is needed under that pair before a second pass reads the rows. Each
 * CSV file is committed only after its last row.
 */
#include "store/StoreExport.hpp"

#include "analysis/Summary.hpp"
#include "export/AtomicFile.hpp"
#include "records/Catalog.hpp"
#include "records/SeriesColumns.hpp"
#include "store/RecordCsv.hpp"

#include <algorithm>
#include <map>
#include <sstream>

namespace morvale {

namespace {

// One point while it is being tallied: the factor fields are rendered once, from its first run,
// and the tally grows with each further run.
struct PointSummary {
    // -1 marks that no run has arrived yet; SummarizeRuns never reports such a summary.
    std::int64_t point = -1;
    std::string factors;
    PointTally runs;
};

// The figures' fields; empty when no run ended, which pandas reads as NaN and R as NA.
std::string FiguresFields(const PointTally& runs)
{
    const std::optional<SummaryFigures> figures = FiguresOf(runs);
    if (!figures) {
        // Eight empty fields need seven separators, hence the size less one; the columns after
        // them stay in place.
        return std::string(std::tuple_size_v<SummaryFigures> - 1, ',');
    }
    std::string fields = CsvText(figures->front());
    for (std::size_t i = 1; i < figures->size(); ++i) {
        fields += ',';
        fields += CsvText((*figures)[i]);
    }
    return fields;
}

// The order of fields here must match the header that WriteSummaryCsv builds, since nothing else
// ties the two together.
void WriteSummaryRow(AtomicFile& file, const PointSummary& summary)
{
    const PointTally& runs = summary.runs;
    std::ostringstream out;
    out << summary.point << ',' << summary.factors << ',' << runs.Ended() << ',' << runs.Failed()
        << ',' << FiguresFields(runs) << ',' << runs.Capped() << '\n';
    file.Write(out.str());
}

// Calls `done` for each point's summary, for runs that `forEachRun` hands over grouped by point
// (the store streams them so).
void SummarizeRuns(
    const std::function<void(const std::function<void(const StoredRun&)>&)>& forEachRun,
    const std::function<void(const PointSummary&, const StoredRun&)>& done)
{
    PointSummary current;
    StoredRun last;
    forEachRun([&](const StoredRun& run) {
        if (run.row.point != current.point) {
            // A new point number is the only sign that the previous point is complete. For runs of
            // points 0, 0, 1, point 0 is reported when the third run arrives and point 1 after the
            // loop. Ungrouped runs would report a point more than once, each time with part of its
            // runs.
            if (current.point >= 0) {
                done(current, last);
            }
            current = PointSummary{};
            current.point = run.row.point;
            current.factors = CsvFields(FactorColumns(), run.row);
        }
        current.runs.Add(run.row.outcome);
        // A copy, because the run is needed after the visit that handed it over has ended.
        last = run;
    });
    // No later run follows to close the last point, so it is closed here; without any runs nothing
    // is reported.
    if (current.point >= 0) {
        done(current, last);
    }
}

void SummarizePoints(const StoreReader& store,
                     const std::function<void(const PointSummary&, const StoredRun&)>& done)
{
    SummarizeRuns([&store](const auto& visit) { store.ForEachRun(visit); }, done);
}

} // namespace

void RequireObservations(const StoreReader& store, const std::string& asked)
{
    if (!store.HasObservations()) {
        throw InputError(asked + ": the store keeps no series or agent records (its plan has no "
                                 "[record] table)");
    }
}

std::optional<SummaryFigures> FiguresOf(const PointTally& runs)
{
    if (!runs.HasFigures()) {
        return std::nullopt;
    }
    // Each interval is clipped to its outcome's own range, so that a wide spread over few runs
    // does not give bounds the outcome cannot reach.
    const Interval efficiency = ClippedInterval95(runs.Efficiency(), EfficiencyRange);
    const Interval survival = ClippedInterval95(runs.Survival(), SurvivalRange);
    // The order must stay that of SummaryFigureColumns, because the values are written under those
    // names by position alone.
    return SummaryFigures{
        runs.Efficiency().Mean(), runs.Efficiency().StdDev(), efficiency.low, efficiency.high,
        runs.Survival().Mean(),   runs.Survival().StdDev(),   survival.low,   survival.high};
}

// The run handed over is the point's last. Both references point to locals of SummarizeRuns that
// the next point overwrites, so a visitor must copy what it wants to keep.
void ForEachPointSummary(
    const StoreReader& store,
    const std::function<void(const StoredRun& run, const PointTally& runs)>& visit)
{
    SummarizePoints(store, [&visit](const PointSummary& summary, const StoredRun& last) {
        visit(last, summary.runs);
    });
}

void WriteRunsCsv(const StoreReader& store, const std::string& path)
{
    AtomicFile file(path);
    file.Write(CsvHeader(RecordColumns()) + '\n');
    store.ForEachRun(
        [&file](const StoredRun& run) { file.Write(CsvFields(RecordColumns(), run.row) + '\n'); });
    // Reached only when every row was written; an exception on the way skips it.
    file.Commit();
}

namespace {

// Each run's point, replicate and factor values as CSV fields with a comma after them.
std::map<std::pair<std::int64_t, std::int32_t>, std::string> RunKeyFields(const StoreReader& store)
{
    // Holds one short string per run, not the observation rows, which are still streamed.
    std::map<std::pair<std::int64_t, std::int32_t>, std::string> keys;
    store.ForEachRun([&keys](const StoredRun& run) {
        keys[{run.row.point, run.row.replicate}] = std::to_string(run.row.point) + ',' +
                                                   std::to_string(run.row.replicate) + ',' +
                                                   CsvFields(FactorColumns(), run.row) + ',';
    });
    return keys;
}

std::string RunKeyHeader()
{
    // Ends with a comma like the values in RunKeyFields, so a table's own columns can follow
    // directly. Change the two together.
    return "point,replicate," + CsvHeader(FactorColumns()) + ',';
}

// The rows of one table, each after its run's key fields.
template <typename Row, typename ForEach, typename Append>
void WriteObservationsCsv(const StoreReader& store, const std::string& path,
                          const std::string& header, const ForEach& forEach, const Append& append)
{
    // Checked before the file is opened, so a store without observations fails before any output
    // is started.
    RequireObservations(store, "cannot write " + path);
    const auto keys = RunKeyFields(store);
    AtomicFile file(path);
    file.Write(header);
    std::string line;
    forEach([&](std::int64_t point, std::int32_t replicate, const Row& row) {
        const auto key = keys.find({point, replicate});
        // The append callbacks add to the line, so it must be emptied for each row; using one
        // string again also spares an allocation per row.
        line.clear();
        append(line, key == keys.end() ? std::string() : key->second, row);
        file.Write(line);
    });
    file.Commit();
}

} // namespace

void WriteSeriesCsv(const StoreReader& store, const std::string& path)
{
    WriteObservationsCsv<SeriesRow>(
        store, path, SeriesCsvHeader(RunKeyHeader()),
        [&store](const auto& visit) { store.ForEachSeriesRow(visit); },
        [](std::string& out, const std::string& key, const SeriesRow& row) {
            AppendSeriesCsvLine(out, key, row);
        });
}

void WriteAgentsCsv(const StoreReader& store, const std::string& path)
{
    WriteObservationsCsv<AgentRecord>(
        store, path, AgentCsvHeader(RunKeyHeader()),
        [&store](const auto& visit) { store.ForEachAgent(visit); },
        [](std::string& out, const std::string& key, const AgentRecord& agent) {
            AppendAgentCsvLine(out, key, agent);
        });
}

void WriteSummaryCsv(const StoreReader& store, const std::string& path)
{
    AtomicFile file(path);
    std::string header = "point," + CsvHeader(FactorColumns()) + ",n,failed";
    for (const std::string& name : SummaryFigureColumns()) {
        header += ',' + name;
    }
    file.Write(header + ",n_capped\n");
    SummarizePoints(store, [&file](const PointSummary& summary, const StoredRun&) {
        WriteSummaryRow(file, summary);
    });
    file.Commit();
}

const std::vector<std::string>& SummaryFigureColumns()
{
    // Built on the first call and shared afterwards. Two outcomes by four figures give the eight
    // names that SummaryFigures has room for.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names;
        for (const char* outcome : {"efficiency", "survival"}) {
            for (const char* figure : {"_mean", "_sd", "_ci_low", "_ci_high"}) {
                names.push_back(std::string(outcome) + figure);
            }
        }
        return names;
    }();
    return columns;
}

namespace {

// Groups the points into lines that differ in their label and run along the ration. The label
// therefore leaves the ration out: points with the same landscape, move, population and pictures
// but rations 2 and 4 become two points of one line.
std::vector<EfficiencySeries> EfficiencyOfPoints(
    const std::function<void(const std::function<void(const PointSummary&, const StoredRun&)>&)>&
        summarize)
{
    std::map<std::string, EfficiencySeries> byLabel;
    // The map sorts its labels as text, which would put "population 100" before "population 20";
    // this list keeps the order in which they first appeared.
    std::vector<std::string> order;
    summarize([&](const PointSummary& summary, const StoredRun& run) {
        const PointTally& runs = summary.runs;
        // A point with only failed runs has nothing to draw. One with only capped runs goes on, so
        // that their number still shows.
        if (runs.Ended() + runs.Capped() == 0) {
            return;
        }
        const PlanPoint& p = run.row.values;
        std::string label =
            run.landscape + ", " + run.move + ", population " + std::to_string(p.population);
        // Patch count and width are part of the label only for this landscape; for others, points
        // that differ just in these share a line.
        if (run.landscape == "patches") {
            label += ", patches " + std::to_string(p.patches) + " x " + std::to_string(p.width);
        }
        for (const std::string& picture : p.pictures) {
            label += picture.empty() ? "" : ", " + picture;
        }
        auto [entry, added] = byLabel.try_emplace(label);
        if (added) {
            entry->second.label = label;
            order.push_back(label);
        }
        EfficiencySeries::Point point;
        point.ration = static_cast<double>(p.ration);
        // Without figures the mean and bounds keep the defaults of the Point type, and only the
        // counts below are filled in.
        if (runs.HasFigures()) {
            const Interval interval = ClippedInterval95(runs.Efficiency(), EfficiencyRange);
            point.mean = runs.Efficiency().Mean();
            point.low = interval.low;
            point.high = interval.high;
        }
        point.capped = runs.Capped();
        point.runs = runs.Ended() + runs.Capped();
        entry->second.points.push_back(point);
    });
    std::vector<EfficiencySeries> series;
    for (const std::string& label : order) {
        // Each label is in the list once, so its series can be moved out of the map.
        EfficiencySeries& one = byLabel[label];
        // Points arrive by point number, which need not follow the ration, and a line has to be
        // drawn from left to right.
        std::sort(one.points.begin(), one.points.end(),
                  [](const auto& a, const auto& b) { return a.ration < b.ration; });
        series.push_back(std::move(one));
    }
    return series;
}

} // namespace

std::vector<EfficiencySeries> EfficiencyByRation(const StoreReader& store)
{
    return EfficiencyOfPoints([&store](const auto& done) { SummarizePoints(store, done); });
}

std::vector<EfficiencySeries> EfficiencyByRation(std::vector<StoredRun> runs)
{
    // SummarizeRuns needs each point's runs side by side. The vector is taken by value, so the
    // caller's order is untouched, and the stable sort keeps the given order within a point.
    std::stable_sort(runs.begin(), runs.end(), [](const StoredRun& a, const StoredRun& b) {
        return a.row.point < b.row.point;
    });
    return EfficiencyOfPoints([&runs](const auto& done) {
        SummarizeRuns(
            [&runs](const auto& visit) {
                for (const StoredRun& run : runs) {
                    visit(run);
                }
            },
            done);
    });
}

namespace {

// "landscape cone, ration 4": the factors that take more than one value in the plan.
std::string VaryingFactorsLabel(const Plan& plan, const StoredRun& run)
{
    const PlanFactors& f = plan.factors;
    const PlanPoint& p = run.row.values;
    std::vector<std::pair<std::string, std::string>> parts;
    const auto add = [&parts](bool varies, const char* name, std::string value) {
        if (varies) {
            parts.emplace_back(name, std::move(value));
        }
    };
    add(f.landscape.size() > 1, "landscape", run.landscape);
    add(f.move.size() > 1, "move", run.move);
    add(f.population.size() > 1, "population", std::to_string(p.population));
    add(f.patches.size() > 1, "patches", std::to_string(p.patches));
    add(f.width.size() > 1, "width", std::to_string(p.width));
    // The position in the pictures is the season's number, in the plan's factors and in the point
    // alike, so one index serves both and the name.
    for (std::size_t season = 0; season < f.pictures.size(); ++season) {
        add(f.pictures[season].size() > 1,
            Seasons().Name(static_cast<std::int32_t>(season)).c_str(), p.pictures[season]);
    }
    add(f.ration.size() > 1, "ration", std::to_string(p.ration));
    // A plan that varies nothing would leave the label empty, so these four factors stand in.
    if (parts.empty()) {
        parts = {{"landscape", run.landscape},
                 {"move", run.move},
                 {"population", std::to_string(p.population)},
                 {"ration", std::to_string(p.ration)}};
    }
    std::string label;
    for (const auto& [name, value] : parts) {
        label += (label.empty() ? "" : ", ") + name + ' ' + value;
    }
    return label;
}

} // namespace

std::vector<SeriesBand> SeriesBandsByPoint(const StoreReader& store)
{
    RequireObservations(store, "cannot write the series plot");
    // A store keeps TOML and JSON plans alike (those given as Python dicts are JSON).
    const Plan plan = store.ParsedPlan();
    std::map<std::int64_t, std::string> labels;
    std::map<std::pair<std::int64_t, std::int32_t>, ReplicateSeries> starts;
    store.ForEachRun([&](const StoredRun& run) {
        // The factors are the same for all runs of a point, so the first run's label is kept.
        labels.try_emplace(run.row.point, VaryingFactorsLabel(plan, run));
        // The series rows lack the starting population and food, so they are taken from the run
        // here, with the rows left empty to be filled in the second pass.
        starts[{run.row.point, run.row.replicate}] =
            ReplicateSeries{run.row.values.population, run.row.outcome.beginFood, {}};
    });
    std::vector<SeriesBand> bands;
    std::int64_t point = -1;
    std::int32_t replicate = 0;
    std::vector<ReplicateSeries> replicates;
    // Turns the gathered replicates into a band and empties the list, so that only one point's
    // rows are in memory at a time. The first call, with point still -1, adds no band.
    const auto finishPoint = [&] {
        if (point >= 0) {
            bands.push_back(BandOverReplicates(labels[point], replicates));
            bands.back().point = point;
        }
        replicates.clear();
    };
    // Rows come by point, replicate, iteration: one point's replicates at a time.
    store.ForEachSeriesRow(
        [&](std::int64_t rowPoint, std::int32_t rowReplicate, const SeriesRow& row) {
            if (rowPoint != point) {
                finishPoint();
                point = rowPoint;
                replicate = 0;
            }
            // The number alone cannot show a point's first replicate: after the reset to 0, a
            // first row of replicate 0 looks unchanged. The empty list catches that case; without
            // it, back() below would be called on an empty vector.
            if (rowReplicate != replicate || replicates.empty()) {
                replicates.push_back(starts[{rowPoint, rowReplicate}]);
                replicate = rowReplicate;
            }
            replicates.back().rows.push_back(row);
        });
    // The last point has no successor to finish it. Points without series rows get no band.
    finishPoint();
    return bands;
}

} // namespace morvale
