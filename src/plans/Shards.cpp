#include "plans/Shards.hpp"

#include "world/Errors.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace morvale {

namespace {

// The whole of `text` as a number from 1 to MostShards, or 0 when it is not one.
std::int32_t WholeNumber(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > MostShards) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// A run without an iteration limit is costed as if it stopped here.
constexpr double UnlimitedIterations = 1e9;
// In agent steps, what an iteration costs beside its agents, and a run's set-up.
constexpr double IterationOverhead = 6;
constexpr double SetUpCost = 8000;

} // namespace

Shard ParseShard(const std::string& text)
{
    const std::string::size_type slash = text.find('/');
    const std::string given = "--shard " + text + ": ";
    if (slash == std::string::npos) {
        throw InputError(given + "give the shard as I/N, the I-th of N slices (such as 2/8)");
    }
    const std::int32_t count = WholeNumber(std::string_view(text).substr(slash + 1));
    if (count == 0) {
        throw InputError(given + "the number of shards N must be a whole number from 1 to " +
                         std::to_string(MostShards));
    }
    const std::int32_t index = WholeNumber(std::string_view(text).substr(0, slash));
    if (index == 0 || index > count) {
        throw InputError(given + "the shard I must be a whole number from 1 to N (" +
                         std::to_string(count) + ")");
    }
    return {index, count};
}

std::string ShardName(const Shard& shard)
{
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

double ExpectedRunCost(const Plan& plan, const PlanPoint& point)
{
    const double limit =
        plan.maxIterations ? static_cast<double>(*plan.maxIterations) + 1 : UnlimitedIterations;
    // Measured on the formula landscapes with the maximum-food rule: iterations fall about with
    // the cube of the ration (ration 8 lasts some 2,000 iterations, 16 some 300), and ration 0
    // never starves. An iteration costs about as much as six agent steps beside its agents'
    // own, and a run's set-up (landscape, placing) about 8,000.
    const double ration = point.ration;
    const double iterations =
        ration > 0 ? std::min(limit, 1e6 / (ration * ration * ration)) : limit;
    return (iterations * (point.population + IterationOverhead)) + SetUpCost;
}

std::vector<std::int32_t> SliceOfEveryRun(const Plan& plan, std::int32_t count)
{
    const std::int64_t points = PointCount(plan);
    std::vector<double> cost(static_cast<std::size_t>(points));
    for (std::int64_t point = 0; point < points; ++point) {
        cost[static_cast<std::size_t>(point)] = ExpectedRunCost(plan, PointAt(plan, point));
    }
    std::vector<std::int64_t> order(static_cast<std::size_t>(points));
    std::iota(order.begin(), order.end(), 0);
    // A point's replicates cost alike and have consecutive run numbers: sorting the points (ties
    // by point) sorts the runs (ties by run).
    std::stable_sort(order.begin(), order.end(), [&cost](std::int64_t a, std::int64_t b) {
        return cost[static_cast<std::size_t>(a)] > cost[static_cast<std::size_t>(b)];
    });
    const std::int64_t replicates = plan.replicates;
    std::vector<std::int32_t> slice(static_cast<std::size_t>(points * replicates));
    std::int64_t dealt = 0;
    for (const std::int64_t point : order) {
        for (std::int64_t replicate = 0; replicate < replicates; ++replicate, ++dealt) {
            const auto place = static_cast<std::int32_t>(dealt % count);
            const bool forward = (dealt / count) % 2 == 0;
            slice[static_cast<std::size_t>(point * replicates + replicate)] =
                forward ? place : count - 1 - place;
        }
    }
    return slice;
}

std::vector<std::int64_t> RunsOfShard(const Plan& plan, const Shard& shard)
{
    const std::vector<std::int32_t> slice = SliceOfEveryRun(plan, shard.count);
    std::vector<std::int64_t> runs;
    for (std::size_t run = 0; run < slice.size(); ++run) {
        if (slice[run] == shard.index - 1) {
            runs.push_back(static_cast<std::int64_t>(run));
        }
    }
    return runs;
}

} // namespace morvale
