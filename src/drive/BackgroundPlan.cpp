/*
 * Runs a stored plan on its own thread, with Follower as the bridge between the driver's callbacks
 * and the atomics that the owner reads and sets.
 */
#include "drive/BackgroundPlan.hpp"

#include <exception>
#include <utility>

namespace morvale::drive {

class BackgroundPlan::Follower final : public Watcher {
public:
    explicit Follower(BackgroundPlan& owner) : owner_(owner) {}
    void Progress(std::int32_t /*rationsDone*/, std::int64_t runs) override
    {
        owner_.runsStored_ = runs;
    }
    bool StopAsked() override { return owner_.stopAsked_; }

private:
    BackgroundPlan& owner_;
};

// The thread takes over the request and the loader. It is declared last in the class, so the flags
// and results it writes exist before it starts.
BackgroundPlan::BackgroundPlan(StoredPlanRequest request, PictureLoader loader)
    : thread_([this, request = std::move(request), loader = std::move(loader)] {
          Work(request, loader);
      })
{
}

BackgroundPlan::~BackgroundPlan()
{
    // Asked first, or the wait would last for the whole plan.
    AskToStop();
    Wait();
}

void BackgroundPlan::Wait()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackgroundPlan::Work(const StoredPlanRequest& request, const PictureLoader& loader)
{
    // Nothing may escape a thread: whatever stops the run becomes the message its owner shows.
    try {
        Follower follower(*this);
        report_ = RunPlanIntoStore(request, loader, follower);
        runsStored_ = report_.progress.reused + report_.progress.computed;
    } catch (const std::exception& error) {
        error_ = error.what();
    } catch (...) {
        error_ = "the experiment stopped on an unknown error";
    }
    // Set last, on failure too, so whoever sees it true finds the report or the error already
    // written.
    finished_ = true;
}

} // namespace morvale::drive
