#pragma once
// One opened clip or stream, decoded ahead on a named worker thread into a
// small bounded queue of RGBA frames (and a bounded store of sound at the
// mixer's format), for the video player to present by its own clock.
//
// Times are "unwrapped": while looping, the decoder runs on past each end and
// adds the clip's length, so the timeline only grows; each end is posted as a
// ClipEnd. A seek starts a new generation; whatever belongs to an older one
// is dropped. The player publishes its clock: a frame that is already
// superseded at that clock is dropped unconverted, so a jump ahead (a seek,
// a long frame) costs decoding only, and the queue never fills with frames
// nobody will show.
//
// Every call is made on the main thread except the worker's own.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/VideoClip.h"
#include "platform/WorkerThread.h"

namespace platform {


struct VideoInfo {
    int width = 0;   // the picture as coded
    int height = 0;
    double frameRate = 0.0;
    std::int64_t frameCount = 0;
    double length = 0.0;  // seconds; 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
};

struct DecodedFrame {
    double time = 0.0;      // unwrapped seconds
    double clipTime = 0.0;  // seconds into its round of the clip
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct ClipEnd {
    double time = 0.0;   // unwrapped seconds at which the clip ended
    bool last = false;   // the decoder stopped there (not looping at that moment)
};

class VideoDecodeSession {
public:
    struct Options {
        std::size_t queueFrames = 4;
        int outputWidth = 0;  // 0: the coded size
        int outputHeight = 0;
        bool looping = false;
        int audioRate = 48000;
    };

    // Two frames count as at the same time within this.
    static constexpr double kTimeEpsilon = 1e-3;

    VideoDecodeSession(const VideoSource& source, Options options);
    // Stops and joins the worker (blocking reads are interrupted).
    ~VideoDecodeSession();
    VideoDecodeSession(const VideoDecodeSession&) = delete;
    VideoDecodeSession& operator=(const VideoDecodeSession&) = delete;

    bool prepared() const;
    std::optional<std::string> error() const;
    VideoInfo info() const;

    void SetLooping(bool looping);
    void SetOutputSize(int width, int height);
    // The presentation clock, unwrapped.
    void SetClock(double time);
    // Starts over at `time` seconds into the clip (a new generation, clock = time).
    void Seek(double time);

    // The newest frame due at `clock` (time <= clock), when there is one not
    // taken yet; with `orEarliest`, else the earliest one waiting.
    std::optional<DecodedFrame> TakeFrame(double clock, bool orEarliest = false);
    // Gives a pixel buffer back for reuse.
    void Recycle(std::vector<std::uint8_t> buffer);
    // The ends posted at or before `clock`, in order; they are not given again.
    std::vector<ClipEnd> TakeEnds(double clock);
    // Stereo sound for frames [from, to) of the unwrapped timeline at the
    // audio rate, written into `out` (resized; silence where there is none).
    // Sound before `to` is dropped.
    void TakeAudio(std::int64_t from, std::int64_t to, std::vector<float>& out);

    // True once the frame due at `clock` is known: a later frame was decoded,
    // the decoder stopped at a last end, or failed. For deterministic runs.
    bool WaitUntilDecided(double clock, std::chrono::milliseconds timeout) const;
    bool WaitUntilPrepared(std::chrono::milliseconds timeout) const;
    // Decoded frames waiting to be shown (never more than the queue holds).
    std::size_t queuedFrames() const;

private:
    struct Shared;
    class Decoder;

    std::shared_ptr<Shared> shared_;
    WorkerThread worker_;
};

}  // namespace platform
