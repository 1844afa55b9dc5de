#include "drive/SearchMethods.hpp"

#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/gaco.hpp>
#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/batch_evaluators/member_bfe.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include <algorithm>
#include <cmath>

namespace morvale::drive {

namespace {

// The problem as pagmo sees it: every dimension an integer, its fitness asked for a whole
// generation at once (batch_fitness, through member_bfe). pagmo copies the problem, so it holds
// the evaluator by pointer; the evaluator outlives every copy.
struct SearchProblem {
    const BatchEvaluator* evaluate = nullptr;
    std::vector<std::int64_t> levelCounts;
    std::size_t objectives = 1;

    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const
    {
        pagmo::vector_double lowest(levelCounts.size(), 0.0);
        pagmo::vector_double highest;
        for (const std::int64_t count : levelCounts) {
            highest.push_back(static_cast<double>(count - 1));
        }
        return {lowest, highest};
    }
    pagmo::vector_double::size_type get_nobj() const { return objectives; }
    pagmo::vector_double::size_type get_nix() const { return levelCounts.size(); }

    pagmo::vector_double fitness(const pagmo::vector_double& x) const { return batch_fitness(x); }

    // `xs` holds the candidates one after another, `levelCounts.size()` numbers each.
    pagmo::vector_double batch_fitness(const pagmo::vector_double& xs) const
    {
        const std::size_t dimensions = levelCounts.size();
        std::vector<Levels> candidates;
        for (std::size_t start = 0; start + dimensions <= xs.size(); start += dimensions) {
            Levels levels;
            for (std::size_t d = 0; d < dimensions; ++d) {
                // The integer dimensions hold whole numbers already; rounding only undoes
                // the representation, and the clamp keeps a level inside its factor.
                const auto level = static_cast<std::int64_t>(std::llround(xs[start + d]));
                levels.push_back(std::clamp<std::int64_t>(level, 0, levelCounts[d] - 1));
            }
            candidates.push_back(std::move(levels));
        }
        pagmo::vector_double values;
        for (const std::vector<double>& objective : (*evaluate)(candidates)) {
            values.insert(values.end(), objective.begin(), objective.end());
        }
        return values;
    }
};

pagmo::algorithm AlgorithmOf(const PlanSearch& search)
{
    const auto generations = static_cast<unsigned>(search.Generations());
    const auto seed = static_cast<unsigned>(search.seed & 0xFFFFFFFFULL);
    if (search.method == SearchMethod::Nsga2) {
        pagmo::nsga2 nsga2(generations, 0.95, 10., 0.01, 50., seed);
        nsga2.set_bfe(pagmo::bfe{pagmo::member_bfe{}});
        return pagmo::algorithm{nsga2};
    }
    // The archive (kernel) as large as a generation: the ant colony needs no more solutions
    // kept than it makes at a time. Its stopping rules are set beyond the budget: the budget
    // alone ends the search, so that every plan spends what it says.
    const auto kernel = static_cast<unsigned>(search.generationSize);
    pagmo::gaco gaco(generations, kernel, 1.0, 0., 0.01, 1u, 7u, 1000000000u, 1000000000u, 0.,
                     false, seed);
    gaco.set_bfe(pagmo::bfe{pagmo::member_bfe{}});
    return pagmo::algorithm{gaco};
}

} // namespace

void RunPagmoSearchMethod(const PlanSearch& search, const std::vector<std::int64_t>& levelCounts,
                          const BatchEvaluator& evaluate)
{
    SearchProblem problem{&evaluate, levelCounts, search.ObjectiveCount()};
    const pagmo::problem pagmoProblem{problem};
    pagmo::population population(pagmoProblem, pagmo::bfe{pagmo::member_bfe{}},
                                 static_cast<pagmo::population::size_type>(search.generationSize),
                                 static_cast<unsigned>((search.seed >> 32) ^ search.seed));
    if (search.Generations() > 0) {
        population = AlgorithmOf(search).evolve(population);
    }
}

} // namespace morvale::drive

// What RunSearchMethod finds where the methods are linked in (see SearchMethodSource.cpp).
extern "C" void morvale_linked_search_method(const morvale::PlanSearch& search,
                                             const std::vector<std::int64_t>& levelCounts,
                                             const morvale::drive::BatchEvaluator& evaluate)
{
    morvale::drive::RunPagmoSearchMethod(search, levelCounts, evaluate);
}
