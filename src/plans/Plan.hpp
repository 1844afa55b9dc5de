// An experiment's plan: a base seed, replicates per point, an iteration limit, factors, and a
// design that makes points of them (the full grid unless [design] names another, Design.hpp).
// Parsed from TOML or JSON with every mistake reported by key and line before any run starts.
// Plain data; safe to share read-only between threads.
#pragma once

#include "engine/SeriesRecorder.hpp"
#include "plans/Design.hpp"
#include "plans/Limits.hpp"
#include "plans/PlanError.hpp"
#include "plans/Search.hpp"
#include "records/PlanPoint.hpp"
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
inline constexpr std::int32_t HighestRation = static_cast<std::int32_t>(limits::Ration.highest);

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
    // What a search plan seeks ([search]); its runs have search->Slots() replicates each.
    std::optional<PlanSearch> search;
    // A search's candidates so far, the points of the runs it asks for, in the order the search
    // first met them; none for a plan whose points come from its factors or design.
    std::shared_ptr<const std::vector<PlanPoint>> listedPoints;
    // Where each picture path is first named, for messages: "p.toml: line 9: factors.fall".
    std::map<std::string, std::string> pictureSources;
    // Hash of the plan's meaning (not its comments or layout): 16 hexadecimal digits.
    std::string hash;
};

// Parses and checks a plan within the limits above. `sourceName` (the file's name) starts every
// message.
Plan ParsePlan(const std::string& text, const std::string& sourceName);

// The commented example that `morvale-cli experiment --template` prints.
std::string PlanTemplate();

// A grid's points are numbered in the order of the factors above, ration varying fastest; a
// design's as DesignTable numbers them; a search's as listed (none before it lists any). Counts
// above MostRunsInAPlan come back as MostRunsInAPlan + 1, which no parsed plan has.
std::int64_t PointCount(const Plan& plan);
// How many values each factor has, in the order of Factors().
std::vector<std::size_t> FactorValueCounts(const PlanFactors& factors);
PlanPoint PointAt(const Plan& plan, std::int64_t point);
// The point whose factors stand at the given value indices (one per factor, Factors() order).
PlanPoint PointOfLevels(const PlanFactors& factors, const std::vector<std::int64_t>& level);
// Runs are numbered point * replicates + replicate - 1; replicates count from 1.
std::int64_t RunCount(const Plan& plan);

} // namespace morvale
