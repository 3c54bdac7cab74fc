#pragma once
// A video player on a scene object. It plays a clip (from a resource
// package or a file) or a stream address (http or https only), decoding on
// a worker thread into an RGBA texture, and routes the clip's first sound
// track to an audio source.
//
// Presentation follows the player's own clock, which advances in Update by
// the frame's scaled delta while playing; the texture shows the newest
// decoded frame due at that clock. Preparation is asynchronous; its end, each
// end of the clip (also every round while looping) and errors are raised as
// events from Update, on the main loop. With waitForFrames the main loop
// waits for the decoder instead of showing an older frame, so that every
// run gives the same pictures (tests, fixed-step runs).
//
// Output: with a target texture set, frames are scaled into it (a render
// texture); otherwise the player makes a texture of the clip's size, which
// the caller puts on a material.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Texture.h"
#include "platform/VideoClip.h"
#include "platform/VideoDecodeSession.h"

namespace platform {

class AudioSource;

class VideoPlayer final : public engine::Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // ---- source --------------------------------------------------------------
    // Setting a different clip or address stops the player; the same one changes nothing.
    void SetClip(VideoClipPtr clip);
    const VideoClipPtr& clip() const { return clip_; }
    void SetUrl(std::string url);
    const std::string& url() const { return url_; }

    // ---- playback ------------------------------------------------------------
    // Starts preparing (asynchronously). Without a clip or address it does
    // nothing; a released clip or a refused address raises an error.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    // Plays, preparing first when needed; at the end of the clip it starts over.
    void Play();
    void Pause();
    // Ends decoding and rewinds; a later Play prepares again.
    void Stop();
    // Asked to play and not paused, stopped or ended (also while preparing).
    bool isPlaying() const { return playRequested_; }

    bool isLooping() const { return looping_; }
    void SetLooping(bool looping);

    // Seconds into the current round of the clip.
    double time() const;
    // Seconds; 0 while unknown.
    double length() const { return info_.length; }
    // The index of the frame shown, -1 before the first.
    std::int64_t frame() const;
    // Seeks to the frame (clamped to the clip); shown once decoded, also while paused.
    void SetFrame(std::int64_t frame);
    std::int64_t frameCount() const { return info_.frameCount; }
    double frameRate() const { return info_.frameRate; }
    int width() const { return info_.width; }
    int height() const { return info_.height; }

    // ---- output --------------------------------------------------------------
    // The texture frames go to: the target, or the player's own once prepared.
    const engine::TexturePtr& texture() const { return target_ ? target_ : output_; }
    void SetTargetTexture(engine::TexturePtr texture);
    const engine::TexturePtr& targetTexture() const { return target_; }
    // Only track 0 exists; other tracks are ignored.
    void SetTargetAudioSource(std::uint16_t track, AudioSource* source);
    AudioSource* GetTargetAudioSource(std::uint16_t track) const;

    // ---- settings --------------------------------------------------------------
    void SetWaitForFrames(bool wait) { waitForFrames_ = wait; }
    bool waitForFrames() const { return waitForFrames_; }
    // Frames decoded ahead (at least 2), used from the next Prepare.
    void SetDecodeAhead(std::size_t frames) { decodeAhead_ = frames < 2 ? 2 : frames; }

    // ---- events (raised in Update) ---------------------------------------------
    engine::Event<VideoPlayer&> prepareCompleted;
    engine::Event<VideoPlayer&> endOfClip;
    engine::Event<VideoPlayer&, const std::string&> errorReceived;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class Notice { Prepared, End, Error };

    void Advance(double seconds);
    void Present();
    void Rewind();
    void EndSession();
    void PushSound(double from, double to);
    void Raise(const std::vector<std::pair<Notice, std::string>>& notices);

    VideoClipPtr clip_;
    std::string url_;
    bool urlMode_ = false;  // the address was set last
    std::unique_ptr<VideoDecodeSession> session_;
    VideoInfo info_;
    bool prepared_ = false;
    bool playRequested_ = false;
    bool atEnd_ = false;
    bool looping_ = false;
    bool waitForFrames_ = false;
    std::size_t decodeAhead_ = 4;
    double clock_ = 0.0;      // unwrapped
    double roundStart_ = 0.0;  // unwrapped start of the current round
    std::optional<double> shownClipTime_;
    std::uint64_t playFrame_ = 0;  // the frame Play was called in: that frame's delta passed before it
    std::optional<std::string> pendingError_;
    engine::TexturePtr output_;
    engine::TexturePtr target_;
    engine::Handle<AudioSource> audioTarget_;
    std::vector<float> audioScratch_;
};

}  // namespace platform
