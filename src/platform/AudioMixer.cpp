/*
 * Turns elapsed game time into blocks of stereo samples. PollFrame hands the frame's delta to
 * Advance, which lets each active source mix into one buffer, limits the sum and writes it out.
 * position_ trails the total time in whole frames.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "platform/AudioSource.h"

namespace platform {

AudioMixer::AudioMixer(engine::Engine& engine, std::unique_ptr<AudioOutput> output)
    : engine_(engine), output_(output ? std::move(output) : std::make_unique<NullAudioOutput>()) {
    engine_.AddFrameService(*this);
}

AudioMixer::~AudioMixer() { engine_.RemoveFrameService(*this); }

void AudioMixer::PollFrame() { Advance(engine_.frameTime().deltaTime); }

void AudioMixer::Advance(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0)) return;
    // Counted from the total so rounding never drifts, whatever the deltas.
    mixedSeconds_ += seconds;
    // With deltas of 1/144 s the targets are 333, 667 and 1000, so the blocks hold 333, 334 and
    // 333 frames.
    const auto target = static_cast<std::int64_t>(std::llround(mixedSeconds_ * kSampleRate));
    const std::int64_t frames = target - position_;
    // A delta too short for a new frame is not lost; it stays in mixedSeconds_.
    if (frames <= 0) return;
    buffer_.assign(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    for (AudioSource* source : engine_.FindObjectsOfType<AudioSource>()) {
        if (source->isActiveAndEnabled() && !source->destroying()) source->MixInto(buffer_.data(), frames);
    }
    // Limited only after all sources are in, because their sum may pass 1 even if none does alone.
    for (float& s : buffer_) s = std::clamp(s, -1.0f, 1.0f);
    output_->Write(buffer_.data(), static_cast<std::size_t>(frames));
    position_ = target;
}

}  // namespace platform
