#pragma once
// The mixer's sound to an SDL2 audio device (float stereo at the mixer's
// rate, queued, no callback). The mixer runs on game time and the device on
// real time, so the queue is kept short: whatever would make it longer than
// `maxLatencySeconds` is dropped rather than heard late.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AudioOutput.h"

namespace platform {

class AudioSdlOutput final : public AudioOutput {
public:
    // `driver` empty: SDL's choice, then the "dummy" driver when no device opens.
    // Empty with `error` set when nothing opens.
    static std::unique_ptr<AudioSdlOutput> Open(const std::string& driver, std::string& error,
                                                double maxLatencySeconds = 0.2);
    ~AudioSdlOutput() override;
    AudioSdlOutput(const AudioSdlOutput&) = delete;
    AudioSdlOutput& operator=(const AudioSdlOutput&) = delete;

    void Write(const float* stereo, std::size_t frames) override;

    const std::string& driverName() const { return driver_; }
    // Frames waiting in the device's queue.
    std::size_t queuedFrames() const;
    // Frames dropped to keep the queue short.
    std::uint64_t droppedFrames() const { return dropped_; }

private:
    AudioSdlOutput(std::uint32_t device, std::string driver, std::size_t maxQueued)
        : device_(device), driver_(std::move(driver)), maxQueued_(maxQueued) {}
    std::uint32_t device_;
    std::string driver_;
    std::size_t maxQueued_;
    std::uint64_t dropped_ = 0;
};

}  // namespace platform
