// Plays the program's wave files on the default audio output, synchronously: Play returns when
// the last sample has been heard. Reads files with libsndfile and writes them to a blocking
// PortAudio stream. Owned by the window's main(); GUI thread only.
#pragma once

#include "sound/SoundPlayer.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvale {

class WaveSoundPlayer final : public SoundPlayer {
public:
    // Sounds are looked up in `folders`, first match wins. With no audio device the player
    // stays silent and says nothing.
    explicit WaveSoundPlayer(std::vector<std::filesystem::path> folders);
    ~WaveSoundPlayer() override;
    WaveSoundPlayer(const WaveSoundPlayer&) = delete;
    WaveSoundPlayer& operator=(const WaveSoundPlayer&) = delete;

    void Play(std::string_view path) override;

    bool HasOutput() const { return hasOutput_; }

    // Where the sounds come from and whether the default one decodes, in one line: lets an
    // installation be checked on a machine without an audio device.
    std::string Describe();

private:
    struct Clip {
        std::vector<float> samples; // interleaved
        int channels = 0;
        int rate = 0;
    };

    const Clip& Load(const std::filesystem::path& file);

    std::vector<std::filesystem::path> folders_;
    // Decoded once: the same few short files are played again and again.
    std::map<std::filesystem::path, Clip> clips_;
    bool initialised_ = false;
    bool hasOutput_ = false;
};

} // namespace morvale
