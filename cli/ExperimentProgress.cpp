/*
 * Turns an experiment's running counts into a bar redrawn in place, or into separate lines for a
 * log. Show drops a report that comes too soon after the last one printed, has Describe build the
 * text and keeps the bar's width, which Clear needs to blank it. Both time points start equal, so
 * nothing appears until one full interval has passed.
 */
#include "ExperimentProgress.hpp"

#include "drive/PlanTiming.hpp"
#include "drive/StoreFollower.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace morvale::cli {

namespace {

constexpr auto BarInterval = std::chrono::milliseconds(250);
constexpr auto LineInterval = std::chrono::seconds(10);
constexpr int BarCells = 30;

} // namespace

std::string ExperimentProgressDisplay::Describe(const ExperimentProgress& progress,
                                                double elapsedSeconds, bool bar)
{
    // Reused runs count as done but stay out of the rate: they were not computed in the elapsed
    // time, and would make the time left look too short.
    const std::int64_t done = progress.reused + progress.computed;
    const drive::RunRate rate =
        drive::RateAndTimeLeft(progress.computed, elapsedSeconds, progress.total - done);
    std::string text;
    if (bar) {
        // Multiplying first keeps the integer division useful: 80 of 200 runs fill 30 * 80 / 200 =
        // 12 cells. A total of 0 gives a full bar. done must not exceed total, or the number of
        // dots turns negative.
        const int filled =
            progress.total > 0 ? static_cast<int>(BarCells * done / progress.total) : BarCells;
        text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(BarCells - filled), '.') + "] ";
    } else {
        text = "experiment: ";
    }
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%.1f", rate.perSecond);
    text += std::to_string(done) + "/" + std::to_string(progress.total) + " runs, " + rateText +
            " runs/s, elapsed " + drive::ClockText(elapsedSeconds) + ", left " +
            (rate.secondsLeft ? drive::ClockText(*rate.secondsLeft) : std::string("?"));
    if (progress.failed > 0) {
        text += ", " + std::to_string(progress.failed) + " failed";
    }
    return text;
}

ExperimentProgressDisplay::ExperimentProgressDisplay(std::ostream& err, ProgressStyle style)
    : err_(err), style_(style), started_(std::chrono::steady_clock::now()), last_(started_)
{
}

ExperimentProgressDisplay::~ExperimentProgressDisplay()
{
    Clear();
}

void ExperimentProgressDisplay::Show(const ExperimentProgress& progress)
{
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    if (style_ == ProgressStyle::Bar && now - last_ >= BarInterval) {
        const std::string text = Describe(progress, elapsed, true);
        // Spaces cover the tail of a longer earlier bar: after 80 characters, a text of 76 gets 4
        // of them.
        err_ << '\r' << text << std::string(width_ > text.size() ? width_ - text.size() : 0, ' ')
             << std::flush;
        width_ = text.size();
        shown_ = true;
        last_ = now;
    } else if (style_ == ProgressStyle::Lines && now - last_ >= LineInterval) {
        err_ << Describe(progress, elapsed, false) << '\n' << std::flush;
        last_ = now;
    }
}

void ExperimentProgressDisplay::Clear()
{
    // Only the bar sets shown_, so in the other styles, or when called twice, this writes nothing.
    if (shown_) {
        err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
        shown_ = false;
        width_ = 0;
    }
}

} // namespace morvale::cli
