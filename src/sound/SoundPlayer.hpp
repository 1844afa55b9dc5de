// The window's sound output: plays one wave file, named by the path the form uses, to its end
// before returning. The Qt host owns one for the life of the window; tests use the mute one.
// GUI thread only: a sound blocks the thread that plays it, on purpose.
#pragma once

#include <string_view>

namespace morvale {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Never throws and never reports: a sound that cannot be played is simply not heard.
    virtual void Play(std::string_view path) = 0;
};

// For --mute, MORVALE_MUTE=1 and tests.
class MuteSoundPlayer final : public SoundPlayer {
public:
    void Play(std::string_view /*path*/) override {}
};

} // namespace morvale
