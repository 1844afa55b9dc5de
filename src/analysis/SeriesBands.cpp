/*
 * Joins replicates observed at different iterations into one band. The first pass gives each
 * replicate a start row and collects the union of the iterations; the second walks that union
 * upwards with one cursor per replicate, so a replicate without a row at an iteration counts with
 * its latest earlier one. This needs each replicate's rows in iteration order.
 */
#include "analysis/SeriesBands.hpp"

#include "analysis/Summary.hpp"

#include <algorithm>
#include <set>

namespace morvale {

SeriesBand BandOverReplicates(std::string label, const std::vector<ReplicateSeries>& given)
{
    // Each replicate's rows after a row for its start.
    std::vector<std::vector<SeriesRow>> replicates;
    // The set drops duplicates and iterates in ascending order, which the forward-only cursors
    // below depend on.
    std::set<std::int32_t> iterations{0};
    // No replicate has more agents than it started with, nor more food than it began with.
    std::int32_t mostLiving = 0;
    std::int64_t mostFood = 0;
    for (const ReplicateSeries& replicate : given) {
        mostLiving = std::max(mostLiving, std::min(replicate.population, MaxAgents));
        mostFood = std::max(mostFood, replicate.beginFood);
        SeriesRow start;
        start.living = std::min(replicate.population, MaxAgents);
        start.totalFood = replicate.beginFood;
        std::vector<SeriesRow>& rows = replicates.emplace_back(1, start);
        for (const SeriesRow& row : replicate.rows) {
            // The start row already stands for iteration 0, so a recorded row for it is left out.
            if (row.iteration > 0) {
                rows.push_back(row);
                iterations.insert(row.iteration);
            }
        }
    }
    SeriesBand band;
    band.label = std::move(label);
    // Where each replicate stands: the index of its last row at or before the iteration.
    std::vector<std::size_t> at(replicates.size(), 0);
    for (const std::int32_t iteration : iterations) {
        RunningStats living;
        RunningStats food;
        for (std::size_t r = 0; r < replicates.size(); ++r) {
            const std::vector<SeriesRow>& rows = replicates[r];
            // With rows at 0, 10 and 30, iteration 20 stays on the row of 10; from 30 on the
            // cursor rests on the last row.
            while (at[r] + 1 < rows.size() && rows[at[r] + 1].iteration <= iteration) {
                ++at[r];
            }
            living.Add(rows[at[r]].living);
            food.Add(static_cast<double>(rows[at[r]].totalFood));
        }
        // Without replicates iteration 0 is still in the set, and skipping it leaves the band
        // without points.
        if (living.Count() == 0) {
            continue;
        }
        // For a single replicate both halves are 0, so the band closes onto the mean.
        const double livingHalf = living.HalfInterval95();
        const double foodHalf = food.HalfInterval95();
        band.points.push_back(
            {static_cast<double>(iteration) / IterationsPerDay, living.Mean(),
             std::max(living.Mean() - livingHalf, 0.0),
             std::min(living.Mean() + livingHalf, static_cast<double>(mostLiving)), food.Mean(),
             std::max(food.Mean() - foodHalf, 0.0),
             std::min(food.Mean() + foodHalf, static_cast<double>(mostFood))});
    }
    return band;
}

} // namespace morvale
