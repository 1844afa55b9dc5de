/*
 * Gives Python two plan operations: listing a plan's points as a DataFrame, and merging stores
 * with the outcome as a dict. Both follow one pattern: Python arguments become plain C++ text
 * first, the driver call runs through WithoutGil on that text alone, and its result is turned into
 * Python objects afterwards.
 */
#include "PlanFunctions.hpp"

#include "Conversions.hpp"
#include "PlanDict.hpp"
#include "WithoutGil.hpp"
#include "drive/StoredPlan.hpp"
#include "plans/Shards.hpp"
#include "store/StoreMerge.hpp"

#include <string>
#include <vector>

namespace morvale::python {

namespace {

// A plan dict, or a plan file as the command line reads it.
drive::PlanText PlanOf(const py::object& plan)
{
    if (py::isinstance<py::dict>(plan)) {
        // A dict has no file, so it goes under the name plan.json, whose ending agrees with the
        // JSON text beside it.
        return {PlanDictJson(plan.cast<py::dict>()), "plan.json"};
    }
    return drive::ReadPlan(PathText(plan));
}

// `morvale-cli experiment --list-points`'s CSV read by pandas: the same text, so the same data.
py::object PlanPoints(const py::object& plan)
{
    const drive::PlanText text = PlanOf(plan);
    const std::string csv = WithoutGil([&](drive::Watcher&) { return drive::PlanPointsCsv(text); });
    // With keep_default_na off, pandas leaves an empty field or a text such as NA as text instead
    // of turning it into NaN.
    return py::module_::import("pandas").attr("read_csv")(
        py::module_::import("io").attr("StringIO")(csv), py::arg("keep_default_na") = false);
}

py::dict Merge(const py::object& out, const std::vector<py::object>& stores)
{
    const std::string outPath = PathText(out);
    std::vector<std::string> paths;
    for (const py::object& store : stores) {
        // All paths are converted before the merge starts, so an argument that fails here does so
        // before `out` is touched.
        paths.push_back(PathText(store));
    }
    const MergeReport report =
        WithoutGil([&](drive::Watcher&) { return MergeStores(outPath, paths); });
    // This list goes out as missing_shards; the key missing holds the report's own count. A slice
    // lacking 40 runs is one entry here, with runs 40.
    py::list missing;
    for (const MissingShard& shard : report.missingShards) {
        py::dict slice;
        slice["shard"] = ShardName(shard.shard);
        slice["runs"] = shard.runs;
        slice["store"] = shard.store;
        missing.append(slice);
    }
    py::dict result;
    result["total"] = report.total;
    result["merged"] = report.merged;
    result["duplicates"] = report.duplicates;
    result["missing"] = report.missing;
    result["plan_path"] = report.planPath;
    result["missing_shards"] = missing;
    return result;
}

} // namespace

void AddPlanFunctions(py::module_& module)
{
    using py::arg;
    module.def("plan_points", &PlanPoints, arg("plan"),
               "The plan's points without running them, as `morvale-cli experiment PLAN "
               "--list-points` prints them: a pandas DataFrame with point and the factor "
               "columns. `plan` is a plan file or a dict, as for experiment().");
    module.def("merge", &Merge, arg("out"), arg("stores"),
               "Joins run stores of one plan (its shards' stores, say) into the store `out`, as "
               "`morvale-cli merge OUT STORE...`: every run once, a run that differs "
               "between stores refused, and an existing `out` replaced only when the merge holds "
               "all its runs. Returns a dict: total (runs in the plan), merged, duplicates "
               "(identical rows found again), missing, plan_path and missing_shards (a dict per "
               "slice that holds missing runs: shard 'I/N', runs, store). A store that cannot be "
               "used or a run that differs raises OSError.");
}

} // namespace morvale::python
