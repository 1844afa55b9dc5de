/*
 * Draws normal deviates by rejection, so the number of uniform draws behind each one varies.
 */
#include "world/Random.hpp"

#include <cmath>

namespace morvale {

long double GaussianDeviate(UniformSource& source, long double mean, long double sd)
{
    long double u = 0;
    long double s = 0;
    do {
        u = 2.0L * source.Next() - 1.0L;
        const long double v = 2.0L * source.Next() - 1.0L;
        // s is never 0 here: that needs two draws of 0.5 running, but state 2^31 is followed by
        // 2^31 + 1.
        s = u * u + v * v;
    } while (s >= 1.0L);
    return PolarDeviate(mean, sd, u, s);
}

long double PolarDeviate(long double mean, long double sd, long double u, long double s)
{
    return mean + sd * u * std::sqrt(-2.0L * std::log(s) / s);
}

} // namespace morvale
