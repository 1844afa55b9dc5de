#include "drive/StoreFollower.hpp"

#include "plans/Shards.hpp"
#include "store/SearchExport.hpp"
#include "store/SearchTables.hpp"
#include "store/StoreExport.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace morvale::drive {

namespace {

// Long enough to smooth the commits of a writer (a second apart), short enough to follow a
// change of pace.
constexpr double PaceWindowSeconds = 30;

// The most of its time a follower spends making the plots' data.
constexpr double PlotShare = 0.05;

// A search lists its points as it goes, so its plan counts no runs: its bound stands for them.
std::int64_t PlannedRuns(const StoreReader& reader, const Plan& plan)
{
    if (plan.search) {
        return plan.search->RunBound();
    }
    if (const std::optional<StoreShard> held = reader.HeldShard()) {
        return static_cast<std::int64_t>(RunsOfShard(plan, held->shard).size());
    }
    return RunCount(plan);
}

SearchStanding StandingOf(const PlanSearch& search, const std::optional<SearchTables>& tables)
{
    SearchStanding standing;
    standing.generations = search.Generations() + 1;
    standing.budget = search.evaluations;
    if (tables && !tables->evaluations.empty()) {
        standing.generationsDone = tables->evaluations.back().generation + 1;
        standing.evaluations = static_cast<std::int64_t>(tables->evaluations.size());
        standing.rechecked = !tables->best.empty();
    }
    return standing;
}

} // namespace

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StoreFollower::StoreFollower(std::string path, std::function<double()> secondsNow)
    : path_(std::move(path)),
      secondsNow_(secondsNow ? std::move(secondsNow) : std::function<double()>(SteadySeconds))
{
}

std::vector<RunKey> StoreFollower::NewKeys(const StoreReader& reader)
{
    std::vector<RunKey> fresh;
    for (const RunKey& key : reader.RunKeys()) {
        const auto found = known_.find({key.point, key.replicate});
        // A failed run may be stored again by a resume; a run that ended never changes.
        if (found == known_.end() || (found->second && !key.failed)) {
            fresh.push_back(key);
        }
    }
    return fresh;
}

StoreLook StoreFollower::Look()
{
    const double started = secondsNow_();
    // A reader of its own for each look: a store being written is read as its last commit left
    // it, and no connection is held open between looks.
    const StoreReader reader(path_);
    if (!planned_) {
        const Plan plan = reader.ParsedPlan();
        planned_ = PlannedRuns(reader, plan);
        search_ = plan.search;
    }
    StoreLook look;
    look.planned = *planned_;
    look.hasSeries = reader.HasObservations();
    const auto keep = [&](const StoredRun& run) {
        known_[{run.row.point, run.row.replicate}] = !run.row.outcome.error.empty();
        look.runs.push_back(run);
    };
    if (known_.empty()) {
        // The first look reads every row in one pass, far cheaper than row by row.
        reader.ForEachRun(keep);
    } else {
        reader.ForEachRunOf(NewKeys(reader), keep);
    }
    look.stored = static_cast<std::int64_t>(known_.size());
    plotsOwed_ = plotsOwed_ || !look.runs.empty();
    if (search_) {
        look.search = StandingOf(*search_, ReadSearchTables(path_));
        plotsOwed_ = plotsOwed_ || look.search->evaluations != searchEvaluationsSeen_ ||
                     look.search->rechecked != searchRecheckSeen_;
        searchEvaluationsSeen_ = look.search->evaluations;
        searchRecheckSeen_ = look.search->rechecked;
    }
    if (plotsOwed_ && started >= plotsNotBefore_) {
        look.efficiency = EfficiencyByRation(reader);
        if (look.hasSeries) {
            look.series = SeriesBandsByPoint(reader);
        }
        if (look.search && look.search->evaluations > 0) {
            look.convergence = SearchConvergence(reader);
            if (look.search->rechecked && search_->objectives.size() == 2) {
                look.front = SearchFront(reader);
            }
        }
        look.plotsMade = true;
        plotsOwed_ = false;
        plotsNotBefore_ = started + (secondsNow_() - started) / PlotShare;
    }
    return look;
}

void StorePace::Add(double seconds, std::int64_t stored)
{
    looks_.emplace_back(seconds, stored);
    while (looks_.size() > 2 && looks_.back().first - looks_.front().first > PaceWindowSeconds) {
        looks_.pop_front();
    }
}

std::optional<double> StorePace::RunsPerSecond() const
{
    if (looks_.size() < 2) {
        return std::nullopt;
    }
    const double seconds = looks_.back().first - looks_.front().first;
    const auto runs = static_cast<double>(looks_.back().second - looks_.front().second);
    if (seconds <= 0 || runs <= 0) {
        return std::nullopt;
    }
    return runs / seconds;
}

std::optional<double> StorePace::SecondsLeft(std::int64_t planned) const
{
    const std::optional<double> rate = RunsPerSecond();
    if (!rate) {
        return std::nullopt;
    }
    return static_cast<double>(std::max<std::int64_t>(0, planned - looks_.back().second)) / *rate;
}

std::string ClockText(double seconds)
{
    const auto total = static_cast<long long>(std::max(0.0, std::round(seconds)));
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

} // namespace morvale::drive
