// The sensitivity estimators on functions whose answers are known, apart from the model: the
// Ishigami function's Sobol' indices, Morris measures of a linear function (exact) and of
// Sobol's g function (a known ranking), and a grid whose variance shares are exact.
#include "analysis/Sensitivity.hpp"
#include "plans/DesignSampling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace morvale {
namespace {

constexpr double Pi = std::numbers::pi;

// The outputs of `function` at every row of `design`, each coordinate first mapped from [0, 1].
template <typename Function>
std::vector<double> Evaluate(const UnitDesign& design, Function function)
{
    std::vector<double> outputs;
    std::vector<double> x(design.dimensions);
    for (std::int64_t row = 0; row < design.rows; ++row) {
        for (std::size_t d = 0; d < design.dimensions; ++d) {
            x[d] = design.At(row, d);
        }
        outputs.push_back(function(x));
    }
    return outputs;
}

double Ishigami(const std::vector<double>& unit)
{
    constexpr double a = 7;
    constexpr double b = 0.1;
    const double x1 = -Pi + 2 * Pi * unit[0];
    const double x2 = -Pi + 2 * Pi * unit[1];
    const double x3 = -Pi + 2 * Pi * unit[2];
    return std::sin(x1) + a * std::sin(x2) * std::sin(x2) + b * std::pow(x3, 4) * std::sin(x1);
}

TEST(SobolIndices, IshigamisKnownIndicesLieWithinTheirIntervals)
{
    // The exact partial variances for a = 7, b = 0.1 on [-pi, pi]^3.
    constexpr double a = 7;
    constexpr double b = 0.1;
    const double v1 = 0.5 * std::pow(1 + b * std::pow(Pi, 4) / 5, 2);
    const double v2 = a * a / 8;
    const double v13 = b * b * std::pow(Pi, 8) * 8 / 225;
    const double v = v1 + v2 + v13;
    const std::vector<double> firstOrder{v1 / v, v2 / v, 0};
    const std::vector<double> total{(v1 + v13) / v, v2 / v, v13 / v};

    const std::int64_t samples = 4096;
    const UnitDesign design = SobolSaltelli(samples, 3, 11);
    const SobolIndices indices = EstimateSobolIndices(Evaluate(design, Ishigami), samples, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("factor " + std::to_string(i + 1));
        EXPECT_LE(indices.firstOrder[i].low, firstOrder[i]);
        EXPECT_GE(indices.firstOrder[i].high, firstOrder[i]);
        EXPECT_LE(indices.total[i].low, total[i]);
        EXPECT_GE(indices.total[i].high, total[i]);
        // Intervals narrow enough to tell the factors apart, and estimates near the truth.
        EXPECT_LT(indices.firstOrder[i].high - indices.firstOrder[i].low, 0.15);
        EXPECT_LT(indices.total[i].high - indices.total[i].low, 0.15);
        EXPECT_NEAR(indices.firstOrder[i].value, firstOrder[i], 0.05);
        EXPECT_NEAR(indices.total[i].value, total[i], 0.05);
    }
}

TEST(SobolIndices, TheSameOutputsGiveTheSameIntervals)
{
    const UnitDesign design = SobolSaltelli(64, 3, 5);
    const std::vector<double> outputs = Evaluate(design, Ishigami);
    const SobolIndices first = EstimateSobolIndices(outputs, 64, 3);
    const SobolIndices second = EstimateSobolIndices(outputs, 64, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first.total[i].low, second.total[i].low);
        EXPECT_EQ(first.total[i].high, second.total[i].high);
    }
}

TEST(SobolIndices, OutputsOfTheWrongCountOrWithoutVarianceAreRefused)
{
    const std::vector<double> constant(5 * 8, 3.0);
    EXPECT_THROW(EstimateSobolIndices(constant, 8, 3), SensitivityError);
    const std::vector<double> short_(5 * 8 - 1, 3.0);
    EXPECT_THROW(EstimateSobolIndices(short_, 8, 3), SensitivityError);
}

TEST(Morris, ALinearFunctionsEffectsAreItsSlopes)
{
    const UnitDesign design = MorrisTrajectories(20, 4, 3, 9);
    const std::vector<double> outputs =
        Evaluate(design, [](const std::vector<double>& x) { return 3 * x[0] - 2 * x[1]; });
    const std::vector<MorrisMeasures> measures = EstimateMorris(outputs, design);
    ASSERT_EQ(measures.size(), 3U);
    const std::vector<double> slopes{3, -2, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(measures[i].mu, slopes[i], 1e-12);
        EXPECT_NEAR(measures[i].muStar.value, std::abs(slopes[i]), 1e-12);
        EXPECT_NEAR(measures[i].sigma.value, 0, 1e-12);
    }
}

TEST(Morris, SobolsGFunctionRanksItsFactorsByTheirWeights)
{
    // g(x) = prod (|4 x_i - 2| + a_i) / (1 + a_i): the smaller a_i, the more x_i matters.
    const std::vector<double> weights{0, 1, 4.5, 9, 99};
    const UnitDesign design = MorrisTrajectories(40, 4, weights.size(), 3);
    const std::vector<double> outputs = Evaluate(design, [&](const std::vector<double>& x) {
        double product = 1;
        for (std::size_t i = 0; i < x.size(); ++i) {
            product *= (std::abs(4 * x[i] - 2) + weights[i]) / (1 + weights[i]);
        }
        return product;
    });
    const std::vector<MorrisMeasures> measures = EstimateMorris(outputs, design);
    for (std::size_t i = 1; i < weights.size(); ++i) {
        EXPECT_GT(measures[i - 1].muStar.value, measures[i].muStar.value) << "factor " << i;
        EXPECT_LE(measures[i].muStar.low, measures[i].muStar.value);
        EXPECT_GE(measures[i].muStar.high, measures[i].muStar.value);
    }
    EXPECT_LT(measures[4].muStar.value, 0.05 * measures[0].muStar.value);
    // The first factor's effect flips sign with the others' values: it interacts.
    EXPECT_GT(measures[0].sigma.value, 0);
}

// y = a + 2b + ab + abc on a 2 x 2 x 2 grid of -1 and 1: each term is orthogonal to the others
// and holds 8 coefficient^2 of the 56 squares, so every share is known exactly.
TEST(GridVariance, SharesOfOrthogonalTermsAreTheirSquares)
{
    std::vector<double> cells;
    for (const double a : {-1.0, 1.0}) {
        for (const double b : {-1.0, 1.0}) {
            for (const double c : {-1.0, 1.0}) {
                cells.push_back(a + 2 * b + a * b + a * b * c);
            }
        }
    }
    const VarianceShares shares = DecomposeGridVariance(cells, {2, 2, 2});
    ASSERT_EQ(shares.main.size(), 3U);
    EXPECT_NEAR(shares.main[0], 8.0 / 56, 1e-12);
    EXPECT_NEAR(shares.main[1], 32.0 / 56, 1e-12);
    EXPECT_NEAR(shares.main[2], 0, 1e-12);
    ASSERT_EQ(shares.pairs.size(), 3U);
    EXPECT_EQ(shares.pairs[0].first, 0U);
    EXPECT_EQ(shares.pairs[0].second, 1U);
    EXPECT_NEAR(shares.pairs[0].share, 8.0 / 56, 1e-12);
    EXPECT_NEAR(shares.pairs[1].share, 0, 1e-12); // a x c
    EXPECT_NEAR(shares.pairs[2].share, 0, 1e-12); // b x c
    EXPECT_NEAR(shares.rest, 8.0 / 56, 1e-12);
}

TEST(GridVariance, UnevenLevelsFollowTheLastFactorFastest)
{
    // Two levels of the first factor, three of the second; only the second matters.
    const std::vector<double> cells{0, 1, 5, 0, 1, 5};
    const VarianceShares shares = DecomposeGridVariance(cells, {2, 3});
    EXPECT_NEAR(shares.main[0], 0, 1e-12);
    EXPECT_NEAR(shares.main[1], 1, 1e-12);
    EXPECT_THROW(DecomposeGridVariance(cells, {3, 3}), SensitivityError);
    EXPECT_THROW(DecomposeGridVariance(std::vector<double>(6, 2.0), {2, 3}), SensitivityError);
}

} // namespace
} // namespace morvale
