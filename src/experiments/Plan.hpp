// An experiment's plan: a base seed, replicates per point, an iteration limit, factors, and a
// design that makes points of them (the full grid unless [design] names another, Design.hpp).
// Parsed from TOML or JSON with every mistake reported by key and line before any run starts.
// Plain data; safe to share read-only between threads.
#pragma once

#include "engine/SeriesRecorder.hpp"
#include "experiments/Design.hpp"
#include "world/Errors.hpp"
#include "world/World.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvale {

// A plan that cannot be used; the message names the key and its line.
class PlanError : public InputError {
public:
    using InputError::InputError;
};

// Every factor's values, each list non-empty. Pictures hold file paths; "" is no picture.
struct PlanFactors {
    std::vector<std::int32_t> landscape{0};
    std::vector<std::int32_t> move{0};
    std::vector<std::int32_t> population{10};
    std::vector<std::int32_t> patches{1};
    std::vector<std::int32_t> width{15};
    std::array<std::vector<std::string>, SeasonCount> pictures{{{""}, {""}, {""}, {""}}};
    std::vector<std::int32_t> ration{1};
};

inline constexpr std::int32_t DefaultMaxIterations = 100000;
inline constexpr std::int32_t HighestRation = 100;
// The Patches landscape's factors: at least one patch, and a width of 0 heaps a patch on one cell.
inline constexpr std::int32_t FewestPatches = 1;
inline constexpr std::int32_t MostPatches = 1000000;
inline constexpr std::int32_t MostPatchWidth = 1000000;

// The limits of a plan, checked before anything is expanded or run. A plan longer than
// MostPlanBytes is refused unread; a list or range of more than MostValuesInAFactor values, and a
// plan of more than MostRunsInAPlan runs (points x replicates), are refused with their size.
inline constexpr std::int64_t MostPlanBytes = 1024 * 1024;
inline constexpr std::int64_t MostValuesInAFactor = 100000;
inline constexpr std::int64_t MostRunsInAPlan = 1000000;
// Tables, lists and ranges inside one another; a plan needs three.
inline constexpr int MostPlanNesting = 16;

struct Plan {
    std::int64_t seed = 0;
    std::int32_t replicates = 1;
    // A run still going after this iteration is stopped and marked; none means no limit.
    std::optional<std::int32_t> maxIterations = DefaultMaxIterations;
    PlanFactors factors;
    PlanDesign design;
    // The design's rows, drawn once when the plan is read; none for a grid.
    std::shared_ptr<const DesignTable> designTable;
    // What every run records besides its figures ([record]: every, agents); unset when the
    // plan has no [record] table, and then no series is kept.
    std::optional<RecordSettings> record;
    // Where each picture path is first named, for messages: "p.toml: line 9: factors.fall".
    std::map<std::string, std::string> pictureSources;
    // Hash of the plan's meaning (not its comments or layout): 16 hexadecimal digits.
    std::string hash;
};

// One combination of factor values.
struct PlanPoint {
    std::int32_t landscape = 0;
    std::int32_t move = 0;
    std::int32_t population = 10;
    std::int32_t patches = 1;
    std::int32_t width = 15;
    std::array<std::string, SeasonCount> pictures{};
    std::int32_t ration = 1;
};

// Parses and checks a plan within the limits above. `sourceName` (the file's name) starts every
// message.
Plan ParsePlan(const std::string& text, const std::string& sourceName);

// The commented example that `morvale-cli experiment --template` prints.
std::string PlanTemplate();

// A grid's points are numbered in the order of the factors above, ration varying fastest; a
// design's as DesignTable numbers them. Counts above MostRunsInAPlan come back as
// MostRunsInAPlan + 1, which no parsed plan has.
std::int64_t PointCount(const Plan& plan);
// How many values each factor has, in the order of Factors().
std::vector<std::size_t> FactorValueCounts(const PlanFactors& factors);
PlanPoint PointAt(const Plan& plan, std::int64_t point);
// Runs are numbered point * replicates + replicate - 1; replicates count from 1.
std::int64_t RunCount(const Plan& plan);

// The seed of one run: from the base seed, the point's factor values and the replicate only,
// so it never depends on the order of the plan's lists, the workers or a resumption. It is the
// second that `morvale-cli run --seed` takes (0 to 2^32 - 1).
std::int64_t ExperimentRunSeed(std::int64_t baseSeed, const PlanPoint& point,
                               std::int32_t replicate);

} // namespace morvale
