/*
 * Decodes wave files into interleaved floats and pushes them through a blocking PortAudio stream.
 * The constructor quiets the audio libraries before it starts PortAudio, because the device
 * probing happens during that start. Play then resolves the name, takes the decoded clip from
 * Load, and offers the device up to three formats through OpenOutput before WriteAll feeds the
 * samples. Failures on the way end Play early and quietly, while Describe reports on the files
 * without needing a device.
 */
#include "sound/WaveSoundPlayer.hpp"

#include "sound/SoundFiles.hpp"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <portaudio.h>
#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace morvale {

namespace {

// ALSA reports every card it cannot find on stderr while PortAudio probes the devices; on a
// machine without sound that is a screenful of noise for a user who asked for nothing.
extern "C" void SilentAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/,
                                int /*error*/, const char* /*format*/, ...)
{
}

// PortAudio also probes for a JACK server, and the JACK library prints its failure to connect.
// Reached by name so that a PortAudio built without JACK needs nothing of it.
extern "C" void SilentJackMessage(const char* /*message*/) {}

// dlsym searches the libraries already loaded into the process and gives null when none has the
// symbol, so without JACK the loop does nothing.
void SilenceJack()
{
    using SetFunction = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (void* symbol = dlsym(RTLD_DEFAULT, name)) {
            reinterpret_cast<SetFunction>(symbol)(&SilentJackMessage);
        }
    }
}

// Counted in frames, one sample per channel, so a stereo chunk holds 2048 floats.
constexpr unsigned long ChunkFrames = 1024;

// Linear interpolation is plenty for short tones and avoids a resampling library.
std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate,
                            int toRate)
{
    // Needs at least one frame, since frames - 1 would wrap around at zero; Play returns before
    // this for an empty clip.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const auto outFrames =
        static_cast<std::size_t>(static_cast<double>(frames) * toRate / fromRate);
    std::vector<float> out(outFrames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < outFrames; ++i) {
        // The output frame's position in the source. From 22050 to 44100 Hz, output frame 3 lies
        // at 1.5, halfway between source frames 1 and 2.
        const double source = static_cast<double>(i) * fromRate / toRate;
        const auto left = std::min(static_cast<std::size_t>(source), frames - 1);
        // Past the last source frame both neighbours are that frame, so the end is held instead of
        // read beyond the buffer: two frames doubled to four put output frame 3 at 1.5, where left
        // and right are both 1.
        const std::size_t right = std::min(left + 1, frames - 1);
        const auto fraction = static_cast<float>(source - static_cast<double>(left));
        for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
            const float a = samples[left * static_cast<std::size_t>(channels) + c];
            const float b = samples[right * static_cast<std::size_t>(channels) + c];
            out[i * static_cast<std::size_t>(channels) + c] = a + (b - a) * fraction;
        }
    }
    return out;
}

// Copies channels without mixing. Mono to stereo puts channel 0 on both sides; six channels to two
// keep the first two and drop the rest.
std::vector<float> ToChannels(const std::vector<float>& samples, int from, int to)
{
    const std::size_t frames = samples.size() / static_cast<std::size_t>(from);
    std::vector<float> out(frames * static_cast<std::size_t>(to));
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(to); ++c) {
            const std::size_t sourceChannel = std::min(c, static_cast<std::size_t>(from) - 1);
            out[i * static_cast<std::size_t>(to) + c] =
                samples[i * static_cast<std::size_t>(from) + sourceChannel];
        }
    }
    return out;
}

// Gives null when there is no device or it refuses the format, which Play takes as a cue to try
// the next one. A stream that is returned belongs to the caller, who must close it.
PaStream* OpenOutput(int channels, double rate)
{
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        return nullptr;
    }
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = channels;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = info->defaultHighOutputLatency;
    if (Pa_IsFormatSupported(nullptr, &output, rate) != paFormatIsSupported) {
        return nullptr;
    }
    // The null callback makes this a blocking stream, which Pa_WriteStream requires.
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &output, rate, paFramesPerBufferUnspecified, paClipOff,
                      nullptr, nullptr) != paNoError) {
        return nullptr;
    }
    return stream;
}

// Each write blocks until PortAudio has taken the chunk. 2500 frames go out as 1024, 1024 and 452;
// the pointer moves by frames times channels, the count is in frames alone.
void WriteAll(PaStream* stream, const std::vector<float>& samples, int channels)
{
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min<std::size_t>(ChunkFrames, frames - done);
        // An underflow only means a gap in the sound; anything else means the device is gone.
        const PaError error =
            Pa_WriteStream(stream, samples.data() + done * static_cast<std::size_t>(channels),
                           static_cast<unsigned long>(count));
        if (error != paNoError && error != paOutputUnderflowed) {
            return;
        }
        done += count;
    }
}

} // namespace

WaveSoundPlayer::WaveSoundPlayer(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders))
{
    snd_lib_error_set_handler(&SilentAlsaError);
    SilenceJack();
    initialised_ = Pa_Initialize() == paNoError;
    // The device is asked for only after a successful start, as PortAudio's calls are not valid
    // before it.
    hasOutput_ = initialised_ && Pa_GetDefaultOutputDevice() != paNoDevice;
}

WaveSoundPlayer::~WaveSoundPlayer()
{
    // Pa_Terminate must pair with a Pa_Initialize that succeeded.
    if (initialised_) {
        Pa_Terminate();
    }
}

// The reference stays good for the player's life: clips are not erased, and a std::map keeps its
// elements in place when others are added.
const WaveSoundPlayer::Clip& WaveSoundPlayer::Load(const std::filesystem::path& file)
{
    if (const auto found = clips_.find(file); found != clips_.end()) {
        return found->second;
    }
    Clip clip;
    SF_INFO info{};
    if (SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
        sound != nullptr && info.channels > 0 && info.samplerate > 0 && info.frames > 0) {
        clip.samples.resize(static_cast<std::size_t>(info.frames) *
                            static_cast<std::size_t>(info.channels));
        const sf_count_t read = sf_readf_float(sound, clip.samples.data(), info.frames);
        // Cuts the buffer to the frames really read, so a file shorter than its header says does
        // not end in silence made of zeros.
        clip.samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) *
                            static_cast<std::size_t>(info.channels));
        clip.channels = info.channels;
        clip.rate = info.samplerate;
        sf_close(sound);
    } else if (sound != nullptr) {
        sf_close(sound);
    }
    // A file that did not decode is stored too, as an empty clip, so it is not opened again on
    // later calls.
    return clips_.emplace(file, std::move(clip)).first->second;
}

std::string WaveSoundPlayer::Describe()
{
    const std::filesystem::path file = ResolveSoundFile(DefaultSoundName, folders_);
    if (file.empty()) {
        std::string searched;
        for (const auto& folder : folders_) {
            searched += (searched.empty() ? "" : ", ") + folder.string();
        }
        return "no sounds found in " + searched;
    }
    // The figure reported counts interleaved values: 100 stereo frames show as 200 samples.
    const Clip& clip = Load(file);
    return "sounds from " + file.parent_path().string() + " (" + std::string(DefaultSoundName) +
           ": " +
           (clip.samples.empty() ? std::string("does not decode")
                                 : std::to_string(clip.samples.size()) + " samples") +
           ")";
}

void WaveSoundPlayer::Play(std::string_view path)
{
    if (!hasOutput_) {
        return;
    }
    const std::filesystem::path file = ResolveSoundFile(path, folders_);
    if (file.empty()) {
        return;
    }
    const Clip& clip = Load(file);
    if (clip.samples.empty()) {
        return;
    }
    // Devices differ in what they accept: try the file as it is, then stereo, then the
    // device's own rate.
    std::vector<float> samples = clip.samples;
    // Samples, channels and rate are working copies that change together with each attempt; the
    // cached clip keeps the file's own format.
    int channels = clip.channels;
    double rate = clip.rate;
    PaStream* stream = OpenOutput(channels, rate);
    if (stream == nullptr && channels != 2) {
        samples = ToChannels(samples, channels, 2);
        channels = 2;
        stream = OpenOutput(channels, rate);
    }
    if (stream == nullptr) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice());
        const int deviceRate = info == nullptr ? 0 : static_cast<int>(info->defaultSampleRate);
        // At the clip's own rate there is nothing left to try, because the device has just refused
        // it.
        if (deviceRate <= 0 || deviceRate == clip.rate) {
            return;
        }
        // By now a mono clip has become stereo. A mono 22050 Hz file on a 48000 Hz device is
        // offered as 1 channel at 22050, 2 at 22050, then 2 at 48000.
        samples = Resample(samples, channels, clip.rate, deviceRate);
        rate = deviceRate;
        stream = OpenOutput(channels, rate);
        if (stream == nullptr) {
            return;
        }
    }
    if (Pa_StartStream(stream) == paNoError) {
        WriteAll(stream, samples, channels);
        // Returns once every buffer has been played: the caller goes on after the sound.
        Pa_StopStream(stream);
    }
    Pa_CloseStream(stream);
}

} // namespace morvale
