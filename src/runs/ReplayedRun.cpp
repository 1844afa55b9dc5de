#include "runs/ReplayedRun.hpp"

#include <utility>

namespace morvale {

namespace {

// Unwinds a run whose owner gave it up before its end.
struct Abandoned {};

} // namespace

// The window the replayed run sees: silent until the shown pump, then the owner's window with
// every call made on the owner's thread. Reads go straight to the window: the owner waits
// while the run's thread goes, so nothing else touches it meanwhile.
class ReplayedRun::Relay final : public WindowOps {
public:
    explicit Relay(ReplayedRun& replay) : replay_(replay), window_(replay.window_) {}

    std::string EditText(EditId id) const override { return window_.EditText(id); }
    bool EditTextIs(EditId id, std::string_view text) const override
    {
        return window_.EditTextIs(id, text);
    }
    std::int32_t TrackBarPosition(TrackBarId id) const override
    {
        return window_.TrackBarPosition(id);
    }
    bool CanvasSeen() const override { return window_.CanvasSeen(); }
    Canvas& ClientCanvas() override
    {
        Canvas* canvas = nullptr;
        OnOwner([this, &canvas] { canvas = &window_.ClientCanvas(); });
        return *canvas;
    }

    void SetEditText(EditId id, const std::string& text) override
    {
        Write([&] { window_.SetEditText(id, text); });
    }
    void SetTrackBarPosition(TrackBarId id, std::int32_t position) override
    {
        Write([&] { window_.SetTrackBarPosition(id, position); });
    }
    void SetPanelColour(PanelId id, Rgb colour) override
    {
        Write([&] { window_.SetPanelColour(id, colour); });
    }
    void Invalidate() override
    {
        Write([&] { window_.Invalidate(); });
    }
    void Update() override
    {
        Write([&] { window_.Update(); });
    }
    void SetCursor(Cursor cursor) override
    {
        Write([&] { window_.SetCursor(cursor); });
    }
    void Sleep(std::int32_t milliseconds) override
    {
        Write([&] { window_.Sleep(milliseconds); });
    }
    void PlaySound(std::string_view path) override
    {
        Write([&] { window_.PlaySound(path); });
    }

    void ProcessMessages() override
    {
        const std::int32_t pump = replay_.pumps_++;
        if (pump < replay_.shownPumps_) {
            return;
        }
        if (pump == replay_.shownPumps_) {
            // The owner is inside this very pump: what it delivers acts here.
            replay_.HandBack(Request::Reached);
            return;
        }
        OnOwner([this] { window_.ProcessMessages(); });
    }

private:
    bool Shown() const { return replay_.pumps_ <= replay_.shownPumps_; }
    void OnOwner(const std::function<void()>& call) { replay_.OnOwner(call); }
    // What the run writes before the shown pump is on the window already.
    void Write(const std::function<void()>& call)
    {
        if (!Shown()) {
            OnOwner(call);
        }
    }

    ReplayedRun& replay_;
    WindowOps& window_;
};

ReplayedRun::ReplayedRun(WindowOps& window, std::int32_t shownPumps,
                         std::function<void(WindowOps&)> run)
    : window_(window), shownPumps_(shownPumps), run_(std::move(run))
{
}

ReplayedRun::~ReplayedRun()
{
    if (!thread_.joinable()) {
        return;
    }
    if (request_ != Request::Done) {
        abandoned_ = true;
        Give(Turn::Run);
    }
    thread_.join();
}

void ReplayedRun::Give(Turn turn)
{
    {
        std::lock_guard lock(mutex_);
        turn_.store(turn, std::memory_order_release);
    }
    changed_.notify_all();
}

void ReplayedRun::Await(Turn turn)
{
    // The turn comes back after one pump or one step of the run, mostly within microseconds:
    // waiting on the condition at once would cost two wake-ups for every iteration.
    for (int spin = 0; spin < SpinsBeforeSleeping; ++spin) {
        if (turn_.load(std::memory_order_acquire) == turn) {
            return;
        }
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, turn] { return turn_.load(std::memory_order_acquire) == turn; });
}

bool ReplayedRun::ReachShownPump()
{
    thread_ = std::thread([this] {
        Await(Turn::Run);
        Relay relay(*this);
        try {
            run_(relay);
        } catch (const Abandoned&) {
        } catch (...) {
            runError_ = std::current_exception();
        }
        request_ = Request::Done;
        Give(Turn::Owner);
    });
    if (Serve() == Request::Reached) {
        return true;
    }
    Finish();
    return false;
}

void ReplayedRun::Finish()
{
    if (request_ != Request::Done) {
        Serve();
    }
    thread_.join();
    if (runError_) {
        std::rethrow_exception(std::exchange(runError_, nullptr));
    }
}

void ReplayedRun::OnOwner(const std::function<void()>& call)
{
    call_ = &call;
    HandBack(Request::Call);
    if (callError_) {
        std::rethrow_exception(std::exchange(callError_, nullptr));
    }
}

void ReplayedRun::HandBack(Request request)
{
    request_ = request;
    Give(Turn::Owner);
    Await(Turn::Run);
    if (abandoned_) {
        throw Abandoned{};
    }
}

ReplayedRun::Request ReplayedRun::Serve()
{
    Give(Turn::Run);
    while (true) {
        Await(Turn::Owner);
        if (request_ != Request::Call) {
            return request_;
        }
        try {
            (*call_)();
        } catch (...) {
            callError_ = std::current_exception();
        }
        Give(Turn::Run);
    }
}

} // namespace morvale
