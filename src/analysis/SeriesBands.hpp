// The series of one point of a plan over its replicates: at each iteration any replicate
// observed, the mean living agents and food with their 95% intervals, clipped to what each can
// take: 0 to the largest population of the replicates, and 0 to the most food one began with. Every
// replicate counts from its start (iteration 0: its population and begin food) and, once it has
// ended, with its last row (no agent comes back to life, no food grows). What the series plot
// draws. Pure functions; any thread.
#pragma once

#include "engine/SeriesRecorder.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

struct SeriesBand {
    std::string label;
    std::int64_t point = -1; // the plan's point whose replicates the band is over
    struct Point {
        double day = 0; // iteration / IterationsPerDay, with its fraction
        double livingMean = 0;
        double livingLow = 0;
        double livingHigh = 0;
        double foodMean = 0;
        double foodLow = 0;
        double foodHigh = 0;
    };
    std::vector<Point> points;
};

// How a replicate starts, and its rows in iteration order.
struct ReplicateSeries {
    std::int32_t population = 0;
    std::int64_t beginFood = 0;
    std::vector<SeriesRow> rows;
};

SeriesBand BandOverReplicates(std::string label, const std::vector<ReplicateSeries>& replicates);

} // namespace morvale
