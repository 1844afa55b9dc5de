// A plan run into its store on a thread of its own, so that a window's event loop never waits
// for it: started by the constructor, followed through atomics that any thread may read, asked
// to stop (the runs in flight finish and are committed, none starts after), and its outcome or
// error read once it has finished. Owned by one front-end thread (the lab's GUI thread), which
// alone calls Wait and reads the outcome; destroying it asks the run to stop and waits for it.
#pragma once

#include "drive/StoredPlan.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace morvale::drive {

class BackgroundPlan {
public:
    BackgroundPlan(StoredPlanRequest request, PictureLoader loader);
    ~BackgroundPlan();
    BackgroundPlan(const BackgroundPlan&) = delete;
    BackgroundPlan& operator=(const BackgroundPlan&) = delete;

    void AskToStop() { stopAsked_ = true; }
    bool Finished() const { return finished_; }
    // Runs in the store so far: found there at the start and finished since.
    std::int64_t RunsStored() const { return runsStored_; }

    // Waits for the thread; after it, the outcome below is the run's.
    void Wait();
    // What the driver reported; meaningful when Error() is empty.
    const StoredPlanReport& Report() const { return report_; }
    // The message of what stopped the run (a bad store, a full disk); "" when nothing did.
    const std::string& Error() const { return error_; }

private:
    class Follower;
    void Work(const StoredPlanRequest& request, const PictureLoader& loader);

    std::atomic<bool> stopAsked_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int64_t> runsStored_{0};
    // Written by the thread before finished_ is set, read after Wait.
    StoredPlanReport report_;
    std::string error_;
    std::thread thread_;
};

} // namespace morvale::drive
