#pragma once
// Loads audio clips from local files (MPEG audio, or the sound of a video
// file) on a named worker thread: FFmpeg decodes, swresample converts to the
// mixer's float format and rate (mono stays mono, more channels become
// stereo). A clip is handed out at once in the loading state; it turns ready
// or failed in a later frame, on the main loop (PollFrame). Dropping every
// reference to a clip that is still loading cancels it: nothing decodes it
// further and nothing is answered.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/FrameService.h"
#include "platform/AudioClip.h"
#include "platform/WorkerThread.h"

namespace platform {

class AudioClipLoader final : public engine::FrameService {
public:
    struct Options {
        // Longer sounds are cut here, with a warning, to bound memory.
        double maxSeconds = 600.0;
    };

    AudioClipLoader();
    explicit AudioClipLoader(Options options);
    // Stops and joins the worker; clips still loading stay loading.
    ~AudioClipLoader() override;
    AudioClipLoader(const AudioClipLoader&) = delete;
    AudioClipLoader& operator=(const AudioClipLoader&) = delete;

    // `fileAddress`: an absolute path or a file:// address; anything else fails.
    AudioClipPtr Load(const std::string& fileAddress);

    // Finishes the clips whose decoding ended, raising their events.
    void PollFrame() override;

    // For tests and tools: waits until every load asked for so far has been
    // decoded or dropped (their answers wait for PollFrame). False on time-out.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;

    struct Decoded {
        int channels = 1;
        std::vector<float> samples;
        std::string warning;
    };
    // Decodes on the calling thread; empty with `error` set on failure or
    // once `cancelled` (checked between packets, may be empty) answers true.
    static std::optional<Decoded> Decode(const std::string& fileAddress, double maxSeconds,
                                         const std::function<bool()>& cancelled, std::string& error);

private:
    struct Job {
        std::weak_ptr<AudioClip> clip;
        std::string address;
    };
    struct Result {
        std::weak_ptr<AudioClip> clip;
        std::optional<Decoded> decoded;
        std::string error;
    };

    void Work(std::stop_token stop);

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable_any work_;
    mutable std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Result> done_;
    bool busy_ = false;
    std::atomic<bool> stopping_{false};
    WorkerThread worker_;  // last: joined before the state above goes
};

}  // namespace platform
