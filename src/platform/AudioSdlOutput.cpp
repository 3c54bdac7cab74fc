/*
 * Opens an SDL audio device and feeds it through SDL's queue. Open starts the subsystem, then the
 * device, and makes a second attempt with the dummy driver if the caller named none. A successful
 * StartAudio is paired with one SDL_QuitSubSystem, in Open when no device follows and otherwise in
 * the destructor.
 */
#include "platform/AudioSdlOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/AudioMixer.h"

namespace platform {

namespace {

constexpr std::size_t kFrameBytes = sizeof(float) * AudioMixer::kChannels;

// Starts the audio subsystem with `driver` (SDL's choice when empty). Balanced by SDL_QuitSubSystem.
bool StartAudio(const std::string& driver, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL may have started with a driver of its own choice, so a named one is swapped in when it
    // differs. The null test comes first because a string must not be compared with a null
    // pointer.
    if (!driver.empty() && (SDL_GetCurrentAudioDriver() == nullptr || driver != SDL_GetCurrentAudioDriver())) {
        SDL_AudioQuit();
        if (SDL_AudioInit(driver.c_str()) != 0) {
            error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    return true;
}

SDL_AudioDeviceID OpenDevice(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = nullptr;  // queued
    SDL_AudioSpec have{};
    // The final 0 allows no change of format, so SDL converts for the hardware and `have` needs no
    // check.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) error = SDL_GetError();
    return device;
}

}  // namespace

std::unique_ptr<AudioSdlOutput> AudioSdlOutput::Open(const std::string& driver, std::string& error,
                                                     double maxLatencySeconds) {
    // The default 0.2 s allows 9600 frames; the floor of 0.02 s keeps at least 960.
    const auto maxQueued =
        static_cast<std::size_t>(std::max(0.02, maxLatencySeconds) * AudioMixer::kSampleRate);
    std::string why;
    if (StartAudio(driver, why)) {
        if (SDL_AudioDeviceID device = OpenDevice(why); device != 0) {
            // SDL opens devices paused; without this call the queue would fill and nothing would
            // play.
            SDL_PauseAudioDevice(device, 0);
            const char* name = SDL_GetCurrentAudioDriver();
            return std::unique_ptr<AudioSdlOutput>(
                new AudioSdlOutput(device, name != nullptr ? name : "", maxQueued));
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // A driver asked for by name is not replaced: its failure goes to the caller.
    if (driver.empty()) {
        // No device here: the dummy driver keeps the audio clocked without one.
        std::string dummyWhy;
        if (StartAudio("dummy", dummyWhy)) {
            if (SDL_AudioDeviceID device = OpenDevice(dummyWhy); device != 0) {
                SDL_PauseAudioDevice(device, 0);
                return std::unique_ptr<AudioSdlOutput>(new AudioSdlOutput(device, "dummy", maxQueued));
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        why += "; dummy: " + dummyWhy;
    }
    error = "cannot open an audio device: " + why;
    return nullptr;
}

AudioSdlOutput::~AudioSdlOutput() {
    // The device has to close before the subsystem it runs on.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::size_t AudioSdlOutput::queuedFrames() const { return SDL_GetQueuedAudioSize(device_) / kFrameBytes; }

void AudioSdlOutput::Write(const float* stereo, std::size_t frames) {
    const std::size_t queued = queuedFrames();
    // Compared before subtracting, since the unsigned difference would wrap. With a limit of 9600
    // and 9200 queued, a block of 800 has its first 400 frames queued and the rest dropped.
    const std::size_t room = maxQueued_ > queued ? maxQueued_ - queued : 0;
    const std::size_t take = std::min(frames, room);
    dropped_ += frames - take;
    if (take == 0) return;
    SDL_QueueAudio(device_, stereo, static_cast<std::uint32_t>(take * kFrameBytes));
}

}  // namespace platform
