// Summaries of an experiment's runs per point: count, mean, standard deviation and the 95%
// confidence interval of the mean (Student's t). Plain arithmetic; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvale {

// Efficiency against ration for one combination of the other factors: mean efficiency (%) per
// ration with its 95% interval. The store's export makes it, the efficiency plot draws it.
struct EfficiencySeries {
    std::string label;
    struct Point {
        double ration = 0;
        double mean = 0;
        double low = 0;
        double high = 0;
    };
    std::vector<Point> points;
};

// Welford's running mean and variance, stable for any number of values.
class RunningStats {
public:
    void Add(double value);
    std::int64_t Count() const { return count_; }
    double Mean() const { return mean_; }
    // Sample standard deviation; 0 for fewer than two values.
    double StdDev() const;
    // Half the width of the 95% confidence interval of the mean; 0 for fewer than two values.
    double HalfInterval95() const;

private:
    std::int64_t count_ = 0;
    double mean_ = 0;
    double squares_ = 0;
};

// The 97.5% quantile of Student's t with `degrees` degrees of freedom (at least 1).
double StudentT975(std::int64_t degrees);

} // namespace morvale
