#include "drive/Search.hpp"

#include "analysis/Summary.hpp"
#include "drive/SearchMethods.hpp"
#include "records/RecordColumns.hpp"
#include "store/StoreReader.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace morvale::drive {

namespace {

// Thrown out of the method when the search is asked to stop; caught below it.
struct SearchStopped {};

// The worst value a minimised objective takes: that of a candidate with a failed run.
constexpr double Worst = std::numeric_limits<double>::max();

// The outcomes a search reads: its objectives' or its targets', in the plan's order.
std::vector<std::string> OutcomesOf(const PlanSearch& search)
{
    std::vector<std::string> outcomes;
    for (const SearchObjective& objective : search.objectives) {
        outcomes.push_back(objective.outcome);
    }
    for (const SearchTarget& target : search.targets) {
        outcomes.push_back(target.outcome);
    }
    return outcomes;
}

std::vector<std::string> EvaluationFigureNames(const PlanSearch& search)
{
    std::vector<std::string> names;
    for (const std::string& outcome : OutcomesOf(search)) {
        names.push_back(outcome + (search.useQuantile ? "_quantile" : "_mean"));
    }
    if (!search.targets.empty()) {
        names.emplace_back("distance");
    }
    return names;
}

double Statistic(std::vector<double> values, const PlanSearch& search)
{
    if (!search.useQuantile) {
        double sum = 0;
        for (const double value : values) {
            sum += value;
        }
        return sum / static_cast<double>(values.size());
    }
    // Linear between the order statistics (Hyndman and Fan's seventh definition).
    std::sort(values.begin(), values.end());
    const double at = search.quantile * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

double Distance(const std::vector<double>& values, const PlanSearch& search)
{
    double squares = 0;
    for (std::size_t t = 0; t < search.targets.size(); ++t) {
        const double off = (values[t] - search.targets[t].value) / search.targets[t].scale;
        squares += off * off;
    }
    return std::sqrt(squares);
}

// One outcome of a stored run as a number.
double OutcomeOf(const RunRecord& row, const RecordColumn& column)
{
    const ColumnValue value = column.read(row);
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*integer);
    }
    return std::get<double>(value);
}

// Each outcome's values over a point's runs; `failed` when one of them has an error.
struct PointRuns {
    std::vector<std::vector<double>> values; // [outcome][run]
    bool failed = false;
};

// What an evaluation reports (each outcome's statistic, and the distance for calibration) and
// the objectives the method minimises.
struct Scored {
    std::vector<double> figures;
    std::vector<double> objectives;
};

Scored ScoreOf(const PointRuns& runs, const PlanSearch& search, std::size_t figureCount)
{
    Scored score;
    if (runs.failed || runs.values.empty()) {
        score.figures.assign(figureCount, std::numeric_limits<double>::quiet_NaN());
        score.objectives.assign(search.ObjectiveCount(), Worst);
        return score;
    }
    for (const std::vector<double>& values : runs.values) {
        score.figures.push_back(Statistic(values, search));
    }
    if (search.targets.empty()) {
        for (std::size_t o = 0; o < search.objectives.size(); ++o) {
            const bool up = search.objectives[o].direction == SearchDirection::Maximise;
            score.objectives.push_back(up ? -score.figures[o] : score.figures[o]);
        }
    } else {
        score.figures.push_back(Distance(score.figures, search));
        score.objectives.push_back(score.figures.back());
    }
    return score;
}

class SearchSession {
public:
    SearchSession(const StoredPlanRequest& request, const PreparedExperiment& experiment,
                  const SearchRanks& ranks,
                  const std::function<void(const SearchProgress&)>& onGeneration)
        : request_(request), experiment_(experiment), ranks_(ranks),
          search_(*experiment.GetPlan().search), onGeneration_(onGeneration),
          points_(std::make_shared<std::vector<PlanPoint>>())
    {
        report_.storePath = request.storePath;
        report_.tables.figureNames = EvaluationFigureNames(search_);
        for (const std::string& outcome : OutcomesOf(search_)) {
            columns_.push_back(&RecordColumns()[*ColumnIndex(outcome)]);
        }
        const std::vector<std::size_t> counts = FactorValueCounts(experiment.GetPlan().factors);
        for (std::size_t factor = 0; factor < counts.size(); ++factor) {
            if (counts[factor] > 1) {
                dimensions_.push_back(factor);
                levelCounts_.push_back(static_cast<std::int64_t>(counts[factor]));
            }
        }
        factorCount_ = counts.size();
    }

    SearchReport Run()
    {
        try {
            RunSearchMethod(search_, levelCounts_, [this](const std::vector<Levels>& candidates) {
                return EvaluateGeneration(candidates);
            });
            Recheck();
        } catch (const SearchStopped&) {
            report_.cancelled = true;
        }
        if (plan_) {
            plan_->Finish(!report_.cancelled);
        }
        return report_;
    }

private:
    std::int64_t PointOf(const Levels& levels)
    {
        std::string key;
        for (const std::int64_t level : levels) {
            key += std::to_string(level) + ',';
        }
        const auto [found, added] =
            pointIndex_.emplace(key, static_cast<std::int64_t>(points_->size()));
        if (added) {
            std::vector<std::int64_t> all(factorCount_, 0);
            for (std::size_t d = 0; d < dimensions_.size(); ++d) {
                all[dimensions_[d]] = levels[d];
            }
            points_->push_back(PointOfLevels(experiment_.GetPlan().factors, all));
        }
        return found->second;
    }

    // Runs replicates first..first+count-1 of the points through the plan driver, the store held
    // open from the first generation to the end. The outcomes of the runs computed here are
    // taken as they are stored; only those the store held already (a resumed search) are read
    // back from it.
    std::map<std::int64_t, PointRuns> RunReplicates(const std::vector<std::int64_t>& points,
                                                    std::int32_t first, std::int32_t count)
    {
        const std::int32_t slots = experiment_.GetPlan().replicates;
        const PreparedExperiment batch = Batch();
        if (!plan_) {
            plan_ = std::make_unique<StoredPlanSession>(WholeSearchRequest(), batch, ranks_.plan);
            report_.movedAside = plan_->MovedAside();
        }
        std::vector<bool> wanted(static_cast<std::size_t>(batch.RunCount()), false);
        std::vector<RunKey> keys;
        for (const std::int64_t point : points) {
            for (std::int32_t replicate = first; replicate < first + count; ++replicate) {
                wanted[static_cast<std::size_t>(point * slots + replicate - 1)] = true;
                keys.push_back({point, replicate, false});
            }
        }
        // Each run's outcomes by its place in the plan, so that a point's runs are taken in the
        // order of their replicates however the workers finish them.
        std::map<std::int64_t, RunOutcomes> outcomes;
        const StoredPlanReport stored = plan_->Run(batch, wanted, [&](const RunRecord& row) {
            outcomes[row.point * slots + row.replicate - 1] = SearchedOutcomes(row);
        });
        report_.computed += stored.progress.computed;
        report_.failed += stored.progress.failed;
        report_.reused += static_cast<std::int64_t>(keys.size()) - stored.progress.computed;
        if (stored.cancelled) {
            throw SearchStopped{};
        }
        std::vector<RunKey> kept;
        for (const RunKey& key : keys) {
            if (!outcomes.contains(key.point * slots + key.replicate - 1)) {
                kept.push_back(key);
            }
        }
        if (!kept.empty()) {
            const StoreReader reader(request_.storePath);
            reader.ForEachRunOf(kept, [&](const StoredRun& run) {
                outcomes[run.row.point * slots + run.row.replicate - 1] = SearchedOutcomes(run.row);
            });
        }
        std::map<std::int64_t, PointRuns> runs;
        for (const RunKey& key : keys) {
            const auto found = outcomes.find(key.point * slots + key.replicate - 1);
            if (found == outcomes.end()) {
                continue; // a run the store could not give back
            }
            PointRuns& point = runs[key.point];
            point.values.resize(columns_.size());
            point.failed = point.failed || found->second.failed;
            for (std::size_t o = 0; o < columns_.size(); ++o) {
                point.values[o].push_back(found->second.values[o]);
            }
        }
        return runs;
    }

    // The request the whole search runs under: the front ends hear its runs so far against its
    // whole budget, not this generation's share of the growing plan.
    StoredPlanRequest WholeSearchRequest()
    {
        StoredPlanRequest request = request_;
        request.wanted.clear();
        if (request_.onProgress) {
            request.onProgress = [this](const ExperimentProgress& generation) {
                ExperimentProgress whole;
                whole.total =
                    search_.evaluations * search_.replicates +
                    static_cast<std::int64_t>(search_.recheck) * search_.recheckReplicates;
                whole.reused = report_.reused;
                whole.computed = report_.computed + generation.computed;
                whole.failed = report_.failed + generation.failed;
                request_.onProgress(whole);
            };
        }
        return request;
    }

    // One run's searched outcomes.
    struct RunOutcomes {
        std::vector<double> values;
        bool failed = false;
    };

    RunOutcomes SearchedOutcomes(const RunRecord& row) const
    {
        RunOutcomes outcomes{{}, !row.outcome.error.empty()};
        for (const RecordColumn* column : columns_) {
            outcomes.values.push_back(OutcomeOf(row, *column));
        }
        return outcomes;
    }

    // The plan over the candidates so far. A copy of them: the points already handed to the
    // driver stay as they were.
    PreparedExperiment Batch() const
    {
        return experiment_.WithListedPoints(
            std::make_shared<const std::vector<PlanPoint>>(*points_));
    }

    // The figures an evaluation reports and the objectives the method minimises.
    void ScorePoint(std::int64_t point, const PointRuns& runs)
    {
        scores_[point] = ScoreOf(runs, search_, report_.tables.figureNames.size());
    }

    // Runs the replicates (here, or handed out by rank 0 of an MPI job) and, with `score`,
    // scores the points; every process of the job ends with the same scores, or stops with
    // rank 0. The message rank 0 shares: 1 to go on (0 to stop), then each point's figures
    // and objectives.
    std::map<std::int64_t, PointRuns> RunEverywhere(const std::vector<std::int64_t>& points,
                                                    std::int32_t first, std::int32_t count,
                                                    bool score)
    {
        std::map<std::int64_t, PointRuns> runs;
        std::vector<double> message{0};
        if (ranks_.worker) {
            ranks_.serve(Batch());
        } else {
            try {
                runs = RunReplicates(points, first, count);
            } catch (...) {
                Share(message);
                throw;
            }
            message[0] = 1;
            for (const std::int64_t point : score ? points : std::vector<std::int64_t>{}) {
                const auto found = runs.find(point);
                // A run the store could not give back scores as a failed one.
                ScorePoint(point, found == runs.end() ? PointRuns{} : found->second);
                const Scored& scored = scores_.at(point);
                message.insert(message.end(), scored.figures.begin(), scored.figures.end());
                message.insert(message.end(), scored.objectives.begin(), scored.objectives.end());
            }
        }
        Share(message);
        if (message.empty() || message[0] == 0) {
            throw SearchStopped{};
        }
        if (ranks_.worker && score) {
            const std::size_t figures = report_.tables.figureNames.size();
            const std::size_t objectives = search_.ObjectiveCount();
            auto at = message.begin() + 1;
            for (const std::int64_t point : points) {
                Scored& scored = scores_[point];
                scored.figures.assign(at, at + static_cast<std::ptrdiff_t>(figures));
                at += static_cast<std::ptrdiff_t>(figures);
                scored.objectives.assign(at, at + static_cast<std::ptrdiff_t>(objectives));
                at += static_cast<std::ptrdiff_t>(objectives);
            }
        }
        return runs;
    }

    void Share(std::vector<double>& message) const
    {
        if (ranks_.share) {
            ranks_.share(message);
        }
    }

    std::vector<std::vector<double>> EvaluateGeneration(const std::vector<Levels>& candidates)
    {
        std::vector<std::int64_t> points;
        std::vector<std::int64_t> fresh;
        for (const Levels& levels : candidates) {
            const std::int64_t point = PointOf(levels);
            points.push_back(point);
            if (!scores_.contains(point) &&
                std::find(fresh.begin(), fresh.end(), point) == fresh.end()) {
                fresh.push_back(point);
            }
        }
        if (!fresh.empty()) {
            RunEverywhere(fresh, 1, search_.replicates, true);
        }
        return Record(points);
    }

    std::vector<std::vector<double>> Record(const std::vector<std::int64_t>& points)
    {
        std::vector<SearchEvaluationRow> rows;
        std::vector<std::vector<double>> objectives;
        for (std::size_t c = 0; c < points.size(); ++c) {
            const Scored& score = scores_.at(points[c]);
            rows.push_back({generation_, static_cast<std::int64_t>(c), points[c],
                            (*points_)[static_cast<std::size_t>(points[c])], score.figures});
            objectives.push_back(score.objectives);
            if (best_ < 0 || score.objectives[0] < scores_.at(best_).objectives[0]) {
                best_ = points[c];
            }
        }
        ++generation_;
        if (ranks_.worker) {
            return objectives;
        }
        StoreSearchEvaluations(request_.storePath, report_.tables.figureNames, rows);
        report_.tables.evaluations.insert(report_.tables.evaluations.end(), rows.begin(),
                                          rows.end());
        report_.evaluations += static_cast<std::int64_t>(rows.size());
        if (onGeneration_) {
            onGeneration_({generation_ - 1, search_.Generations() + 1, report_.evaluations,
                           search_.evaluations, report_.tables.figureNames,
                           scores_.at(best_).figures});
        }
        return objectives;
    }

    void Recheck();

    const StoredPlanRequest& request_;
    const PreparedExperiment& experiment_;
    const SearchRanks& ranks_;
    const PlanSearch& search_;
    const std::function<void(const SearchProgress&)>& onGeneration_;
    std::vector<const RecordColumn*> columns_;
    std::vector<std::size_t> dimensions_; // factor indices, Factors() order
    std::vector<std::int64_t> levelCounts_;
    std::size_t factorCount_ = 0;
    std::shared_ptr<std::vector<PlanPoint>> points_;
    std::map<std::string, std::int64_t> pointIndex_;
    std::map<std::int64_t, Scored> scores_;
    std::int64_t best_ = -1;
    std::int64_t generation_ = 0;
    // The store, opened by the first generation's runs and closed when the search ends.
    std::unique_ptr<StoredPlanSession> plan_;
    SearchReport report_;
};

// Whether `a` is at least as good as `b` in every objective and better in one.
bool Dominates(const std::vector<double>& a, const std::vector<double>& b)
{
    bool better = false;
    for (std::size_t o = 0; o < a.size(); ++o) {
        if (a[o] > b[o]) {
            return false;
        }
        better = better || a[o] < b[o];
    }
    return better;
}

// Two re-checked candidates cannot be told apart when no outcome's means differ by more than
// Student's t (5%, two-sided) times the standard error of their difference.
bool Alike(const std::vector<RunningStats>& a, const std::vector<RunningStats>& b)
{
    for (std::size_t o = 0; o < a.size(); ++o) {
        const double na = static_cast<double>(a[o].Count());
        const double nb = static_cast<double>(b[o].Count());
        const double error =
            std::sqrt(a[o].StdDev() * a[o].StdDev() / na + b[o].StdDev() * b[o].StdDev() / nb);
        const std::int64_t degrees = std::max<std::int64_t>(1, a[o].Count() + b[o].Count() - 2);
        if (std::abs(a[o].Mean() - b[o].Mean()) > StudentT975(degrees) * error) {
            return false;
        }
    }
    return true;
}

// The distance of the means to the targets, between the nearest and the farthest corner of the
// box of their intervals: wherever the true means lie in their intervals, the distance lies in
// this one.
SearchFigureInterval DistanceInterval(const std::vector<SearchFigureInterval>& figures,
                                      const PlanSearch& search)
{
    double near = 0;
    double far = 0;
    std::vector<double> means;
    for (std::size_t t = 0; t < search.targets.size(); ++t) {
        const SearchTarget& target = search.targets[t];
        const double low = (figures[t].low - target.value) / target.scale;
        const double high = (figures[t].high - target.value) / target.scale;
        const double nearest = low <= 0 && high >= 0 ? 0 : std::min(std::abs(low), std::abs(high));
        near += nearest * nearest;
        far += std::max(low * low, high * high);
        means.push_back(figures[t].mean);
    }
    return {Distance(means, search), std::sqrt(near), std::sqrt(far)};
}

} // namespace

void SearchSession::Recheck()
{
    std::vector<std::int64_t> chosen;
    for (const auto& [point, score] : scores_) {
        const std::vector<double>& objectives = score.objectives;
        const bool finite = objectives[0] < Worst;
        const bool front = search_.ObjectiveCount() == 1 ||
                           std::none_of(scores_.begin(), scores_.end(), [&](const auto& other) {
                               return Dominates(other.second.objectives, objectives);
                           });
        if (finite && front) {
            chosen.push_back(point);
        }
    }
    std::sort(chosen.begin(), chosen.end(), [this](std::int64_t a, std::int64_t b) {
        const std::vector<double>& oa = scores_.at(a).objectives;
        const std::vector<double>& ob = scores_.at(b).objectives;
        return oa != ob ? oa < ob : a < b;
    });
    chosen.resize(std::min(chosen.size(), static_cast<std::size_t>(search_.recheck)));
    const std::map<std::int64_t, PointRuns> runs =
        RunEverywhere(chosen, search_.replicates + 1, search_.recheckReplicates, false);
    if (ranks_.worker) {
        return;
    }
    report_.tables.bestFigureNames = OutcomesOf(search_);
    if (!search_.targets.empty()) {
        report_.tables.bestFigureNames.emplace_back("distance");
    }
    // Ranked again by the fresh replicates alone: the search's own replicates favour the
    // candidates that happened to draw well, and those are what it kept.
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::int64_t a, std::int64_t b) {
        const auto objectivesOf = [&](std::int64_t point) {
            const auto found = runs.find(point);
            return ScoreOf(found == runs.end() ? PointRuns{} : found->second, search_,
                           report_.tables.figureNames.size())
                .objectives;
        };
        return objectivesOf(a) < objectivesOf(b);
    });
    std::vector<std::vector<RunningStats>> stats;
    for (std::size_t rank = 0; rank < chosen.size(); ++rank) {
        const auto found = runs.find(chosen[rank]);
        SearchBestRow row;
        row.rank = static_cast<std::int64_t>(rank) + 1;
        row.point = chosen[rank];
        row.values = (*points_)[static_cast<std::size_t>(row.point)];
        std::vector<RunningStats>& outcomeStats = stats.emplace_back(columns_.size());
        for (std::size_t o = 0; found != runs.end() && o < columns_.size(); ++o) {
            for (const double value : found->second.values[o]) {
                outcomeStats[o].Add(value);
            }
        }
        for (const RunningStats& outcome : outcomeStats) {
            // Clipped at 0, below which no searchable outcome lies (as ClippedInterval95 does):
            // the true mean stays inside, and a count's interval never reaches below nothing.
            const double half = outcome.HalfInterval95();
            row.figures.push_back(
                {outcome.Mean(), std::max(0.0, outcome.Mean() - half), outcome.Mean() + half});
        }
        if (!search_.targets.empty()) {
            row.figures.push_back(DistanceInterval(row.figures, search_));
        }
        row.replicates = outcomeStats.empty() ? 0 : outcomeStats[0].Count();
        report_.tables.best.push_back(std::move(row));
    }
    for (std::size_t a = 0; a < stats.size(); ++a) {
        for (std::size_t b = 0; b < stats.size(); ++b) {
            if (a != b && Alike(stats[a], stats[b])) {
                std::string& alike = report_.tables.best[a].alike;
                if (!alike.empty()) {
                    alike += ';';
                }
                alike += std::to_string(b + 1);
            }
        }
    }
    StoreSearchBest(request_.storePath, report_.tables.bestFigureNames, report_.tables.best);
}

bool IsSearchPlan(const PreparedExperiment& experiment)
{
    return experiment.GetPlan().search.has_value();
}

SearchReport RunSearchIntoStore(const StoredPlanRequest& request,
                                const PreparedExperiment& experiment, const SearchRanks& ranks,
                                const std::function<void(const SearchProgress&)>& onGeneration)
{
    if (request.shard) {
        throw PlanError(request.plan.source +
                        ": a search runs whole, each generation after the one before; it cannot "
                        "be split into shards");
    }
    SearchSession session(request, experiment, ranks, onGeneration);
    return session.Run();
}

} // namespace morvale::drive
