// A window that shows nothing: for runs that nobody watches, such as the independent sweep's
// workers. It keeps the texts that the landscapes read (the patches fields) and ignores the
// rest; its track bars have no handlers. It can stop a run after a given iteration, as the Stop
// button would. One per worker; single-threaded.
#pragma once

#include "world/WindowOps.hpp"
#include "world/World.hpp"

#include <array>
#include <functional>
#include <string>

namespace morvale {

class QuietWindow final : public WindowOps {
public:
    QuietWindow();

    std::string EditText(EditId id) const override { return edits_[Index(id)]; }
    void SetEditText(EditId id, const std::string& text) override { edits_[Index(id)] = text; }
    std::int32_t TrackBarPosition(TrackBarId id) const override { return bars_[Index(id)]; }
    void SetTrackBarPosition(TrackBarId id, std::int32_t position) override
    {
        bars_[Index(id)] = position;
    }
    void SetPanelColour(PanelId /*id*/, Rgb /*colour*/) override {}
    Canvas& ClientCanvas() override { return canvas_; }
    bool CanvasSeen() const override { return false; }
    void Invalidate() override {}
    void Update() override {}
    // The run loop pumps once an iteration has begun; from then on `world` stops.
    void ProcessMessages() override
    {
        if (stopWorld_ != nullptr && stopWorld_->Iterations > lastIteration_) {
            stopWorld_->StopRequested = 1;
        }
        if (stopAsked_ && stopAsked_()) {
            stopAskedWorld_->StopRequested = 1;
        }
    }
    // Stops `world`'s run once iteration `last` has been stepped; nullptr for no limit.
    void StopAfter(World* world, std::int32_t last)
    {
        stopWorld_ = world;
        lastIteration_ = last;
    }
    // Stops `world`'s run at the first pump where `asked` says so; an empty `asked` for never.
    void StopWhen(World* world, std::function<bool()> asked)
    {
        stopAskedWorld_ = world;
        stopAsked_ = std::move(asked);
    }
    void SetCursor(Cursor /*cursor*/) override {}
    void Sleep(std::int32_t /*milliseconds*/) override {}
    void PlaySound(std::string_view /*path*/) override {}

private:
    template <typename Id> static std::size_t Index(Id id) { return static_cast<std::size_t>(id); }

    std::array<std::string, 18> edits_;
    std::array<std::int32_t, 3> bars_{};
    Canvas canvas_;
    World* stopWorld_ = nullptr;
    std::int32_t lastIteration_ = 0;
    World* stopAskedWorld_ = nullptr;
    std::function<bool()> stopAsked_;
};

inline QuietWindow::QuietWindow() : canvas_(1, 1, colours::Black)
{
    edits_[Index(EditId::Delay)] = std::string(" 0");
    edits_[Index(EditId::Patches)] = std::string(" 1");
    edits_[Index(EditId::Width)] = std::string(" 15");
    edits_[Index(EditId::Increment)] = std::string("9");
}

} // namespace morvale
