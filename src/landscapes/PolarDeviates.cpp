#include "landscapes/PolarDeviates.hpp"

#include "world/WideCode.hpp"

#include <cmath>

namespace morvale {

// Why FastLogarithm is within 2^-50 of ln x. The reduction is exact (m - 1 too, by Sterbenz's
// lemma), so |z| <= (sqrt 2 - 1) / (sqrt 2 + 1) < 0.1716 and w < 0.02944. z is within 2^-52 of
// itself (2 + f and the division round once each), the series within 2^-52 (its Horner steps
// after the last are damped by w), 2 z * series rounds by 2^-53 and the terms left out are
// below w^10 / 21 / (1 - w) < 2^-54: ln m within 2.75 * 2^-53. exponent * lnTwo errs by
// 2 * 2^-53 (the constant and the product) and the sum rounds by 2^-53. Where exponent is not
// 0, |ln x| >= ln 2 - ln sqrt 2 >= |ln m| and >= |exponent ln 2| / 2: at most 7.75 * 2^-53.

namespace {

// One pair's inputs in double and its deviate, in the order of operations that the four lanes
// below repeat.
inline void ComputeFastDeviate(DeviateBlock& block, std::size_t i, double mean, double sd)
{
    // q < 2^62: through a signed integer each conversion is one instruction.
    const auto q = static_cast<std::int64_t>(block.q[i]);
    const double rounded = static_cast<double>(q);
    block.u[i] = static_cast<double>(block.a[i]) * 0x1p-31;
    block.s[i] = rounded * 0x1p-62;
    block.sRest[i] = static_cast<double>(q - static_cast<std::int64_t>(rounded)) * 0x1p-62;

    const double inverse = 1.0 / block.s[i];
    // ln s = ln(rounded s) + rest / s, to within 2^-106 (rest / s is below 2^-53).
    const double logS = FastLogarithm(block.s[i]) + block.sRest[i] * inverse;
    block.product[i] = sd * block.u[i] * std::sqrt(-2.0 * logS * inverse);
    block.deviate[i] = mean + block.product[i];
}

#ifdef MORVALE_WIDE_CODE

// FastLogarithm in four lanes, operation for operation.
MORVALE_WIDE __m256d FastLogarithms(__m256d x)
{
    const __m256i bits = _mm256_castpd_si256(x);
    __m256d exponent =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(
                          _mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(0x4330000000000000LL))),
                      _mm256_set1_pd(0x1p52 + 1023.0));
    __m256d m = _mm256_castsi256_pd(
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFLL)),
                        _mm256_set1_epi64x(0x3FF0000000000000LL)));
    const __m256d above = _mm256_cmp_pd(m, _mm256_set1_pd(SqrtTwo), _CMP_GT_OQ);
    m = _mm256_blendv_pd(m, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), above);
    exponent = _mm256_add_pd(exponent, _mm256_and_pd(above, _mm256_set1_pd(1.0)));
    const __m256d f = _mm256_sub_pd(m, _mm256_set1_pd(1.0));
    const __m256d z = _mm256_div_pd(f, _mm256_add_pd(_mm256_set1_pd(2.0), f));
    const __m256d w = _mm256_mul_pd(z, z);
    __m256d series = _mm256_set1_pd(LogarithmSeries[0]);
    for (std::size_t power = 1; power < LogarithmSeries.size(); ++power) {
        series = _mm256_add_pd(_mm256_mul_pd(series, w), _mm256_set1_pd(LogarithmSeries[power]));
    }
    return _mm256_add_pd(_mm256_mul_pd(exponent, _mm256_set1_pd(LnTwo)),
                         _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), z), series));
}

// Four q below 2^62 to double and what the rounding left out: the top 30 bits and the low 32
// are exact in double, their sum rounds once, as the conversion of one integer does, and
// Fast2Sum gives the remainder exactly (the top part is 0 or the larger).
MORVALE_WIDE void ConvertFour(const std::uint64_t* q, __m256d& rounded, __m256d& rest)
{
    const __m256i integers = _mm256_load_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i twoTo52Bits = _mm256_set1_epi64x(0x4330000000000000LL);
    const __m256d twoTo52 = _mm256_set1_pd(0x1p52);
    const __m256d top = _mm256_mul_pd(
        _mm256_sub_pd(
            _mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(integers, 32), twoTo52Bits)),
            twoTo52),
        _mm256_set1_pd(0x1p32));
    const __m256d low = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_or_si256(
            _mm256_and_si256(integers, _mm256_set1_epi64x(0xFFFFFFFFLL)), twoTo52Bits)),
        twoTo52);
    rounded = _mm256_add_pd(top, low);
    rest = _mm256_sub_pd(low, _mm256_sub_pd(rounded, top));
}

// Four deviates from i on (i a multiple of 4, so the means alternate x, y, x, y).
MORVALE_WIDE void ComputeFourFastDeviates(DeviateBlock& block, std::size_t i, __m256d means,
                                          __m256d sd)
{
    const __m256d scaleU = _mm256_set1_pd(0x1p-31);
    const __m256d scaleS = _mm256_set1_pd(0x1p-62);
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(&block.a[i]));
    const __m256d u = _mm256_mul_pd(_mm256_cvtepi32_pd(a), scaleU);
    _mm256_store_pd(&block.u[i], u);
    __m256d rounded;
    __m256d rest;
    ConvertFour(&block.q[i], rounded, rest);
    const __m256d s = _mm256_mul_pd(rounded, scaleS);
    const __m256d sRest = _mm256_mul_pd(rest, scaleS);
    _mm256_store_pd(&block.s[i], s);
    _mm256_store_pd(&block.sRest[i], sRest);

    const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), s);
    const __m256d logS = _mm256_add_pd(FastLogarithms(s), _mm256_mul_pd(sRest, inverse));
    const __m256d root =
        _mm256_sqrt_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(-2.0), logS), inverse));
    const __m256d product = _mm256_mul_pd(_mm256_mul_pd(sd, u), root);
    _mm256_store_pd(&block.product[i], product);
    _mm256_store_pd(&block.deviate[i], _mm256_add_pd(means, product));
}

MORVALE_WIDE void ComputeFastDeviatesWide(DeviateBlock& block, std::size_t count,
                                          std::array<double, 2> means, double sd)
{
    const __m256d alternating = _mm256_setr_pd(means[0], means[1], means[0], means[1]);
    const __m256d spread = _mm256_set1_pd(sd);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ComputeFourFastDeviates(block, i, alternating, spread);
    }
    for (; i < count; ++i) {
        ComputeFastDeviate(block, i, means[i % 2], sd);
    }
}

#endif

} // namespace

void DrawAcceptedPairs(UniformSource& source, DeviateBlock& block, std::size_t count)
{
    // 2 * k * 2^-32 - 1 is (k - 2^31) * 2^-31 exactly and a * a + b * b <= 2^63 needs at most
    // 64 bits, so long double holds u * u + v * v exactly and its test s >= 1 is the integer
    // test q >= 2^62. Every candidate is written, and overwritten unless accepted, so that the
    // loop has no branch on the test to mispredict.
    constexpr std::int64_t half = std::int64_t{1} << 31;
    constexpr std::uint64_t one = std::uint64_t{1} << 62;
    std::size_t accepted = 0;
    while (accepted < count) {
        const auto [first, second] = source.NextTwoBits();
        const std::int64_t a = std::int64_t{first} - half;
        const std::int64_t b = std::int64_t{second} - half;
        const std::uint64_t q =
            static_cast<std::uint64_t>(a * a) + static_cast<std::uint64_t>(b * b);
        block.a[accepted] = static_cast<std::int32_t>(a);
        block.q[accepted] = q;
        accepted += q < one ? 1 : 0;
    }
}

void ComputeFastDeviates(DeviateBlock& block, std::size_t count, std::array<double, 2> means,
                         double sd, [[maybe_unused]] bool wide)
{
#ifdef MORVALE_WIDE_CODE
    if (wide) {
        ComputeFastDeviatesWide(block, count, means, sd);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) {
        ComputeFastDeviate(block, i, means[i % 2], sd);
    }
}

} // namespace morvale
