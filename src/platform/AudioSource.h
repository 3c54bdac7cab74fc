#pragma once
// A sound source on a scene object: plays one clip, once or looping, at a
// volume, and also plays the sound a video player routes to it. The mixer
// (AudioMixer) advances every enabled source on an active object by game
// time; nothing else moves `time`.
//
// Play starts the clip from the beginning. A clip still loading is waited
// for: the source counts as playing and starts once the clip is ready; a
// Stop before then means nothing ever sounds. Pause holds the position
// (isPlaying reads false) until UnPause. A clip that ends without looping
// stops the source and rewinds it.
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/Component.h"
#include "platform/AudioClip.h"

namespace platform {

class AudioSource final : public engine::Component {
public:
    const AudioClipPtr& clip() const { return clip_; }
    // Stops what plays and takes the new clip.
    void SetClip(AudioClipPtr clip);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Asked to play and not paused, stopped or ended (also while the clip still loads).
    bool isPlaying() const { return playRequested_ && !paused_; }
    bool isPaused() const { return playRequested_ && paused_; }

    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // 0..1; values outside are clamped, NaN ignored.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    // The position in the clip, seconds.
    double time() const;
    // Moves within the clip (clamped to it).
    void SetTime(double seconds);
    // The clip's length in seconds; 0 without a ready clip.
    double length() const;

    // Sound routed from a video player: interleaved stereo at the mixer's
    // rate, played at this source's volume as it arrives. Holds at most half
    // a second; older samples give way.
    void QueueStream(const float* stereo, std::size_t frames);
    void ClearStream() { stream_.clear(); }
    std::size_t queuedStreamFrames() const { return stream_.size() / 2; }

    // The mixer's side: adds the next `frames` stereo frames into `out` and moves on.
    void MixInto(float* out, std::int64_t frames);

private:
    AudioClipPtr clip_;
    bool playRequested_ = false;
    bool paused_ = false;
    bool loop_ = false;
    float volume_ = 1.0f;
    std::int64_t position_ = 0;
    std::deque<float> stream_;
};

}  // namespace platform
