/*
 * Decodes clips one at a time, in the order asked for, and hands the results back to the main
 * loop. Load queues a job, Work decodes it without holding the lock, and PollFrame passes the
 * outcome to the clip. Jobs and results hold weak pointers, so the loader keeps no clip alive by
 * itself. mutex_ guards queue_, done_ and busy_, while stopping_ is atomic so that a running
 * decode can read it without the lock.
 */
#include "platform/AudioClipLoader.h"

#include <cmath>
#include <filesystem>

#include "engine/Debug.h"
#include "platform/AudioMixer.h"
#include "platform/VideoFfmpegInput.h"

namespace platform {

AudioClipLoader::AudioClipLoader() : AudioClipLoader(Options{}) {}

AudioClipLoader::AudioClipLoader(Options options)
    : options_(options), worker_("AudioDecode", [this](std::stop_token stop) { Work(std::move(stop)); }) {}

AudioClipLoader::~AudioClipLoader() {
    // The flag cuts short a decode under way and the stop request ends the wait for work. Without
    // the flag, Join would last until the current file was decoded.
    stopping_.store(true);
    worker_.RequestStop();
    work_.notify_all();
    worker_.Join();
}

AudioClipPtr AudioClipLoader::Load(const std::string& fileAddress) {
    std::string name = std::filesystem::path(av::LocalPath(fileAddress)).filename().string();
    // The constructor is private to AudioClip and its friends, so std::make_shared could not call
    // it.
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name)));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Job{clip, fileAddress});
    }
    work_.notify_one();
    return clip;
}

void AudioClipLoader::PollFrame() {
    std::vector<Result> finished;
    {
        std::lock_guard lock(mutex_);
        // Results are swapped out under the lock and delivered after it is released, because a
        // handler may call Load, which takes the same mutex.
        finished.swap(done_);
    }
    for (auto& r : finished) {
        auto clip = r.clip.lock();
        if (!clip) continue;
        if (r.decoded) {
            // The worker only carries the warning as text; it is logged here, on the polling
            // thread.
            if (!r.decoded->warning.empty()) engine::Debug::LogWarning(r.decoded->warning);
            clip->Finish(r.decoded->channels, std::move(r.decoded->samples));
        } else {
            clip->Fail(std::move(r.error));
        }
    }
}

bool AudioClipLoader::WaitUntilIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // busy_ stands for the job already off the queue but still decoding. Work sets it under the
    // same lock as the pop, so there is no moment when such a job goes unseen.
    return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void AudioClipLoader::Work(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, stop, [this] { return !queue_.empty(); });
            // A stop wins over waiting jobs: whatever is still queued is left undone.
            if (stop.stop_requested()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        Result result{job.clip, std::nullopt, {}};
        if (!job.clip.expired()) {
            auto cancelled = [&] { return stopping_.load() || job.clip.expired(); };
            result.decoded = Decode(job.address, options_.maxSeconds, cancelled, result.error);
        }
        {
            std::lock_guard lock(mutex_);
            // Checked again after decoding, so that a cancelled decode is not reported as a failed
            // load.
            if (!job.clip.expired() && !stopping_.load()) done_.push_back(std::move(result));
            busy_ = false;
        }
        idle_.notify_all();
    }
}

std::optional<AudioClipLoader::Decoded> AudioClipLoader::Decode(const std::string& fileAddress, double maxSeconds,
                                                                const std::function<bool()>& cancelled,
                                                                std::string& error) {
    auto isCancelled = [&] { return cancelled && cancelled(); };
    if (av::ClassifyAddress(fileAddress) != av::AddressKind::LocalFile) {
        error = "audio clips load from local files only: " + fileAddress;
        return std::nullopt;
    }
    auto input = av::Input::Open(av::MediaSource{nullptr, fileAddress}, nullptr, error);
    if (!input) return std::nullopt;
    AVFormatContext* format = input->format();
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        error = "no sound in " + fileAddress;
        return std::nullopt;
    }
    AVStream* stream = format->streams[index];
    auto codec = av::OpenDecoder(stream, 1, error);
    if (!codec) return std::nullopt;

    Decoded decoded;
    decoded.channels = stream->codecpar->ch_layout.nb_channels == 1 ? 1 : 2;
    av::AudioResampler resampler(AudioMixer::kSampleRate, decoded.channels);
    // 600 s of stereo at 48000 Hz allows 57,600,000 samples, about 230 MB of floats. A negative or
    // NaN limit counts as 0, which ends in the "no sound" error below.
    const auto maxSamples = static_cast<std::size_t>(std::max(0.0, maxSeconds) * AudioMixer::kSampleRate) *
                            static_cast<std::size_t>(decoded.channels);
    av::PacketPtr packet(av_packet_alloc());
    av::FramePtr frame(av_frame_alloc());
    if (!packet || !frame) {
        error = "out of memory";
        return std::nullopt;
    }
    bool full = false;
    // Takes every frame the decoder has ready, since one packet may yield none or several. False
    // means only that the conversion failed; reaching the limit returns true and sets `full`.
    auto drain = [&]() -> bool {
        for (;;) {
            const int rc = avcodec_receive_frame(codec.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return true;  // a damaged frame is skipped
            const bool ok = resampler.Convert(*frame, decoded.samples);
            av_frame_unref(frame.get());
            if (!ok) {
                error = "cannot convert the sound of " + fileAddress;
                return false;
            }
            if (decoded.samples.size() >= maxSamples) {
                // maxSamples is a multiple of the channel count, so the cut falls between frames.
                decoded.samples.resize(maxSamples);
                full = true;
                return true;
            }
        }
    };
    bool ended = false;
    while (!ended && !full) {
        if (isCancelled()) {
            error = "cancelled";
            return std::nullopt;
        }
        const int rc = av_read_frame(format, packet.get());
        if (rc == AVERROR_EOF) {
            // The null packet tells the decoder that the input is over; the drain below then
            // collects the frames it was still holding back.
            avcodec_send_packet(codec.get(), nullptr);
            ended = true;
        } else if (rc < 0) {
            error = "cannot read " + fileAddress + ": " + av::ErrorText(rc);
            return std::nullopt;
        } else {
            // Packets of other streams, such as a video's pictures, are read and let go undecoded.
            if (packet->stream_index == index) avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
        if (!drain()) return std::nullopt;
    }
    // Also reached when each frame was damaged and skipped.
    if (decoded.samples.empty()) {
        error = "no sound could be decoded from " + fileAddress;
        return std::nullopt;
    }
    if (full) decoded.warning = "Audio clip cut at " + std::to_string(std::llround(maxSeconds)) + " s: " + fileAddress;
    return decoded;
}

}  // namespace platform
