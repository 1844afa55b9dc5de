// A window that shows nothing and holds nothing: what a run that nobody watches (a fresh run,
// an independent sweep's worker) passes to the loop. Its fields are empty, so a step that read a
// setting from it would fail loudly ("'' is not a valid integer value") instead of running on a
// default; settings reach such runs as values. One per run; single-threaded.
#pragma once

#include "world/WindowOps.hpp"

namespace morvale {

class NullWindow final : public WindowOps {
public:
    NullWindow() : canvas_(1, 1, colours::Black) {}

    std::string EditText(EditId /*id*/) const override { return {}; }
    void SetEditText(EditId /*id*/, const std::string& /*text*/) override {}
    std::int32_t TrackBarPosition(TrackBarId /*id*/) const override { return 0; }
    void SetTrackBarPosition(TrackBarId /*id*/, std::int32_t /*position*/) override {}
    void SetPanelColour(PanelId /*id*/, Rgb /*colour*/) override {}
    Canvas& ClientCanvas() override { return canvas_; }
    bool CanvasSeen() const override { return false; }
    void Invalidate() override {}
    void Update() override {}
    void ProcessMessages() override {}
    void SetCursor(Cursor /*cursor*/) override {}
    void Sleep(std::int32_t /*milliseconds*/) override {}
    void PlaySound(std::string_view /*path*/) override {}

private:
    Canvas canvas_;
};

} // namespace morvale
