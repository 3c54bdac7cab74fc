/*
 * Decodes a clip's picture and sound on a worker thread and hands both to a main thread that
 * presents them by its own clock. The two sides meet in one mutex-guarded state: the worker reads
 * packets, decodes, converts and queues, while the main thread publishes its clock, takes frames,
 * sound and ends, and asks for seeks. A seek raises a generation number and empties the queues;
 * the worker compares that number with its own copy before it queues anything and repositions
 * itself when they differ. Decoding pauses while the queue is full or after a last end, and
 * resumes when the main thread makes room or seeks. A failure is stored as text and ends the
 * worker.
 */
#include "platform/VideoDecodeSession.h"

#include <algorithm>
#include <cmath>

#include "platform/VideoFfmpegInput.h"

namespace platform {

namespace {
// Sound kept ahead of the picture at most (more only with a badly interleaved file, and then the oldest goes).
constexpr double kMaxAudioAheadSeconds = 10.0;
// Sound decoded ahead of the clock when there is no picture.
constexpr double kSoundAheadSeconds = 2.0;
// TakeAudio copies exactly two samples per frame, so a different value here needs a change there
// too.
constexpr int kAudioChannels = 2;

// A run of interleaved stereo sound; `end()` is exclusive. With start 48000 and 960 floats it
// holds 480 frames and ends at 48480.
struct AudioChunk {
    std::int64_t start = 0;  // first frame, unwrapped, at the audio rate
    std::vector<float> samples;
    std::int64_t end() const { return start + static_cast<std::int64_t>(samples.size() / kAudioChannels); }
};
}  // namespace

// The state both threads work on. Apart from `cancel`, and the options that stay fixed after
// construction, it is accessed with `mutex` held.
struct VideoDecodeSession::Shared {
    explicit Shared(Options o) : options(o) {}

    mutable std::mutex mutex;
    // The `_any` variant is needed because the worker waits with a stop token, which
    // std::condition_variable does not accept.
    std::condition_variable_any wake;     // the worker waits here
    mutable std::condition_variable progress;  // the main thread waits here
    // Atomic because the input polls it while a read blocks, without the mutex.
    std::atomic<bool> cancel{false};

    // Looping and the output size change under the lock. `audioRate` and `queueFrames` are not
    // written after construction, which is why the worker may read the rate without locking.
    Options options;
    // Written by the main thread, read by the worker.
    std::uint64_t generation = 0;
    // Read by the worker together with `generation`; Seek sets both under one lock, so a new
    // number comes with its own target.
    double seekTarget = 0.0;
    double clock = 0.0;

    // Written by the worker for the current generation.
    bool prepared = false;
    std::optional<std::string> error;
    VideoInfo info;
    std::deque<DecodedFrame> frames;
    std::deque<AudioChunk> audio;
    std::deque<ClipEnd> ends;
    // Pictures come out in time order, so once this lies beyond a clock value, no picture still to
    // come can be the one due there.
    double horizon = -1.0;  // the latest picture (or sound, without picture) decoded
    bool stopped = false;   // the decoder reached a last end
    std::vector<std::vector<std::uint8_t>> spare;

    // Buffers given up under the lock, freed by the caller once it is released
    // (freeing a large picture takes long enough to hold up the other side).
    using Garbage = std::vector<std::vector<std::uint8_t>>;

    // With the lock held: drops queued frames that `clock` has passed by.
    void DropSuperseded(double at, Garbage& garbage) {
        // Looks at the second frame, so the newest due one survives. With frames at 0.00, 0.04 and
        // 0.08 and a clock of 0.05, the first goes, 0.04 stays at the front and 0.08 waits.
        while (frames.size() >= 2 && frames[1].time <= at + kTimeEpsilon) {
            Keep(std::move(frames.front().rgba), garbage);
            frames.pop_front();
        }
    }
    // Holds on to at most two buffers for Convert to reuse; further ones go to `garbage`, which
    // the caller must have declared outside its lock.
    void Keep(std::vector<std::uint8_t> buffer, Garbage& garbage) {
        if (buffer.empty()) return;
        if (spare.size() < 2) {
            spare.push_back(std::move(buffer));
        } else {
            garbage.push_back(std::move(buffer));
        }
    }
    // An error or a last end also settles the question, since no further picture will arrive;
    // without those two a waiting caller would sit out its timeout.
    bool Decided(double at) const {
        return error.has_value() || stopped || horizon > at + kTimeEpsilon;
    }
};

// The worker's side: all FFmpeg state lives here, on the worker thread.
class VideoDecodeSession::Decoder {
public:
    Decoder(Shared& shared, const av::MediaSource& source) : s_(shared), source_(source) {}

    // The worker's main loop. Opening happens here and not in the constructor, so a slow file or
    // address does not hold up the main thread. Each round handles a new generation first, then a
    // full queue, and then takes one packet.
    void Run(const std::stop_token& stop) {
        stop_ = &stop;
        std::string error;
        input_ = av::Input::Open(source_, &s_.cancel, error);
        if (!input_ || !OpenStreams(error)) {
            Fail(error);
            return;
        }
        packet_.reset(av_packet_alloc());
        raw_.reset(av_frame_alloc());
        pending_.reset(av_frame_alloc());
        if (!packet_ || !raw_ || !pending_) {
            Fail("out of memory");
            return;
        }
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(s_.mutex);
                if (s_.generation != generation_) {
                    generation_ = s_.generation;
                    const double target = s_.seekTarget;
                    // Seeking can block on input, so the lock is given up first. If another Seek
                    // arrives meanwhile, the next round sees the newer generation and repositions
                    // again.
                    lock.unlock();
                    if (!SeekTo(target)) return;
                    continue;
                }
                if (s_.stopped || QueueFull()) {
                    // Also returns on a stop request; the loop condition then ends the worker.
                    // After a last end, a new generation is what gets it going again, because Seek
                    // clears `stopped`.
                    s_.wake.wait(lock, stop, [&] {
                        return s_.generation != generation_ || (!s_.stopped && !QueueFull());
                    });
                    continue;
                }
            }
            if (!Step()) return;
        }
    }

private:
    // With the lock held. Without a picture, sound is what is decoded ahead.
    bool QueueFull() const {
        // With a picture, sound plays no part in holding the worker back; OnSound bounds its own
        // store instead.
        if (video_ != nullptr) return s_.frames.size() >= s_.options.queueFrames;
        if (s_.audio.empty()) return false;
        // At 48000 Hz and a clock of 1.0 s this is frame 48000. Sound decoded up to frame 150000
        // is then 102000 ahead, over the limit of 96000, so decoding pauses.
        const auto clockFrame = static_cast<std::int64_t>(s_.clock * s_.options.audioRate);
        return s_.audio.back().end() - clockFrame > static_cast<std::int64_t>(kSoundAheadSeconds * s_.options.audioRate);
    }

    bool OpenStreams(std::string& error) {
        AVFormatContext* format = input_->format();
        int v = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // Cover art in a sound file is a still picture, not a video.
        if (v >= 0 && (format->streams[v]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) v = -1;
        // Passing the picture's stream makes FFmpeg prefer sound that belongs to the same program.
        const int a = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, v >= 0 ? v : -1, nullptr, 0);
        if (v < 0 && a < 0) {
            error = "no picture or sound in the clip";
            return false;
        }
        VideoInfo info;
        if (v >= 0) {
            video_ = format->streams[v];
            videoCodec_ = av::OpenDecoder(video_, 0, error);
            if (!videoCodec_) return false;
            info.hasVideo = true;
            info.width = videoCodec_->width;
            info.height = videoCodec_->height;
            const AVRational rate = av_guess_frame_rate(format, video_, nullptr);
            info.frameRate = (rate.num > 0 && rate.den > 0) ? av_q2d(rate) : 0.0;
            // Times of both streams are taken relative to this one origin, which keeps their
            // offset to each other. If the picture starts at 0.5 s, sound stamped 0.6 s lands at
            // 0.1 s.
            if (video_->start_time != av::kNoPts) origin_ = video_->start_time * av_q2d(video_->time_base);
        }
        if (a >= 0) {
            audio_ = format->streams[a];
            std::string audioError;
            audioCodec_ = av::OpenDecoder(audio_, 1, audioError);
            if (!audioCodec_) {
                audio_ = nullptr;  // the picture plays without its sound
            } else {
                info.hasAudio = true;
                if (!video_ && audio_->start_time != av::kNoPts) origin_ = audio_->start_time * av_q2d(audio_->time_base);
            }
        }
        if (!video_ && !audio_) {
            error = "no decodable picture or sound in the clip";
            return false;
        }
        // The picture's own duration comes first, as the container's may cover a longer sound
        // track. The container counts in units of AV_TIME_BASE, not in a stream's time base.
        if (video_ && video_->duration != av::kNoPts && video_->duration > 0) {
            info.length = static_cast<double>(video_->duration) * av_q2d(video_->time_base);
        } else if (format->duration != av::kNoPts && format->duration > 0) {
            info.length = static_cast<double>(format->duration) / AV_TIME_BASE;
        }
        if (video_ && video_->nb_frames > 0) {
            info.frameCount = video_->nb_frames;
        } else if (info.frameRate > 0.0) {
            // An estimate when the container gives no count: 10 s at 29.97 frames per second is
            // 299.7, rounded to 300.
            info.frameCount = std::llround(info.length * info.frameRate);
        }
        frameDuration_ = info.frameRate > 0.0 ? 1.0 / info.frameRate : 0.0;
        resampler_ = std::make_unique<av::AudioResampler>(s_.options.audioRate, kAudioChannels);
        // Published in one step after everything has opened, so the main thread sees either the
        // defaults or the complete description.
        std::lock_guard lock(s_.mutex);
        s_.info = info;
        return true;
    }

    void Fail(std::string error) {
        {
            std::lock_guard lock(s_.mutex);
            // The first error stays, so a later one cannot hide the cause. Callers return false
            // afterwards to end the worker.
            if (!s_.error) s_.error = std::move(error);
        }
        s_.progress.notify_all();
    }

    // One packet in, whatever it gives out. False ends the worker.
    bool Step() {
        const int rc = av_read_frame(input_->format(), packet_.get());
        if (rc == AVERROR_EOF) return AtEnd();
        if (rc < 0) {
            // A read broken off by the destructor's cancel is no failure of the clip and leaves no
            // error.
            if (s_.cancel.load()) return false;
            Fail("cannot read the clip: " + av::ErrorText(rc));
            return false;
        }
        bool ok = true;
        if (video_ && packet_->stream_index == video_->index) {
            ok = Feed(videoCodec_.get(), packet_.get(), true);
        } else if (audio_ && packet_->stream_index == audio_->index) {
            ok = Feed(audioCodec_.get(), packet_.get(), false);
        }
        // av_read_frame hands over a new reference each time, so the packet is released also when
        // its stream is not one of the two in use.
        av_packet_unref(packet_.get());
        return ok;
    }

    // EAGAIN means the decoder wants its finished frames collected before it takes more, so those
    // are drained and the same packet is sent again; otherwise it would be lost.
    bool Feed(AVCodecContext* codec, const AVPacket* packet, bool picture) {
        int rc = avcodec_send_packet(codec, packet);
        if (rc == AVERROR(EAGAIN)) {
            if (!Drain(codec, picture)) return false;
            rc = avcodec_send_packet(codec, packet);
        }
        // A damaged packet is skipped; the decoder resynchronises.
        (void)rc;
        return Drain(codec, picture);
    }

    bool Drain(AVCodecContext* codec, bool picture) {
        for (;;) {
            const int rc = avcodec_receive_frame(codec, raw_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            // A decoding error ends this round of draining but not the worker; the next packet
            // gets its chance.
            if (rc < 0) return true;
            const bool ok = picture ? OnPicture() : OnSound();
            av_frame_unref(raw_.get());
            if (!ok) return false;
        }
    }

    // Seconds into the clip, from which the callers add `loopOffset_`. They test for a negative
    // result, so a time before the origin is handled like a missing one.
    double TimeOf(const AVFrame& frame, const AVStream& stream) const {
        const std::int64_t ts = frame.best_effort_timestamp != av::kNoPts ? frame.best_effort_timestamp : frame.pts;
        if (ts == av::kNoPts) return -1.0;
        return static_cast<double>(ts) * av_q2d(stream.time_base) - origin_;
    }

    // Holds back a due picture unconverted until the next one shows whether it is needed. With a
    // clock of 5.0 and pictures at 4.96, 5.00 and 5.04, the second replaces the first without
    // conversion; the third is not due yet, so 5.00 is converted and queued, then 5.04.
    bool OnPicture() {
        double t = TimeOf(*raw_, *video_);
        // Without a usable time the picture follows the previous one: after 0.96 at 25 frames per
        // second it gets 1.00. The first of a round gets 0.
        if (t < 0.0) t = lastPicture_ >= 0.0 ? lastPicture_ + frameDuration_ : 0.0;
        lastPicture_ = std::max(lastPicture_, t);
        const double at = loopOffset_ + t;
        double clock = 0.0;
        {
            // Copied and unlocked at once, because Convert locks the same mutex.
            std::lock_guard lock(s_.mutex);
            clock = s_.clock;
        }
        if (hasPending_) {
            // The held frame is superseded when this one is already due too.
            if (at > clock + kTimeEpsilon && !Convert(*pending_, pendingTime_)) return false;
            // av_frame_ref needs an empty destination; the old buffers would leak otherwise.
            av_frame_unref(pending_.get());
            hasPending_ = false;
        }
        if (at <= clock + kTimeEpsilon) {
            // Due already: keep it raw until we know whether the next one passes it by.
            av_frame_ref(pending_.get(), raw_.get());
            pendingTime_ = at;
            hasPending_ = true;
            return true;
        }
        return Convert(*raw_, at);
    }

    // At the end no later picture comes to decide about the held one. Queuing it lets a seek past
    // the end still show the last picture.
    bool FlushPending() {
        if (!hasPending_) return true;
        const bool ok = Convert(*pending_, pendingTime_);
        av_frame_unref(pending_.get());
        hasPending_ = false;
        return ok;
    }

    // Takes the size and a spare buffer under the lock, scales without it, then locks again to
    // queue. It may wait for room, so the generation can change before the picture is stored.
    bool Convert(const AVFrame& frame, double at) {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        {
            std::lock_guard lock(s_.mutex);
            // Read for each picture, so a new output size applies from the next conversion; frames
            // already queued keep theirs.
            width = s_.options.outputWidth > 0 ? s_.options.outputWidth : frame.width;
            height = s_.options.outputHeight > 0 ? s_.options.outputHeight : frame.height;
            if (!s_.spare.empty()) {
                pixels = std::move(s_.spare.back());
                s_.spare.pop_back();
            }
        }
        if (width <= 0 || height <= 0) return true;
        // Four bytes per RGBA pixel, rows without padding: 1920 x 1080 takes 8294400 bytes.
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        // The call either returns the old context or frees it and makes a new one. Releasing the
        // pointer first avoids freeing it twice.
        sws_.reset(sws_getCachedContext(sws_.release(), frame.width, frame.height,
                                        static_cast<AVPixelFormat>(frame.format), width, height, AV_PIX_FMT_RGBA,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!sws_) {
            Fail("cannot convert the picture");
            return false;
        }
        std::uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {width * 4, 0, 0, 0};
        sws_scale(sws_.get(), frame.data, frame.linesize, 0, frame.height, dst, dstStride);

        Shared::Garbage garbage;
        {
            std::unique_lock lock(s_.mutex);
            // One packet can give several pictures: the bound holds here, not only between packets.
            s_.wake.wait(lock, *stop_, [&] { return s_.generation != generation_ || !QueueFull(); });
            // A picture from before a seek must not enter the emptied queue. It is dropped with
            // true, since Run deals with both the stop and the new generation.
            if (stop_->stop_requested() || s_.generation != generation_) return true;
            // In a round that began at 10.0, a picture 0.5 s into the clip gets time 10.5 and
            // clipTime 0.5.
            s_.frames.push_back(DecodedFrame{at, at - loopOffset_, width, height, std::move(pixels)});
            // The clock may have moved on during scaling or waiting, so older queued frames may be
            // superseded by now.
            s_.DropSuperseded(s_.clock, garbage);
            s_.horizon = std::max(s_.horizon, at);
            s_.prepared = true;
        }
        s_.progress.notify_all();
        return true;
    }

    // Places resampled sound on the unwrapped timeline, counted in frames at the audio rate. Sound
    // without a usable time continues where the last chunk ended, or starts with the round.
    bool OnSound() {
        std::vector<float> samples;
        if (!resampler_->Convert(*raw_, samples)) return true;  // skipped, the picture goes on
        if (samples.empty()) return true;
        double t = TimeOf(*raw_, *audio_);
        const std::int64_t frames = static_cast<std::int64_t>(samples.size() / kAudioChannels);
        std::int64_t start = 0;
        if (t < 0.0) {
            start = nextSound_ >= 0 ? nextSound_ : std::llround(loopOffset_ * s_.options.audioRate);
        } else {
            // The tolerance below is a fiftieth of a second, 960 frames at 48000 Hz. A chunk
            // stamped 48500 after one that ended at 48000 is moved to 48000; one stamped 49000
            // stays there and leaves a gap.
            start = std::llround((loopOffset_ + t) * s_.options.audioRate);
            // Keep the sound continuous across small timestamp jitter.
            if (nextSound_ >= 0 && std::llabs(start - nextSound_) < s_.options.audioRate / 50) start = nextSound_;
        }
        nextSound_ = start + frames;
        // Kept relative to the round, because AtEnd adds `loopOffset_` itself.
        lastSound_ = std::max(lastSound_, static_cast<double>(nextSound_) / s_.options.audioRate - loopOffset_);
        {
            std::lock_guard lock(s_.mutex);
            if (s_.generation != generation_) return true;
            s_.audio.push_back(AudioChunk{start, std::move(samples)});
            // Applies with a picture present; sound alone is bounded by QueueFull. The newest
            // chunk stays even if it is longer than the limit by itself.
            const auto limit = static_cast<std::int64_t>(kMaxAudioAheadSeconds * s_.options.audioRate);
            while (video_ && s_.audio.size() > 1 && s_.audio.back().end() - s_.audio.front().start > limit) {
                s_.audio.pop_front();
            }
            if (!video_) {
                // With no pictures to go by, decoded sound is what marks the session prepared and
                // settles WaitUntilDecided.
                s_.horizon = std::max(s_.horizon, static_cast<double>(nextSound_) / s_.options.audioRate);
                s_.prepared = true;
            }
        }
        if (!video_) s_.progress.notify_all();
        return true;
    }

    // Empties the decoders, posts the end, and either stops or starts the next round. Returning
    // true after a last end keeps the worker alive, so a later Seek can use it again.
    bool AtEnd() {
        // Drain what the decoders still hold.
        if (video_) {
            // A null packet makes the decoder give out its remaining frames. After that it accepts
            // no input until it is flushed, which Rewind does.
            avcodec_send_packet(videoCodec_.get(), nullptr);
            if (!Drain(videoCodec_.get(), true)) return false;
        }
        if (audio_) {
            avcodec_send_packet(audioCodec_.get(), nullptr);
            if (!Drain(audioCodec_.get(), false)) return false;
        }
        if (!FlushPending()) return false;
        // Measured from what was decoded, not from the stated length: a last picture at 9.96
        // lasting 0.04 puts the end at 10.0, where the next round joins on.
        double end = video_ ? (lastPicture_ >= 0.0 ? lastPicture_ + frameDuration_ : 0.0) : lastSound_;
        bool prepared = false;
        bool looping = false;
        {
            std::lock_guard lock(s_.mutex);
            prepared = s_.prepared;
            // Looping counts at this moment; switching it on after a last end does not restart the
            // decoder.
            looping = s_.options.looping;
        }
        if (!prepared) {
            Fail(video_ ? "no picture could be decoded from the clip" : "no sound could be decoded from the clip");
            return false;
        }
        if (end <= 0.0) end = 0.0;
        const double at = loopOffset_ + end;
        // A round of almost no length counts as last even when looping, since it would repeat
        // without moving the timeline forward.
        const bool last = !looping || end <= frameDuration_ * 0.5 || end <= 0.0;
        {
            std::lock_guard lock(s_.mutex);
            // The end belongs to a timeline that a seek has discarded, so it is not posted.
            if (s_.generation != generation_) return true;
            s_.ends.push_back(ClipEnd{at, last});
            if (last) {
                s_.stopped = true;
            } else {
                // The last picture lasts until the end, so a clock of 9.97 is decided by an end at
                // 10.0 without waiting for the next round's first picture.
                s_.horizon = std::max(s_.horizon, at);
            }
        }
        s_.progress.notify_all();
        if (last) return true;
        // Round again from the start; the timeline goes on from here.
        if (!Rewind(0.0)) return false;
        // Times in the next round continue from here: after a 10 s round, a picture at 0.04 gets
        // 10.04.
        loopOffset_ = at;
        return true;
    }

    // Seeks the input to `time` of the clip and resets the decoders.
    bool Rewind(double time) {
        AVFormatContext* format = input_->format();
        AVStream* stream = video_ ? video_ : audio_;
        // Rounded down, and sought backward, to land at or before the target. Time 2.0 with origin
        // 0.5 and a time base of 1/1024 gives 2560. Pictures between there and a Seek's target are
        // decoded but superseded in OnPicture, as the clock already stands at the target.
        const auto ts = static_cast<std::int64_t>(std::floor((time + origin_) / av_q2d(stream->time_base)));
        int rc = av_seek_frame(format, stream->index, ts, AVSEEK_FLAG_BACKWARD);
        // Second attempt, which also accepts positions that are not key frames.
        if (rc < 0) rc = av_seek_frame(format, stream->index, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        if (rc < 0) {
            Fail("cannot seek in the clip: " + av::ErrorText(rc));
            return false;
        }
        // Drops frames and references from the old position and ends the draining state left by
        // AtEnd.
        if (videoCodec_) avcodec_flush_buffers(videoCodec_.get());
        if (audioCodec_) avcodec_flush_buffers(audioCodec_.get());
        resampler_->Reset();
        if (hasPending_) {
            av_frame_unref(pending_.get());
            hasPending_ = false;
        }
        // Frames without a time must not be continued from the old position.
        lastPicture_ = -1.0;
        lastSound_ = 0.0;
        nextSound_ = -1;
        return true;
    }

    // A new generation: start over at `time`, with an empty timeline.
    bool SeekTo(double time) {
        // After a seek the unwrapped time equals the clip's own time again, matching the clock
        // that Seek has set.
        loopOffset_ = 0.0;
        return Rewind(time);
    }

    Shared& s_;
    const av::MediaSource& source_;
    // Points to Run's argument, so it is valid while Run is executing; Convert needs it for its
    // wait.
    const std::stop_token* stop_ = nullptr;
    std::unique_ptr<av::Input> input_;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    av::CodecPtr videoCodec_;
    av::CodecPtr audioCodec_;
    std::unique_ptr<av::AudioResampler> resampler_;
    av::SwsPtr sws_;
    av::PacketPtr packet_;
    av::FramePtr raw_;
    av::FramePtr pending_;
    bool hasPending_ = false;
    double pendingTime_ = 0.0;
    double origin_ = 0.0;
    double frameDuration_ = 0.0;
    // Unwrapped time at which the current round of the clip began.
    double loopOffset_ = 0.0;
    // Seconds within the round; negative while it has given no picture.
    double lastPicture_ = -1.0;
    double lastSound_ = 0.0;
    // Unwrapped audio frame right after the last chunk; -1 when there is nothing to continue from.
    std::int64_t nextSound_ = -1;
    // Starts equal to the shared number, so decoding begins at the start without a seek unless one
    // was requested while opening.
    std::uint64_t generation_ = 0;
};

// The thread's function holds its own references to the shared state and its own copy of the
// source, so neither depends on the caller's argument staying alive.
VideoDecodeSession::VideoDecodeSession(const VideoSource& source, Options options)
    : shared_(std::make_shared<Shared>(options)),
      worker_("VideoDecode", [shared = shared_, source = source](std::stop_token stop) {
          Decoder decoder(*shared, source);
          decoder.Run(stop);
      }) {}

VideoDecodeSession::~VideoDecodeSession() {
    // Set before joining, because a stop request alone does not interrupt a blocked read and Join
    // would wait for it.
    shared_->cancel.store(true);
    worker_.RequestStop();
    shared_->wake.notify_all();
    worker_.Join();
}

// Stays true across seeks; it tells that something was decoded once, not that a frame is waiting
// now.
bool VideoDecodeSession::prepared() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->prepared;
}

std::optional<std::string> VideoDecodeSession::error() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

VideoInfo VideoDecodeSession::info() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->info;
}

void VideoDecodeSession::SetLooping(bool looping) {
    std::lock_guard lock(shared_->mutex);
    shared_->options.looping = looping;
}

// Negative sizes become 0, which selects the coded size for that dimension.
void VideoDecodeSession::SetOutputSize(int width, int height) {
    std::lock_guard lock(shared_->mutex);
    shared_->options.outputWidth = std::max(0, width);
    shared_->options.outputHeight = std::max(0, height);
}

// The worker is woken because dropped frames make room; for sound alone, the advancing clock does
// so by itself.
void VideoDecodeSession::SetClock(double time) {
    Shared::Garbage garbage;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->clock = time;
        shared_->DropSuperseded(time, garbage);
    }
    shared_->wake.notify_all();
}

// Clears the old timeline and raises the generation under one lock, so the worker cannot slip an
// old frame in between. A negative time becomes 0. `prepared` and a stored error remain.
void VideoDecodeSession::Seek(double time) {
    Shared::Garbage garbage;
    {
        std::lock_guard lock(shared_->mutex);
        ++shared_->generation;
        shared_->seekTarget = std::max(0.0, time);
        shared_->clock = shared_->seekTarget;
        for (auto& f : shared_->frames) shared_->Keep(std::move(f.rgba), garbage);
        shared_->frames.clear();
        shared_->audio.clear();
        shared_->ends.clear();
        shared_->horizon = -1.0;
        shared_->stopped = false;
    }
    shared_->wake.notify_all();
}

std::optional<DecodedFrame> VideoDecodeSession::TakeFrame(double clock, bool orEarliest) {
    std::optional<DecodedFrame> out;
    Shared::Garbage garbage;
    {
        std::lock_guard lock(shared_->mutex);
        // Afterwards the front is the newest due frame, if any is due, so testing the front alone
        // is enough.
        shared_->DropSuperseded(clock, garbage);
        if (!shared_->frames.empty() && (orEarliest || shared_->frames.front().time <= clock + kTimeEpsilon)) {
            out = std::move(shared_->frames.front());
            shared_->frames.pop_front();
        }
    }
    if (out) shared_->wake.notify_all();
    return out;
}

void VideoDecodeSession::Recycle(std::vector<std::uint8_t> buffer) {
    // Declared before the lock, so it is destroyed after the mutex has been released.
    Shared::Garbage garbage;
    std::lock_guard lock(shared_->mutex);
    shared_->Keep(std::move(buffer), garbage);
}

// Ends are posted in rising time order, so the search stops at the first one still ahead.
std::vector<ClipEnd> VideoDecodeSession::TakeEnds(double clock) {
    std::vector<ClipEnd> out;
    std::lock_guard lock(shared_->mutex);
    while (!shared_->ends.empty() && shared_->ends.front().time <= clock + kTimeEpsilon) {
        out.push_back(shared_->ends.front());
        shared_->ends.pop_front();
    }
    return out;
}

// Copies the overlap of each stored chunk with the requested range. For [100, 200) and a chunk
// covering [150, 250), frames 150 to 199 go to places 50 to 99 and the rest is silence. That chunk
// stays stored, because it reaches beyond `to`.
void VideoDecodeSession::TakeAudio(std::int64_t from, std::int64_t to, std::vector<float>& out) {
    out.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)) * kAudioChannels, 0.0f);
    {
        std::lock_guard lock(shared_->mutex);
        auto& chunks = shared_->audio;
        for (const auto& c : chunks) {
            const std::int64_t lo = std::max(from, c.start);
            const std::int64_t hi = std::min(to, c.end());
            for (std::int64_t f = lo; f < hi; ++f) {
                const auto src = static_cast<std::size_t>(f - c.start) * kAudioChannels;
                const auto dst = static_cast<std::size_t>(f - from) * kAudioChannels;
                out[dst] = c.samples[src];
                out[dst + 1] = c.samples[src + 1];
            }
        }
        while (!chunks.empty() && chunks.front().end() <= to) chunks.pop_front();
    }
    shared_->wake.notify_all();
}

// False means that the timeout passed with the frame still undecided.
bool VideoDecodeSession::WaitUntilDecided(double clock, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->progress.wait_for(lock, timeout, [&] { return shared_->Decided(clock); });
}

std::size_t VideoDecodeSession::queuedFrames() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->frames.size();
}

// Also true after a failure, so the caller has to look at error() to tell the two apart.
bool VideoDecodeSession::WaitUntilPrepared(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->progress.wait_for(lock, timeout,
                                      [&] { return shared_->prepared || shared_->error.has_value(); });
}

}  // namespace platform
