// What a front end gives the driver to follow and stop its work: progress of a sweep and a
// question asked from inside the engine's loops. Both are called on the thread that drives the
// engine (or waits for its workers) and must be cheap; the default watches nothing and never
// stops. Owned by the front end for one driver call.
#pragma once

#include <cstdint>

namespace morvale::drive {

class Watcher {
public:
    virtual ~Watcher() = default;
    // Rations finished and runs so far; a sequential sweep reports once an iteration.
    virtual void Progress(std::int32_t /*rationsDone*/, std::int64_t /*runs*/) {}
    // True stops the work: a run as the Stop button would, a sweep after the runs in flight.
    virtual bool StopAsked() { return false; }
};

} // namespace morvale::drive
