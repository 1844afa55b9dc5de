/*
 * Spares the engine the cost of the question: until 100 ms have passed since construction or the
 * last asking, Check answers from the clock alone.
 */
#include "StopPoll.hpp"

namespace morvale::python {

StopPoll::StopPoll(std::function<bool()> shouldStop)
    : shouldStop_(std::move(shouldStop)), last_(std::chrono::steady_clock::now())
{
}

bool StopPoll::Check()
{
    if (stopped_ || !shouldStop_) {
        return stopped_;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < Interval) {
        return false;
    }
    last_ = now;
    stopped_ = shouldStop_();
    return stopped_;
}

} // namespace morvale::python
