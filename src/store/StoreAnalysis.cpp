/*
 * Reduces a store's runs to one mean outcome per point of its plan and hands those means, with the
 * plan read from the same store, to the sensitivity analysis. Input that cannot give such means is
 * refused with InputError before the analysis starts: a text outcome, a search's store, a run
 * beyond the plan's points, or a point with no finished run. The finished report can then be
 * turned into CSV text.
 */
#include "store/StoreAnalysis.hpp"

#include "analysis/Sensitivity.hpp"
#include "store/RecordCsv.hpp"

#include <algorithm>
#include <vector>

namespace morvale {

namespace {

std::size_t NumericOutcome(const std::string& name)
{
    const std::optional<std::size_t> outcome = OutcomeIndex(name);
    if (!outcome || OutcomeColumn(*outcome).kind == ColumnKind::Text) {
        throw InputError("'" + name +
                         "' is no numeric outcome; choose one of: " + NumericOutcomeNames());
    }
    return *outcome;
}

// Widens a whole number to double. A value that holds neither number type makes std::get throw
// std::bad_variant_access, so pass only columns that NumericOutcome has accepted.
double AsNumber(const ColumnValue& value)
{
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*whole);
    }
    return std::get<double>(value);
}

std::string OptionalNumber(const std::optional<double>& value)
{
    return value ? CsvText(*value) : "";
}

} // namespace

std::string NumericOutcomeNames()
{
    std::string names;
    for (std::size_t outcome = 0; outcome < OutcomeCount(); ++outcome) {
        if (OutcomeColumn(outcome).kind != ColumnKind::Text) {
            names += (names.empty() ? "" : ", ") + std::string(OutcomeName(outcome));
        }
    }
    return names;
}

StoreAnalysis AnalyseStore(const StoreReader& store, const std::string& outcome)
{
    const std::size_t outcomeIndex = NumericOutcome(outcome);
    const Plan plan = store.ParsedPlan();
    if (plan.search) {
        throw InputError(store.Path() + " holds a search, whose points follow no design to "
                                        "analyse; export --evaluations-csv and --best-csv give "
                                        "what it found");
    }
    const auto points = static_cast<std::size_t>(PointCount(plan));
    std::vector<double> sums(points, 0.0);
    std::vector<std::int64_t> counts(points, 0);
    StoreAnalysis analysis;
    analysis.outcome = outcome;
    store.ForEachRun([&](const StoredRun& run) {
        // Failed runs leave before their point or outcome is read, so a point whose runs all
        // failed still counts as missing below.
        if (!run.row.outcome.error.empty()) {
            ++analysis.failed;
            return;
        }
        const auto point = static_cast<std::size_t>(run.row.point);
        // A negative point becomes a huge size_t in the cast, so this one test guards both ends of
        // the vectors.
        if (point >= points) {
            throw InputError("the store holds a run of point " + std::to_string(point) +
                             ", beyond its plan's " + std::to_string(points) + " points");
        }
        sums[point] += AsNumber(OutcomeColumn(outcomeIndex).read(run.row));
        ++counts[point];
        ++analysis.runs;
        // A capped run is averaged like the others; this count only tells how many of them there
        // were.
        analysis.censored += run.row.outcome.hitMaxIterations ? 1 : 0;
    });
    const auto missing = std::count(counts.begin(), counts.end(), 0);
    if (missing > 0) {
        throw InputError(std::to_string(missing) + " of the plan's " + std::to_string(points) +
                         " points have no finished run; run the experiment again to finish it "
                         "before the analysis");
    }
    // Each count is at least 1 by now, so the division is defined: outcomes 10 and 14 sum to 24
    // and give the mean 12.
    for (std::size_t point = 0; point < points; ++point) {
        sums[point] /= static_cast<double>(counts[point]);
    }
    analysis.report = AnalysePlan(plan, sums);
    return analysis;
}

std::string SensitivityCsv(const StoreAnalysis& analysis)
{
    std::string text = "group,measure,factor,estimate,low,high\n";
    for (const SensitivityRow& row : analysis.report.rows) {
        // A missing bound leaves its field empty but keeps its comma, so the row still has the
        // header's six fields.
        text += CsvText(row.group) + ',' + row.measure + ',' + CsvText(row.factor) + ',' +
                CsvText(row.estimate) + ',' + OptionalNumber(row.low) + ',' +
                OptionalNumber(row.high) + '\n';
    }
    return text;
}

} // namespace morvale
