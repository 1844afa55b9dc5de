/*
 * Turns arrays of model outputs into figures for how much each factor matters, by three separate
 * routes. The Sobol' and Morris routes each wrap their formula in a function of row numbers and
 * give it to Bootstrapped, which calls it once on all rows and then on random redraws to get
 * intervals. That function packs several kinds of figure into one flat array, a run of `factors`
 * slots per kind, which the caller unpacks afterwards. The grid route computes its shares
 * directly, without resampling. Every route checks the number of outputs first and throws
 * SensitivityError when it does not fit.
 */
#include "analysis/Sensitivity.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace morvale {

namespace {

// Every row once, in order: the estimate from the outputs as they are.
std::vector<std::int64_t> AllRows(std::int64_t count)
{
    std::vector<std::int64_t> rows(static_cast<std::size_t>(count));
    std::iota(rows.begin(), rows.end(), std::int64_t{0});
    return rows;
}

// `count` rows drawn with replacement.
void Resample(std::vector<std::int64_t>& rows, DesignRandom& random)
{
    // Only the size of `rows` matters; the old contents are overwritten, so one buffer serves all
    // resamples.
    for (std::int64_t& row : rows) {
        row = static_cast<std::int64_t>(random.Below(rows.size()));
    }
}

// The q-quantile of sorted values, interpolated between neighbours.
double Quantile(const std::vector<double>& sorted, double q)
{
    // With 1000 values and q = 0.025 the place is 24.975, so the result is 0.025 * sorted[24] +
    // 0.975 * sorted[25]. The list must not be empty, or size() - 1 would wrap around.
    const double place = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(place));
    // At q = 1 `below` is already the last index, and the cap keeps `above` inside the list.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double weight = place - static_cast<double>(below);
    return sorted[below] * (1 - weight) + sorted[above] * weight;
}

// Runs `estimate(rows, out)` on the rows as they are and on BootstrapResamples resamples; each
// call writes one figure per slot of `out`. Returns each slot's estimate with its interval.
template <typename EstimateOnRows>
std::vector<Estimate> Bootstrapped(std::int64_t rowCount, std::size_t slots,
                                   EstimateOnRows estimate)
{
    // This buffer is reused by each call, so `estimate` must write every slot or a figure from the
    // previous resample would remain.
    std::vector<double> figures(slots);
    std::vector<std::int64_t> rows = AllRows(rowCount);
    // Must run before the first Resample, which overwrites the full row list.
    estimate(rows, figures);
    std::vector<Estimate> result(slots);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        result[slot].value = figures[slot];
    }
    std::vector<std::vector<double>> resampled(slots);
    // A fresh generator per call makes the draws depend on the row count alone, not on earlier
    // estimates.
    DesignRandom random(BootstrapSeed);
    for (int resample = 0; resample < BootstrapResamples; ++resample) {
        Resample(rows, random);
        estimate(rows, figures);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            resampled[slot].push_back(figures[slot]);
        }
    }
    for (std::size_t slot = 0; slot < slots; ++slot) {
        // Quantile expects sorted values. Each slot is sorted on its own, so afterwards equal
        // positions in two slots no longer belong to the same resample.
        std::sort(resampled[slot].begin(), resampled[slot].end());
        result[slot].low = Quantile(resampled[slot], 0.025);
        result[slot].high = Quantile(resampled[slot], 0.975);
    }
    return result;
}

} // namespace

SobolIndices EstimateSobolIndices(std::span<const double> outputs, std::int64_t samples,
                                  std::size_t factors)
{
    // Block 0 holds the outputs of matrix A, block 1 those of B, and block 2 + i those of A with
    // factor i taken from B. With 3 factors and 100 samples that is 5 blocks and 500 outputs.
    const auto blocks = static_cast<std::int64_t>(factors) + 2;
    if (samples < 2 || static_cast<std::int64_t>(outputs.size()) != samples * blocks) {
        throw SensitivityError("a Sobol' design of " + std::to_string(samples) + " samples and " +
                               std::to_string(factors) + " factors has " +
                               std::to_string(samples * blocks) + " outputs, not " +
                               std::to_string(outputs.size()) + " (and needs 2 samples or more)");
    }
    // With 100 samples, at(2, 7) reads output 207.
    const auto at = [&outputs, samples](std::int64_t block, std::int64_t row) {
        return outputs[static_cast<std::size_t>(block * samples + row)];
    };
    const auto estimate = [&](const std::vector<std::int64_t>& rows, std::vector<double>& out) {
        // Mean and variance are worked out again for the drawn rows, so each resample is scaled by
        // its own variance.
        double sum = 0;
        for (const std::int64_t row : rows) {
            sum += at(0, row) + at(1, row);
        }
        const double n = static_cast<double>(rows.size());
        const double mean = sum / (2 * n);
        double squares = 0;
        for (const std::int64_t row : rows) {
            squares += (at(0, row) - mean) * (at(0, row) - mean) +
                       (at(1, row) - mean) * (at(1, row) - mean);
        }
        // The divisor is 2n because every drawn row supplies two outputs, one from A and one from
        // B.
        const double variance = squares / (2 * n);
        for (std::size_t factor = 0; factor < factors; ++factor) {
            const auto mixed = static_cast<std::int64_t>(factor) + 2;
            double first = 0;
            double total = 0;
            for (const std::int64_t row : rows) {
                const double a = at(0, row);
                const double ab = at(mixed, row);
                // A factor without influence leaves ab equal to a, and so adds nothing to either
                // sum.
                first += at(1, row) * (ab - a);
                total += (a - ab) * (a - ab);
            }
            // A resample of identical outputs has no variance; its indices count as 0.
            out[factor] = variance > 0 ? first / n / variance : 0;
            out[factors + factor] = variance > 0 ? total / (2 * n) / variance : 0;
        }
    };
    // Only A and B are examined, since the variance that divides the indices comes from them
    // alone; differences in the mixed blocks would not help.
    const std::vector<std::int64_t> everyRow = AllRows(samples);
    double low = outputs[0];
    double high = outputs[0];
    for (const std::int64_t row : everyRow) {
        low = std::min({low, at(0, row), at(1, row)});
        high = std::max({high, at(0, row), at(1, row)});
    }
    if (!(high > low)) {
        throw SensitivityError("every run of matrices A and B gave the same output (" +
                               std::to_string(low) + "); there is no variance to apportion");
    }
    const std::vector<Estimate> all = Bootstrapped(samples, 2 * factors, estimate);
    SobolIndices indices;
    // The first `factors` slots are first-order indices and the rest are totals, as `estimate`
    // wrote them.
    indices.firstOrder.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(factors));
    indices.total.assign(all.begin() + static_cast<std::ptrdiff_t>(factors), all.end());
    return indices;
}

std::vector<MorrisMeasures> EstimateMorris(std::span<const double> outputs,
                                           const UnitDesign& design)
{
    const std::size_t factors = design.dimensions;
    const auto blockRows = static_cast<std::int64_t>(factors) + 1;
    // With 3 factors a trajectory has 4 rows, so 8 rows are the least accepted. Two trajectories
    // are needed because sigma divides by n - 1.
    if (factors == 0 || design.rows % blockRows != 0 || design.rows < 2 * blockRows ||
        static_cast<std::int64_t>(outputs.size()) != design.rows) {
        throw SensitivityError("a Morris design needs 2 trajectories or more of factors + 1 rows "
                               "each and one output per row; it has " +
                               std::to_string(design.rows) + " rows of " + std::to_string(factors) +
                               " factors and " + std::to_string(outputs.size()) + " outputs");
    }
    const std::int64_t trajectories = design.rows / blockRows;
    // effects[t * factors + f]: trajectory t's elementary effect of factor f.
    std::vector<double> effects(static_cast<std::size_t>(trajectories) * factors);
    for (std::int64_t trajectory = 0; trajectory < trajectories; ++trajectory) {
        // Starting at 1 keeps each difference within one trajectory; row 0 of a block has no
        // predecessor there.
        for (std::int64_t step = 1; step < blockRows; ++step) {
            const std::int64_t row = trajectory * blockRows + step;
            for (std::size_t factor = 0; factor < factors; ++factor) {
                // The move keeps its sign: if a factor goes from 0.75 to 0.25 while the output
                // rises from 10 to 12, the effect is 2 / -0.5 = -4.
                const double move = design.At(row, factor) - design.At(row - 1, factor);
                // This guards the division and finds the factor that moved. A factor that does not
                // move in a trajectory keeps the initial effect of 0.
                if (move != 0) {
                    const double rise = outputs[static_cast<std::size_t>(row)] -
                                        outputs[static_cast<std::size_t>(row - 1)];
                    effects[static_cast<std::size_t>(trajectory) * factors + factor] = rise / move;
                }
            }
        }
    }
    // Here `rows` holds trajectory numbers, not design rows, so the effects of one trajectory are
    // drawn together.
    const auto estimate = [&](const std::vector<std::int64_t>& rows, std::vector<double>& out) {
        const double n = static_cast<double>(rows.size());
        for (std::size_t factor = 0; factor < factors; ++factor) {
            double sum = 0;
            double absolute = 0;
            for (const std::int64_t trajectory : rows) {
                const double effect =
                    effects[static_cast<std::size_t>(trajectory) * factors + factor];
                sum += effect;
                absolute += std::abs(effect);
            }
            const double mean = sum / n;
            double squares = 0;
            for (const std::int64_t trajectory : rows) {
                const double effect =
                    effects[static_cast<std::size_t>(trajectory) * factors + factor];
                squares += (effect - mean) * (effect - mean);
            }
            // Absolute values keep opposite effects from cancelling: effects 3 and -3 give mu* 3,
            // mean 0 and sigma sqrt(18 / 1), about 4.24.
            out[factor] = absolute / n;
            out[factors + factor] = std::sqrt(squares / (n - 1));
            out[2 * factors + factor] = mean;
        }
    };
    const std::vector<Estimate> all = Bootstrapped(trajectories, 3 * factors, estimate);
    std::vector<MorrisMeasures> measures(factors);
    for (std::size_t factor = 0; factor < factors; ++factor) {
        measures[factor].muStar = all[factor];
        measures[factor].sigma = all[factors + factor];
        // The mean is bootstrapped like the others, but only its value is kept.
        measures[factor].mu = all[2 * factors + factor].value;
    }
    return measures;
}

// Splits the total sum of squares into main effects, pair interactions and a remainder. A 2 by 2
// grid with outputs 0, 0, 0, 4 has a grand mean of 1 and a total of 12; each factor and their pair
// contribute 4, a third each, and the rest is 0.
VarianceShares DecomposeGridVariance(std::span<const double> cells,
                                     const std::vector<std::int64_t>& levels)
{
    std::int64_t cellCount = 1;
    for (const std::int64_t count : levels) {
        cellCount *= count;
    }
    // An empty `levels` leaves the product at 1, so it needs a test of its own.
    if (levels.empty() || static_cast<std::int64_t>(cells.size()) != cellCount) {
        throw SensitivityError("a grid of " + std::to_string(cellCount) + " points needs one " +
                               "output per point; it has " + std::to_string(cells.size()));
    }
    const std::size_t factors = levels.size();
    std::vector<std::int64_t> stride(factors, 1);
    // The decrement happens in the condition, so the body starts at factors - 2 and is skipped for
    // a single factor. Levels {2, 3, 4} give strides {12, 4, 1}.
    for (std::size_t f = factors - 1; f-- > 0;) {
        stride[f] = stride[f + 1] * levels[f + 1];
    }
    const auto levelOf = [&](std::int64_t cell, std::size_t f) {
        // With those strides cell 18 has levels 1, 1 and 2, as 12 + 4 + 2 = 18.
        return (cell / stride[f]) % levels[f];
    };
    const double grand =
        std::accumulate(cells.begin(), cells.end(), 0.0) / static_cast<double>(cellCount);
    double totalSquares = 0;
    for (const double value : cells) {
        totalSquares += (value - grand) * (value - grand);
    }
    // Every share below is divided by this total, so it must be above zero.
    if (!(totalSquares > 0)) {
        throw SensitivityError("every point gave the same output; there is no variance to "
                               "apportion");
    }
    // Marginal means of each factor's levels.
    std::vector<std::vector<double>> marginal(factors);
    for (std::size_t f = 0; f < factors; ++f) {
        marginal[f].assign(static_cast<std::size_t>(levels[f]), 0.0);
        for (std::int64_t cell = 0; cell < cellCount; ++cell) {
            marginal[f][static_cast<std::size_t>(levelOf(cell, f))] +=
                cells[static_cast<std::size_t>(cell)];
        }
        for (double& mean : marginal[f]) {
            // Each level occurs in cellCount / levels[f] cells: 24 / 3 = 8 for the middle factor
            // of a 2 by 3 by 4 grid.
            mean /= static_cast<double>(cellCount / levels[f]);
        }
    }
    VarianceShares shares;
    double explained = 0;
    for (std::size_t f = 0; f < factors; ++f) {
        double squares = 0;
        for (const double mean : marginal[f]) {
            squares += (mean - grand) * (mean - grand);
        }
        // Multiplying by the cells per level turns the squares of the means into a sum over all
        // cells, on the same scale as totalSquares.
        shares.main.push_back(squares * static_cast<double>(cellCount / levels[f]) / totalSquares);
        explained += shares.main.back();
    }
    for (std::size_t f = 0; f < factors; ++f) {
        for (std::size_t g = f + 1; g < factors; ++g) {
            std::vector<double> pairMeans(static_cast<std::size_t>(levels[f] * levels[g]), 0.0);
            for (std::int64_t cell = 0; cell < cellCount; ++cell) {
                pairMeans[static_cast<std::size_t>(levelOf(cell, f) * levels[g] +
                                                   levelOf(cell, g))] +=
                    cells[static_cast<std::size_t>(cell)];
            }
            const std::int64_t perPair = cellCount / (levels[f] * levels[g]);
            double squares = 0;
            for (std::int64_t a = 0; a < levels[f]; ++a) {
                for (std::int64_t b = 0; b < levels[g]; ++b) {
                    const double mean = pairMeans[static_cast<std::size_t>(a * levels[g] + b)] /
                                        static_cast<double>(perPair);
                    // Both marginal means contain the grand mean, so it is added back once. A pair
                    // mean of 9 with marginals 6 and 7 and a grand mean of 5 leaves an interaction
                    // of 1.
                    const double interaction = mean - marginal[f][static_cast<std::size_t>(a)] -
                                               marginal[g][static_cast<std::size_t>(b)] + grand;
                    squares += interaction * interaction;
                }
            }
            shares.pairs.push_back({f, g, squares * static_cast<double>(perPair) / totalSquares});
            explained += shares.pairs.back().share;
        }
    }
    // Rounding can take `explained` slightly above 1, for instance with two factors, where nothing
    // is left over; the floor prevents a negative share.
    shares.rest = std::max(0.0, 1 - explained);
    return shares;
}

} // namespace morvale
