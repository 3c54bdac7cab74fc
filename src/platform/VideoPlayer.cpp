/*
 * Plays a clip or an address by steering a decode session from the main loop. Prepare creates the
 * session, and EndSession drops it on stop, error, destruction or a new Prepare. While playing,
 * Advance moves an unwrapped clock, passes it to the session and collects the clip ends it
 * crossed, then the sound of that span and the picture due. Events are gathered on the way and
 * raised last.
 */
#include "platform/VideoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSource.h"
#include "platform/VideoFfmpegInput.h"

namespace platform {

namespace {
// A bound for the deterministic mode, never a timing: decoding is far quicker.
constexpr std::chrono::milliseconds kWaitBound{10000};
}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(VideoClipPtr clip) {
    // The clip is kept while an address is in use, so setting that same clip again still has to
    // switch back, and does.
    if (!urlMode_ && clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
    urlMode_ = false;
}

void VideoPlayer::SetUrl(std::string url) {
    if (urlMode_ && url == url_) return;
    Stop();
    url_ = std::move(url);
    urlMode_ = true;
}

// Starts over from time zero but leaves playRequested_ alone, so a player that was playing goes on
// once the new session is prepared. Errors are only noted here; the next Advance raises them.
void VideoPlayer::Prepare() {
    EndSession();
    prepared_ = false;
    atEnd_ = false;
    clock_ = 0.0;
    roundStart_ = 0.0;
    shownClipTime_.reset();
    info_ = {};
    av::MediaSource source;
    if (urlMode_) {
        if (url_.empty()) return;
        if (av::ClassifyAddress(url_) == av::AddressKind::Refused) {
            pendingError_ = "refused address: only http, https and local files are played";
            return;
        }
        source.address = url_;
    } else {
        if (!clip_) return;
        if (clip_->released()) {
            pendingError_ = "the clip was released with its package";
            return;
        }
        source.clip = clip_;
    }
    VideoDecodeSession::Options options;
    options.queueFrames = decodeAhead_;
    options.looping = looping_;
    options.audioRate = AudioMixer::kSampleRate;
    if (target_) {
        options.outputWidth = target_->width();
        options.outputHeight = target_->height();
    }
    session_ = std::make_unique<VideoDecodeSession>(source, options);
}

void VideoPlayer::Play() {
    if (!session_) {
        Prepare();
        // With a pending error the request is still recorded; Advance clears it when it raises the
        // error.
        if (!session_ && !pendingError_) return;  // nothing to play
    }
    if (atEnd_) Rewind();
    playRequested_ = true;
    playFrame_ = engine().frameTime().frameCount;
}

void VideoPlayer::Pause() { playRequested_ = false; }

// The player's own texture is kept and goes on showing the last picture, although frame() returns
// to -1.
void VideoPlayer::Stop() {
    EndSession();
    playRequested_ = false;
    prepared_ = false;
    atEnd_ = false;
    clock_ = 0.0;
    roundStart_ = 0.0;
    shownClipTime_.reset();
    info_ = {};
}

void VideoPlayer::SetLooping(bool looping) {
    looping_ = looping;
    if (session_) session_->SetLooping(looping);
}

// clock_ runs on across rounds: in a looping 10 s clip, a clock of 23 with a round start of 20
// gives 3.
double VideoPlayer::time() const { return std::max(0.0, clock_ - roundStart_); }

std::int64_t VideoPlayer::frame() const {
    if (!shownClipTime_) return -1;
    // Rounds because a stored time can fall just short of its frame: 0.0333 s at 30 fps is 0.999,
    // which is frame 1.
    return info_.frameRate > 0.0 ? std::llround(*shownClipTime_ * info_.frameRate) : 0;
}

void VideoPlayer::SetFrame(std::int64_t frame) {
    if (!session_) return;
    // With 250 frames at 25 fps, frame 300 is clamped to 249, or 9.96 s. An unknown count of 0
    // still gives the valid range 0 to 0.
    const std::int64_t last = std::max<std::int64_t>(0, info_.frameCount - 1);
    const std::int64_t n = std::clamp<std::int64_t>(frame, 0, last);
    const double t = info_.frameRate > 0.0 ? static_cast<double>(n) / info_.frameRate : 0.0;
    session_->Seek(t);
    clock_ = t;
    roundStart_ = 0.0;
    atEnd_ = false;
    // Sound queued for the old position must not play on after the jump.
    if (auto* source = audioTarget_.get()) source->ClearStream();
}

void VideoPlayer::Rewind() {
    if (session_) session_->Seek(0.0);
    clock_ = 0.0;
    roundStart_ = 0.0;
    atEnd_ = false;
}

void VideoPlayer::SetTargetTexture(engine::TexturePtr texture) {
    target_ = std::move(texture);
    // Frames of the earlier size may still arrive; Present turns away those that do not fit the
    // target.
    if (session_) session_->SetOutputSize(target_ ? target_->width() : 0, target_ ? target_->height() : 0);
}

void VideoPlayer::SetTargetAudioSource(std::uint16_t track, AudioSource* source) {
    if (track != 0) return;
    audioTarget_ = source;
}

AudioSource* VideoPlayer::GetTargetAudioSource(std::uint16_t track) const {
    return track == 0 ? audioTarget_.get() : nullptr;
}

void VideoPlayer::Update() { Advance(engine().frameTime().deltaTime); }

void VideoPlayer::OnDestroy() { EndSession(); }

void VideoPlayer::EndSession() {
    session_.reset();
    if (auto* source = audioTarget_.get()) source->ClearStream();
}

// One step of the player. State is settled first and the notices go out at the very end, in the
// order they arose.
void VideoPlayer::Advance(double seconds) {
    std::vector<std::pair<Notice, std::string>> notices;
    if (pendingError_) {
        notices.emplace_back(Notice::Error, *pendingError_);
        pendingError_.reset();
        playRequested_ = false;
    }
    if (session_) {
        if (waitForFrames_ && !prepared_) session_->WaitUntilPrepared(kWaitBound);
        bool justPrepared = false;
        if (auto error = session_->error()) {
            EndSession();
            prepared_ = false;
            playRequested_ = false;
            notices.emplace_back(Notice::Error, *error);
        } else if (!prepared_ && session_->prepared()) {
            prepared_ = true;
            // The step that completes preparation does not move the clock, so playback begins at
            // the clip's start rather than one delta into it.
            justPrepared = true;
            info_ = session_->info();
            notices.emplace_back(Notice::Prepared, std::string());
        }
        const bool advancing = session_ && prepared_ && playRequested_ && !justPrepared && seconds > 0.0 &&
                               engine().frameTime().frameCount != playFrame_;
        if (advancing) {
            const double from = clock_;
            double to = clock_ + seconds;
            session_->SetClock(to);
            if (waitForFrames_) session_->WaitUntilDecided(to, kWaitBound);
            bool rewind = false;
            // One delta can cross several ends. In a looping 1 s clip, a clock of 0.9 plus 2.3
            // gives 3.2 and crosses 1, 2 and 3: three End notices, and time() is then 0.2.
            for (const ClipEnd& end : session_->TakeEnds(to)) {
                notices.emplace_back(Notice::End, std::string());
                if (!looping_) {
                    // The clock stops exactly on the end and the rest of the delta is dropped:
                    // from 9.99 plus 0.02, a 10 s clip stops at 10.
                    to = end.time;
                    playRequested_ = false;
                    atEnd_ = true;
                    break;
                }
                if (end.last) {  // looping was switched on after the decoder stopped
                    to = end.time;
                    rewind = true;
                    break;
                }
                roundStart_ = end.time;
            }
            // Sound is taken before a rewind, which seeks the session and sets the clock back to
            // 0.
            PushSound(from, to);
            clock_ = to;
            if (rewind) Rewind();
        }
        // Runs while paused too, so that a frame sought with SetFrame appears.
        if (session_ && prepared_) {
            if (waitForFrames_) session_->WaitUntilDecided(clock_, kWaitBound);
            Present();
        }
    }
    if (!notices.empty()) Raise(notices);
}

void VideoPlayer::PushSound(double from, double to) {
    if (!info_.hasAudio || to <= from) return;
    // Rounds the absolute times, not the length of the span, so the next span starts on the sample
    // where this one ended and no rounding error builds up. At 48000 Hz, 0.10001 s is sample 4800
    // for both.
    const auto first = std::llround(from * AudioMixer::kSampleRate);
    const auto last = std::llround(to * AudioMixer::kSampleRate);
    session_->TakeAudio(first, last, audioScratch_);
    // The samples are interleaved stereo, hence half as many sample frames as floats.
    if (auto* source = audioTarget_.get()) source->QueueStream(audioScratch_.data(), audioScratch_.size() / 2);
}

void VideoPlayer::Present() {
    // The first picture shows as soon as it exists, even when it is due a little later.
    auto frame = session_->TakeFrame(clock_, !shownClipTime_.has_value());
    if (!frame) return;
    if (!target_ && (!output_ || output_->width() != frame->width || output_->height() != frame->height)) {
        // A change of size makes a new texture object, so a holder of the earlier pointer has to
        // ask texture() again.
        output_ = std::make_shared<engine::Texture>(frame->width, frame->height, std::move(frame->rgba));
        output_->name = "VideoPlayer";
        shownClipTime_ = frame->clipTime;
        return;
    }
    const engine::TexturePtr& out = texture();
    if (out->width() != frame->width || out->height() != frame->height) {
        session_->Recycle(std::move(frame->rgba));  // made for an earlier target size
        return;
    }
    // The sizes match here, so swapping hands over the picture without copying, and the previous
    // pixels go back to the session for reuse.
    out->mutablePixels().swap(frame->rgba);
    session_->Recycle(std::move(frame->rgba));
    shownClipTime_ = frame->clipTime;
}

void VideoPlayer::Raise(const std::vector<std::pair<Notice, std::string>>& notices) {
    // Handlers may stop, seek or replace the clip; nothing here reads state after them.
    for (const auto& [notice, text] : notices) {
        switch (notice) {
            case Notice::Prepared: prepareCompleted.Raise(*this); break;
            case Notice::End: endOfClip.Raise(*this); break;
            case Notice::Error: errorReceived.Raise(*this, text); break;
        }
    }
}

}  // namespace platform
