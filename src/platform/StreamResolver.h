#pragma once
// The video-site stream resolver: from a watch address to the site's stream
// manifest, from which the player takes the muxed MP4 stream (picture and
// sound together) of the highest picture quality. Resolution runs off the
// main loop; an operation turns done in a later frame (PollFrame), so a
// routine can wait on it. Only http and https watch addresses are taken.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/FrameService.h"

namespace platform {

struct StreamFormat {
    std::string url;
    std::string container;  // "mp4", "webm", ...
    bool hasVideo = false;
    bool hasAudio = false;
    int height = 0;
    double bitrate = 0.0;  // kbit/s; 0 when unknown
};

struct StreamManifest {
    std::vector<StreamFormat> streams;
    // The muxed MP4 stream of the highest picture quality (height, then
    // bitrate; the first of equals); none when there is no such stream.
    std::optional<StreamFormat> BestMuxedMp4() const;
};

class StreamResolveOperation final : public engine::AsyncOperation {
public:
    explicit StreamResolveOperation(std::string address) : address_(std::move(address)) {}
    bool isDone() const override { return done_; }
    bool succeeded() const { return done_ && manifest_.has_value(); }
    // Valid once succeeded.
    const StreamManifest& manifest() const { return *manifest_; }
    const std::string& error() const { return error_; }
    const std::string& address() const { return address_; }

private:
    friend class StreamResolver;
    std::string address_;
    bool done_ = false;
    std::optional<StreamManifest> manifest_;
    std::string error_;
};

using StreamResolveOperationPtr = std::shared_ptr<StreamResolveOperation>;

class StreamResolver : public engine::FrameService {
public:
    // The error of a resolver that cannot resolve at all (no resolver program).
    static constexpr const char* kNotAvailable = "not available";

    ~StreamResolver() override = default;

    // Done in a later PollFrame, with a manifest or an error.
    virtual StreamResolveOperationPtr Resolve(const std::string& watchUrl) = 0;

    // Marks the operations that finished since the last call as done.
    void PollFrame() override;

    // http:// or https:// with a host, and no spaces or control characters.
    static bool IsWatchAddress(const std::string& address);

protected:
    // Thread-safe: the operation turns done at the next PollFrame.
    void Finish(const StreamResolveOperationPtr& operation, std::optional<StreamManifest> manifest,
                std::string error);

private:
    struct Finished {
        StreamResolveOperationPtr operation;
        std::optional<StreamManifest> manifest;
        std::string error;
    };
    std::mutex mutex_;
    std::vector<Finished> finished_;
};

}  // namespace platform
