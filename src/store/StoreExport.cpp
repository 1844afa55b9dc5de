#include "store/StoreExport.hpp"

#include "experiments/Summary.hpp"
#include "export/AtomicFile.hpp"
#include "store/RecordCsv.hpp"

#include <algorithm>
#include <map>
#include <sstream>

namespace morvale {

namespace {

struct PointSummary {
    std::int64_t point = -1;
    std::string factors;
    PointTally runs;
};

// Mean, deviation and interval of the runs that ended; empty fields when none did, which
// pandas reads as NaN and R as NA.
std::string FiguresFields(const RunningStats& stats, ValueRange range, bool hasFigures)
{
    if (!hasFigures) {
        return ",,,";
    }
    const Interval interval = ClippedInterval95(stats, range);
    return CsvText(stats.Mean()) + ',' + CsvText(stats.StdDev()) + ',' + CsvText(interval.low) +
           ',' + CsvText(interval.high);
}

void WriteSummaryRow(AtomicFile& file, const PointSummary& summary)
{
    const PointTally& runs = summary.runs;
    std::ostringstream out;
    out << summary.point << ',' << summary.factors << ',' << runs.Ended() << ',' << runs.Failed()
        << ',' << FiguresFields(runs.Efficiency(), EfficiencyRange, runs.HasFigures()) << ','
        << FiguresFields(runs.Survival(), SurvivalRange, runs.HasFigures()) << ',' << runs.Capped()
        << '\n';
    file.Write(out.str());
}

// Calls `done` for each point's summary, points in order (the store streams them so).
void SummarizePoints(const StoreReader& store,
                     const std::function<void(const PointSummary&, const StoredRun&)>& done)
{
    PointSummary current;
    StoredRun last;
    store.ForEachRun([&](const StoredRun& run) {
        if (run.row.point != current.point) {
            if (current.point >= 0) {
                done(current, last);
            }
            current = PointSummary{};
            current.point = run.row.point;
            current.factors = CsvFields(FactorColumns(), run.row);
        }
        current.runs.Add(run.row.outcome);
        last = run;
    });
    if (current.point >= 0) {
        done(current, last);
    }
}

} // namespace

void WriteRunsCsv(const StoreReader& store, const std::string& path)
{
    AtomicFile file(path);
    file.Write(CsvHeader(RecordColumns()) + '\n');
    store.ForEachRun(
        [&file](const StoredRun& run) { file.Write(CsvFields(RecordColumns(), run.row) + '\n'); });
    file.Commit();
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

std::vector<EfficiencySeries> EfficiencyByRation(const StoreReader& store)
{
    std::map<std::string, EfficiencySeries> byLabel;
    std::vector<std::string> order;
    SummarizePoints(store, [&](const PointSummary& summary, const StoredRun& run) {
        const PointTally& runs = summary.runs;
        if (runs.Ended() + runs.Capped() == 0) {
            return;
        }
        const PlanPoint& p = run.row.values;
        std::string label =
            run.landscape + ", " + run.move + ", population " + std::to_string(p.population);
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
        EfficiencySeries& one = byLabel[label];
        std::sort(one.points.begin(), one.points.end(),
                  [](const auto& a, const auto& b) { return a.ration < b.ration; });
        series.push_back(std::move(one));
    }
    return series;
}

} // namespace morvale
