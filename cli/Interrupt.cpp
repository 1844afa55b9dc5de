#include "Interrupt.hpp"

#include <csignal>

namespace morvale::cli {

namespace {

// A signal handler can reach nothing but a lock-free flag of static storage; this is the one
// place the command line keeps such a thing.
std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int /*signal*/)
{
    interrupted = true;
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

const std::atomic<bool>& Interrupted()
{
    return interrupted;
}

InterruptGuard::InterruptGuard()
{
    interrupted = false;
    previous_ = std::signal(SIGINT, &OnInterrupt);
}

InterruptGuard::~InterruptGuard()
{
    std::signal(SIGINT, previous_);
}

} // namespace morvale::cli
