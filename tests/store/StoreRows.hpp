// Hand-made rows of a small plan for the store's tests: two rations of Cone, two replicates.
#pragma once

#include "plans/Plan.hpp"
#include "records/RunRecord.hpp"
#include "store/StoreReader.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// Two rations times one landscape give points 0 and 1, and two replicates of each, numbered from
// 1, make four runs in all.
inline const std::string PlanText = "[experiment]\nseed = 2\nreplicates = 2\n[factors]\n"
                                    "ration = [30, 40]\nlandscape = 'cone'\n";

// The ration stays 30 whatever the point, so a test that groups point 1 by ration must set 40
// itself. Equal arguments give equal rows.
inline RunRecord MadeRow(std::int64_t point, std::int32_t replicate, const std::string& error = "")
{
    RunRecord row;
    row.point = point;
    row.replicate = replicate;
    row.values.landscape = 7;
    row.values.ration = 30;
    row.outcome.seed = 1000 + point;
    row.outcome.efficiency = 42;
    row.outcome.error = error;
    return row;
}

inline std::vector<RunRecord> ReadAll(const std::string& path)
{
    std::vector<RunRecord> rows;
    const StoreReader reader(path);
    reader.ForEachRun([&rows](const StoredRun& run) { rows.push_back(run.row); });
    return rows;
}

} // namespace morvale
