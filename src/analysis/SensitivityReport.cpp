/*
 * Turns one mean output per plan point into labelled rows of sensitivity figures. AnalysePlan
 * checks the number of outputs and picks the route: a full grid goes through AnalyseGrid in one
 * piece, while a sampled design is cut into equal slices, one per crossing, each labelled by
 * GroupLabel and handed to AnalyseBlock. Both append to the one report passed by reference, so row
 * order is call order. DominantFactor later picks rows by their measure text, so the names written
 * here and those it compares must stay the same.
 */
#include "analysis/SensitivityReport.hpp"

#include "analysis/Sensitivity.hpp"

#include <algorithm>

namespace morvale {

namespace {

std::string ValueText(const PlanPoint& point, Factor factor)
{
    // There is no default case, so a factor that is not listed ends up at the pictures lookup
    // below.
    switch (factor) {
    case Factor::Landscape:
        return LandscapeName(point.landscape);
    case Factor::Move:
        return MoveName(point.move);
    case Factor::Population:
        return std::to_string(point.population);
    case Factor::Patches:
        return std::to_string(point.patches);
    case Factor::Width:
        return std::to_string(point.width);
    case Factor::Ration:
        return std::to_string(point.ration);
    case Factor::Fall:
    case Factor::Winter:
    case Factor::Spring:
    case Factor::Summer:
        break;
    }
    // The four seasons share one array, indexed by distance from Fall: Fall reads element 0. They
    // must stay consecutive in Factor, with Fall first and in the array's order.
    return point
        .pictures[static_cast<std::size_t>(factor) - static_cast<std::size_t>(Factor::Fall)];
}

// "landscape=cone;move=random": the crossed factors' values at a point.
std::string GroupLabel(const DesignTable& table, const PlanPoint& point)
{
    std::string label;
    for (const Factor factor : table.crossed) {
        // The separator goes before each part but the first, so a single crossed factor gives no
        // semicolon and a table with none gives an empty label.
        if (!label.empty()) {
            label += ';';
        }
        label += FactorName(factor);
        label += '=';
        label += ValueText(point, factor);
    }
    return label;
}

SensitivityRow Row(const std::string& group, const std::string& measure, const std::string& factor,
                   const Estimate& estimate)
{
    return {group, measure, factor, estimate.value, estimate.low, estimate.high};
}

// Expects the means of the whole grid in point order. The varying factors' levels and names are
// collected side by side, so one index serves both.
void AnalyseGrid(const Plan& plan, std::span<const double> pointMeans, SensitivityReport& report)
{
    // Factors of one value are constants; the grid's order, last fastest, holds without them.
    const std::vector<std::size_t> counts = FactorValueCounts(plan.factors);
    std::vector<std::int64_t> levels;
    std::vector<std::string> names;
    for (std::size_t f = 0; f < counts.size(); ++f) {
        // With value counts 1, 3 and 2, levels becomes 3, 2 and names holds the second and third
        // factors, which still describes the same six points.
        if (counts[f] > 1) {
            levels.push_back(static_cast<std::int64_t>(counts[f]));
            names.push_back(Factors().Names()[f]);
        }
    }
    if (levels.empty()) {
        throw SensitivityError("the grid varies no factor; there is nothing to apportion");
    }
    // The indices in the result count the varying factors alone, so they are looked up in names
    // and not in the plan's full list.
    const VarianceShares shares = DecomposeGridVariance(pointMeans, levels);
    for (std::size_t f = 0; f < names.size(); ++f) {
        // A grid has no crossed groups and its shares carry no interval, hence the empty group and
        // the two missing bounds.
        report.rows.push_back({"", "main", names[f], shares.main[f], std::nullopt, std::nullopt});
    }
    for (const VarianceShares::Pair& pair : shares.pairs) {
        report.rows.push_back({"", "pair", names[pair.first] + ':' + names[pair.second], pair.share,
                               std::nullopt, std::nullopt});
    }
    report.rows.push_back({"", "rest", "", shares.rest, std::nullopt, std::nullopt});
}

// One group's block of rows: the design once, for one combination of the crossed factors.
void AnalyseBlock(const Plan& plan, const std::string& group, std::span<const double> outputs,
                  SensitivityReport& report)
{
    // The table must be present for each design that gets here; AnalysePlan reads the slice bounds
    // from the same one.
    const DesignTable& table = *plan.designTable;
    if (plan.design.kind == DesignKind::Sobol) {
        const SobolIndices indices =
            EstimateSobolIndices(outputs, plan.design.samples, table.sampled.size());
        for (std::size_t f = 0; f < table.sampled.size(); ++f) {
            report.rows.push_back(
                Row(group, "first_order", FactorName(table.sampled[f]), indices.firstOrder[f]));
        }
        // A second loop keeps the block sorted by measure: the first_order rows of all sampled
        // factors, then their total rows.
        for (std::size_t f = 0; f < table.sampled.size(); ++f) {
            report.rows.push_back(
                Row(group, "total", FactorName(table.sampled[f]), indices.total[f]));
        }
        return;
    }
    // Whatever is not Sobol is taken as Morris here, which holds because AnalysePlan has already
    // dealt with the other two kinds. The estimator needs the unit design as well as the outputs.
    const std::vector<MorrisMeasures> measures = EstimateMorris(outputs, table.unit);
    for (std::size_t f = 0; f < table.sampled.size(); ++f) {
        report.rows.push_back(
            Row(group, "mu_star", FactorName(table.sampled[f]), measures[f].muStar));
    }
    for (std::size_t f = 0; f < table.sampled.size(); ++f) {
        report.rows.push_back(Row(group, "sigma", FactorName(table.sampled[f]), measures[f].sigma));
    }
}

} // namespace

SensitivityReport AnalysePlan(const Plan& plan, std::span<const double> pointMeans)
{
    SensitivityReport report;
    report.design = DesignKinds().Name(static_cast<std::int32_t>(plan.design.kind));
    // Checked before any estimator runs, since outputs are matched to points by position alone and
    // subspan does no bounds check of its own.
    if (static_cast<std::int64_t>(pointMeans.size()) != PointCount(plan)) {
        throw SensitivityError("the plan has " + std::to_string(PointCount(plan)) +
                               " points, the analysis was given " +
                               std::to_string(pointMeans.size()) + " outputs");
    }
    if (plan.design.kind == DesignKind::FullGrid) {
        AnalyseGrid(plan, pointMeans, report);
        return report;
    }
    if (plan.design.kind == DesignKind::LatinHypercube) {
        throw SensitivityError("a Latin hypercube has no estimator of sensitivity here; use a "
                               "sobol or morris design, or read its runs' CSV");
    }
    const DesignTable& table = *plan.designTable;
    const auto rows = static_cast<std::size_t>(table.unit.rows);
    for (std::int64_t crossing = 0; crossing < table.crossings; ++crossing) {
        // A crossing's points lie together: with 40 rows, crossing 2 starts at point 80 and takes
        // 80 to 119. The crossed factors are constant within it, so its first point is enough for
        // the label.
        const auto first = static_cast<std::size_t>(crossing) * rows;
        AnalyseBlock(plan, GroupLabel(table, PointAt(plan, static_cast<std::int64_t>(first))),
                     pointMeans.subspan(first, rows), report);
    }
    return report;
}

std::optional<SensitivityRow> DominantFactor(const SensitivityReport& report)
{
    std::optional<SensitivityRow> best;
    for (const SensitivityRow& row : report.rows) {
        // A report from AnalysePlan holds just one of these three measures, so the figures
        // compared are of one kind.
        const bool ranks =
            row.measure == "total" || row.measure == "mu_star" || row.measure == "main";
        // The comparison is strict, so the earliest row wins a tie: totals 0.2, 0.6, 0.6 give the
        // second row.
        if (ranks && (!best || row.estimate > best->estimate)) {
            best = row;
        }
    }
    return best;
}

} // namespace morvale
