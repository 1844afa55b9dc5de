// The experiment's progress on stderr: on a terminal a bar (runs done of total, runs per second,
// elapsed time, time left) redrawn at most four times a second; otherwise one line every ten
// seconds; or nothing. Lives for one experiment, on the thread that runs it.
#pragma once

#include "runs/Experiment.hpp"

#include <chrono>
#include <iosfwd>
#include <string>

namespace morvale::cli {

enum class ProgressStyle { Bar, Lines, None };

class ExperimentProgressDisplay {
public:
    ExperimentProgressDisplay(std::ostream& err, ProgressStyle style);
    ~ExperimentProgressDisplay();
    ExperimentProgressDisplay(const ExperimentProgressDisplay&) = delete;
    ExperimentProgressDisplay& operator=(const ExperimentProgressDisplay&) = delete;

    void Show(const ExperimentProgress& progress);
    // Removes the bar, so the next message starts on a clean line.
    void Clear();

    // The text of one report, for a given elapsed time (tests read it).
    static std::string Describe(const ExperimentProgress& progress, double elapsedSeconds,
                                bool bar);

private:
    std::ostream& err_;
    ProgressStyle style_;
    bool shown_ = false;
    std::size_t width_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace morvale::cli
