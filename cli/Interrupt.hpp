// Ctrl-C for the commands that stop cleanly on it (an experiment keeps its finished runs; a
// filmed run keeps no movie): while an InterruptGuard lives, the first Ctrl-C sets a flag the
// work polls, and a second ends the program at once. Main thread; one guard at a time.
#pragma once

#include "world/Errors.hpp"

#include <atomic>

namespace morvale::cli {

// Set by the first Ctrl-C while a guard lives.
const std::atomic<bool>& Interrupted();

class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*previous_)(int);
};

// Work that Ctrl-C stopped; exit code 130.
class InterruptedError : public MorvaleError {
public:
    using MorvaleError::MorvaleError;
};

} // namespace morvale::cli
