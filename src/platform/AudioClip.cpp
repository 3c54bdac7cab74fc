/*
 * Holds the steps that give a clip its samples or its error: FromPcm makes a ready clip in one go,
 * while Finish and Fail end a load. Lengths come from samples divided by channels, so channels_
 * has to stay 1 or 2.
 */
#include "platform/AudioClip.h"

#include "platform/AudioMixer.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, int channels, std::vector<float> samples) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name)));
    // Any count other than 2 is taken as mono.
    clip->channels_ = channels == 2 ? 2 : 1;
    clip->samples_ = std::move(samples);
    // Drops an incomplete last frame: 7 stereo samples become 6.
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<std::size_t>(clip->channels_));
    clip->state_ = LoadState::Ready;
    return clip;
}

std::int64_t AudioClip::frameCount() const {
    return static_cast<std::int64_t>(samples_.size() / static_cast<std::size_t>(channels_));
}

double AudioClip::length() const {
    return static_cast<double>(frameCount()) / static_cast<double>(AudioMixer::kSampleRate);
}

void AudioClip::Finish(int channels, std::vector<float> samples) {
    channels_ = channels == 2 ? 2 : 1;
    samples_ = std::move(samples);
    samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
    // Samples and state are set before the event, so handlers already see a finished clip.
    state_ = LoadState::Ready;
    ready.Raise(*this);
}

void AudioClip::Fail(std::string error) {
    error_ = std::move(error);
    state_ = LoadState::Failed;
    failed.Raise(*this, error_);
}

}  // namespace platform
