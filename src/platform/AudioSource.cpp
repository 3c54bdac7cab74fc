/*
 * Adds two kinds of sound into the mixer's buffer: samples queued in stream_, and the frames of
 * clip_ from position_ onwards. QueueStream fills the queue and MixInto drains it from the front,
 * while Play, Pause and Stop only set flags and the position that the next MixInto acts on.
 * Positions are counted in frames at the mixer's rate and become seconds only in time and SetTime.
 */
#include "platform/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/AudioMixer.h"

namespace platform {

namespace {
constexpr std::size_t kMaxStreamFrames = AudioMixer::kSampleRate / 2;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::Play() {
    position_ = 0;
    playRequested_ = true;
    paused_ = false;
}

void AudioSource::Stop() {
    playRequested_ = false;
    paused_ = false;
    position_ = 0;
}

void AudioSource::Pause() {
    if (playRequested_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::SetVolume(float volume) {
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

double AudioSource::time() const { return static_cast<double>(position_) / AudioMixer::kSampleRate; }

void AudioSource::SetTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    // Without a ready clip the count is 0 and so is the new position: a time set while the clip
    // loads is not kept.
    const std::int64_t frames = (clip_ && clip_->isReady()) ? clip_->frameCount() : 0;
    position_ = std::min(static_cast<std::int64_t>(std::llround(seconds * AudioMixer::kSampleRate)),
                         std::max<std::int64_t>(frames - 1, 0));
}

double AudioSource::length() const { return (clip_ && clip_->isReady()) ? clip_->length() : 0.0; }

void AudioSource::QueueStream(const float* stereo, std::size_t frames) {
    stream_.insert(stream_.end(), stereo, stereo + frames * 2);
    // The deque counts floats, two to a frame, so the limit is compared in frames and the erase
    // below doubles the excess to drop whole left-right pairs.
    const std::size_t excess = stream_.size() / 2 > kMaxStreamFrames ? stream_.size() / 2 - kMaxStreamFrames : 0;
    stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(excess * 2));
}

void AudioSource::MixInto(float* out, std::int64_t frames) {
    if (frames <= 0) return;
    // The queue is mixed before the clip is looked at, so streamed sound is heard even with the
    // clip paused, stopped or absent.
    const auto streamed = std::min<std::size_t>(static_cast<std::size_t>(frames), stream_.size() / 2);
    for (std::size_t i = 0; i < streamed * 2; ++i) out[i] += stream_[i] * volume_;
    stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(streamed * 2));

    if (!playRequested_ || paused_ || !clip_ || !clip_->isReady()) return;
    const std::int64_t length = clip_->frameCount();
    if (length <= 0) {
        Stop();
        return;
    }
    const auto& samples = clip_->samples();
    const bool mono = clip_->channels() == 1;
    if (position_ >= length) position_ = loop_ ? 0 : length;
    for (std::int64_t i = 0; i < frames && position_ < length; ++i) {
        const auto at = static_cast<std::size_t>(position_);
        const float left = mono ? samples[at] : samples[at * 2];
        const float right = mono ? left : samples[at * 2 + 1];
        out[i * 2] += left * volume_;
        out[i * 2 + 1] += right * volume_;
        // Wrapping inside the loop lets a short clip repeat within one call: 250 frames from the
        // start of a looping 100-frame clip restart it twice and leave position_ at 50.
        if (++position_ >= length && loop_) position_ = 0;
    }
    if (position_ >= length) Stop();
}

}  // namespace platform
