/*
 * Registers the `analyse` subcommand and carries it out: one analysis of a stored design becomes a
 * text table and, on request, a CSV file and a PNG bar chart. CLI11 fills the options while it
 * parses, so registration comes before the parse and the command itself after it. The analysis is
 * computed once and each output reads that same result. The chart needs a further step, which
 * turns the flat list of rows into series of equal length over shared categories.
 */
#include "AnalyseCommand.hpp"

#include "CommandLineDocs.hpp"
#include "PicturesAndPlots.hpp"
#include "drive/StoredPlan.hpp"
#include "export/AtomicFile.hpp"
#include "store/StoreAnalysis.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

namespace morvale::cli {

namespace {

std::string Figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

void PrintReport(const StoreAnalysis& analysis, const std::string& store, std::ostream& out)
{
    out << "analyse: " << analysis.outcome << " of " << store << " (" << analysis.report.design
        << " design, " << analysis.runs << " runs";
    // The two counts appear only when above zero, as in "(grid design, 120 runs, 3 stopped at the
    // iteration limit)".
    if (analysis.censored > 0) {
        out << ", " << analysis.censored << " stopped at the iteration limit";
    }
    if (analysis.failed > 0) {
        out << ", " << analysis.failed << " failed and left out";
    }
    out << ")\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-24s %-12s %-22s %9s %9s %9s\n", "group", "measure",
                  "factor", "estimate", "low", "high");
    out << line;
    for (const SensitivityRow& row : analysis.report.rows) {
        // Uses the same column widths as the heading above, so change both together. The strings
        // Figure returns live until this call ends, which keeps their c_str() pointers valid; a
        // missing bound prints as blanks.
        std::snprintf(line, sizeof line, "%-24s %-12s %-22s %9s %9s %9s\n",
                      row.group.empty() ? "-" : row.group.c_str(), row.measure.c_str(),
                      row.factor.empty() ? "-" : row.factor.c_str(), Figure(row.estimate).c_str(),
                      row.low ? Figure(*row.low).c_str() : "",
                      row.high ? Figure(*row.high).c_str() : "");
        out << line;
    }
    if (const std::optional<SensitivityRow> dominant = DominantFactor(analysis.report)) {
        out << "dominant factor: " << dominant->factor << " (" << dominant->measure << ' '
            << Figure(dominant->estimate)
            << (dominant->group.empty() ? "" : " with " + dominant->group) << ")\n";
    }
}

// "ration, cone": the factor, and the crossed values of its group without their names.
std::string CategoryOf(const SensitivityRow& row)
{
    std::string category = row.factor.empty() ? "higher order" : row.factor;
    std::size_t at = 0;
    while (at < row.group.size()) {
        // The last pair has no ';' after it, so find gives npos and min turns that into the end of
        // the text. For "landscape=cone;population=10" the first pass has end 14 and equals 9 and
        // takes 4 characters from 10, "cone"; the second starts at 15 and takes "10".
        const std::size_t end = std::min(row.group.find(';', at), row.group.size());
        const std::size_t equals = row.group.find('=', at);
        category += ", " + row.group.substr(equals + 1, end - equals - 1);
        at = end + 1;
    }
    return category;
}

std::string SeriesName(const std::string& measure)
{
    if (measure == "first_order") {
        return "first order";
    }
    if (measure == "mu_star") {
        return "mu*";
    }
    return measure == "main" ? "share of variance" : measure;
}

// One bar per factor (and group), one series per measure that has one.
BarChart ChartOf(const StoreAnalysis& analysis)
{
    BarChart chart;
    chart.title = "Sensitivity of " + analysis.outcome + " (" + analysis.report.design + " design)";
    const std::string& design = analysis.report.design;
    chart.valueLabel = design == "grid"     ? "share of variance"
                       : design == "morris" ? "elementary effect per unit of a factor's range"
                                            : "Sobol' index";
    // These map a key to its index in the chart's vectors, not to an element's address, because
    // the vectors still grow in this pass. Bars and series keep the order in which the rows first
    // name them.
    std::map<std::string, std::size_t> seriesOf;
    std::map<std::string, std::size_t> categoryOf;
    for (const SensitivityRow& row : analysis.report.rows) {
        const std::string category = CategoryOf(row);
        // Pair and rest rows join the main series, so they stand beside the main effects as shares
        // of variance. The second pass must fold them the same way to find its series.
        const std::string measure =
            row.measure == "pair" || row.measure == "rest" ? "main" : row.measure;
        if (!categoryOf.count(category)) {
            categoryOf[category] = chart.categories.size();
            chart.categories.push_back(category);
        }
        if (!seriesOf.count(measure)) {
            seriesOf[measure] = chart.series.size();
            chart.series.push_back({SeriesName(measure), {}, {}, {}});
        }
    }
    // Sized only now that the number of categories is final. A category without a row for some
    // measure keeps 0 there, so the values stay aligned with the categories.
    for (BarSeries& series : chart.series) {
        series.values.assign(chart.categories.size(), 0.0);
        series.low.assign(chart.categories.size(), 0.0);
        series.high.assign(chart.categories.size(), 0.0);
    }
    bool intervals = false;
    for (const SensitivityRow& row : analysis.report.rows) {
        const std::string category = CategoryOf(row);
        const std::string measure =
            row.measure == "pair" || row.measure == "rest" ? "main" : row.measure;
        // The first pass entered each key, so these lookups find an existing index and insert
        // nothing. Two rows with the same category and measure share one slot, and the later one
        // stays.
        BarSeries& series = chart.series[seriesOf[measure]];
        const std::size_t at = categoryOf[category];
        series.values[at] = row.estimate;
        // A row without bounds gets an interval of no length: an estimate of 0.4 gives low 0.4 and
        // high 0.4.
        series.low[at] = row.low.value_or(row.estimate);
        series.high[at] = row.high.value_or(row.estimate);
        intervals = intervals || row.low.has_value();
    }
    // When no row has a low bound, the chart carries empty interval lists instead of intervals of
    // no length.
    if (!intervals) {
        for (BarSeries& series : chart.series) {
            series.low.clear();
            series.high.clear();
        }
    }
    return chart;
}

} // namespace

// CLI11 keeps references to the fields of `options` and writes to them during the parse, so the
// struct must outlive it. The app owns the returned subcommand.
CLI::App* AddAnalyseCommand(CLI::App& app, AnalyseCliOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "analyse", "sensitivity of an outcome to the factors of a run store's design");
    command->add_option("store", options.store, "the run store")->required()->type_name(FileValue);
    command
        ->add_option("--outcome", options.outcome,
                     "the outcome to analyse (default efficiency): " + NumericOutcomeNames())
        ->type_name("OUTCOME");
    command
        ->add_option("--csv", options.csv,
                     "write the table here (group, measure, factor, estimate, low, high)")
        ->type_name(FileValue);
    command->add_option("--plot", options.plot, "draw the indices as a bar chart into this PNG")
        ->type_name(FileValue);
    return command;
}

void AnalyseCommand(const AnalyseCliOptions& options, std::ostream& out)
{
    const StoreAnalysis analysis = drive::AnalyseStoredRuns(options.store, options.outcome);
    PrintReport(analysis, options.store, out);
    // An empty path means the option was not given. The report is already printed by now, so a
    // failure to write either file does not lose it.
    if (!options.csv.empty()) {
        WriteFileAtomically(options.csv, SensitivityCsv(analysis));
    }
    if (!options.plot.empty()) {
        PlotBarChart(ChartOf(analysis), options.plot);
    }
}

} // namespace morvale::cli
