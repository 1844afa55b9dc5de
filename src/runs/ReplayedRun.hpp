// A sweep's run made again from its start, on a helper thread, up to a pump that the owner's
// thread has already made: the sweep showed that run from a worker's result, pumping at each of
// its iterations, and a user's handler is about to act at one of them. The replay brings the
// sweep's world to that iteration exactly and holds there; from then on it goes on as the run
// itself would, every window call it makes carried out on the owner's thread while the helper
// waits. The two threads never run at once (each hands the turn to the other), so the run reads and
// writes the world and the window as it would on the owner's thread, and a handler run in a pump
// sees them as the sequential sweep leaves them.
#pragma once

#include "world/WindowOps.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace morvale {

class ReplayedRun {
public:
    // `run` makes the run with the window it is given. Its first `shownPumps` pumps, and what it
    // writes to the window before them, are skipped: the owner has made and shown them.
    ReplayedRun(WindowOps& window, std::int32_t shownPumps, std::function<void(WindowOps&)> run);
    ~ReplayedRun();
    ReplayedRun(const ReplayedRun&) = delete;
    ReplayedRun& operator=(const ReplayedRun&) = delete;

    // Runs it up to pump number `shownPumps` (from 0), which stands for the owner's pump in
    // progress; false when the run ended before it.
    bool ReachShownPump();
    // Lets it go on to its end, carrying out its window calls here; throws what the run threw.
    void Finish();

private:
    class Relay;
    enum class Turn { Owner, Run };
    enum class Request { None, Call, Reached, Done };

    static constexpr int SpinsBeforeSleeping = 20000;

    // Whatever one thread wrote before Give is seen by the other once its Await returns.
    void Give(Turn turn);
    void Await(Turn turn);
    // On the run's thread: hands `call` to the owner and waits until it has been made.
    void OnOwner(const std::function<void()>& call);
    void HandBack(Request request);
    // On the owner's thread: waits for the run's next request, making its calls.
    Request Serve();

    WindowOps& window_;
    std::int32_t shownPumps_;
    std::int32_t pumps_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<Turn> turn_{Turn::Owner};
    Request request_ = Request::None;
    const std::function<void()>* call_ = nullptr;
    std::exception_ptr callError_;
    std::exception_ptr runError_;
    bool abandoned_ = false;
    bool started_ = false;
    std::function<void(WindowOps&)> run_;
    std::thread thread_;
};

} // namespace morvale
