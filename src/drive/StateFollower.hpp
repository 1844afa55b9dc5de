// What a run shows as it goes, for whoever films it: each state once, in order, and the last.
// The run loop asks its stop question right after an iteration has begun, before its steps; a
// follower turns those questions into the states the run passes through. On the run's thread.
#pragma once

#include "world/World.hpp"

#include <cstdint>
#include <functional>
#include <utility>

namespace morvale::drive {

// Called once for each state a run passes through, in order: after 0, 1, 2, ... iterations,
// and at the run's end with `last` set (again for a state seen just before, when the run
// stopped there).
using StateViewer = std::function<void(const World& world, std::int32_t iterationsDone, bool last)>;

// Turns a run's checks into the states a StateViewer is promised. The run loop asks its stop
// question right after an iteration has begun, before its steps: the world then shows the
// iterations before it done, and a question asked twice for one state is told once.
class StateFollower {
public:
    explicit StateFollower(StateViewer viewer) : viewer_(std::move(viewer)) {}
    // From the run's stop question.
    void AtCheck(const World& world);
    // Once the run has ended.
    void AtEnd(const World& world);

private:
    StateViewer viewer_;
    std::int32_t lastSeen_ = -1;
};

} // namespace morvale::drive
