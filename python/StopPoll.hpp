// Asks a caller-supplied question ("should the engine stop?") at most every 100 ms from inside
// the engine's loops, and remembers a yes. Owned by one driver call; used by the thread that
// runs the engine (or waits for it).
#pragma once

#include <chrono>
#include <functional>

namespace morvale::python {

class StopPoll {
public:
    static constexpr std::chrono::milliseconds Interval{100};

    // `shouldStop` must not throw; an empty function never stops.
    explicit StopPoll(std::function<bool()> shouldStop);

    // True once the question has been answered yes; asks again when the interval has passed.
    bool Check();
    bool Stopped() const { return stopped_; }

private:
    std::function<bool()> shouldStop_;
    std::chrono::steady_clock::time_point last_;
    bool stopped_ = false;
};

} // namespace morvale::python
