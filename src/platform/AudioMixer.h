#pragma once
// The mixer: every frame it mixes the time that frame's delta covers (scaled
// game time, so tests drive it with the manual clock) from every enabled
// audio source on an active object, in creation order, and writes it to its
// output. Registered with the engine as a frame service, so a frame's sound
// is mixed at the start of the next frame, before any component runs. One
// mixer per engine.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/FrameService.h"
#include "platform/AudioOutput.h"

namespace engine {
class Engine;
}

namespace platform {

class AudioMixer final : public engine::FrameService {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    // `output` empty: the sound goes nowhere.
    AudioMixer(engine::Engine& engine, std::unique_ptr<AudioOutput> output);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void PollFrame() override;
    // Mixes `seconds` more (negative or NaN count as 0).
    void Advance(double seconds);

    // Frames mixed since the mixer was made.
    std::int64_t position() const { return position_; }
    AudioOutput& output() { return *output_; }

private:
    engine::Engine& engine_;
    std::unique_ptr<AudioOutput> output_;
    double mixedSeconds_ = 0.0;
    std::int64_t position_ = 0;
    std::vector<float> buffer_;
};

}  // namespace platform
