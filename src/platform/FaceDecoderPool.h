#pragma once
// The face decoder's real backend: a pool of named worker threads decoding
// JPEG and PNG files into textures. Each request is answered exactly once, by
// the worker that decoded it, through the thread-safe message inbox, which the
// main loop delivers in a later frame. A failed decode answers handle 0 and
// logs a warning. Handles count up and are not reused, so a late answer of an
// earlier load can never name a newer texture. Every call is thread-safe.
// Stopping drops the requests not yet started and posts nothing more, also for
// the ones being decoded; destruction stops and joins the workers. The inbox
// must outlive the pool.
//
// The pixels being decoded at once are bounded: a worker reads the size a
// file declares and waits while the faces in flight would pass
// maxPixelBytesInFlight (one face always goes ahead alone).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/MessageInbox.h"
#include "platform/FaceDecoder.h"
#include "platform/ImageDecoder.h"
#include "platform/WorkerThread.h"

namespace platform {

class FaceDecoderPool final : public FaceDecoder {
public:
    // Returns the texture, or null with `error` set; may be called on several workers at once.
    using DecodeFunction = std::function<engine::TexturePtr(const std::string& path, std::string& error)>;

    struct Options {
        unsigned threads = 0;   // 0: DefaultThreadCount()
        ImageLimits limits{};     // for the default decode function
        DecodeFunction decode{};  // empty: ImageDecoder::DecodeFile
        // RGBA bytes of the faces being decoded at once: 27 faces of 1536 x 1536.
        std::uint64_t maxPixelBytesInFlight = std::uint64_t{256} << 20;
    };

    FaceDecoderPool(engine::MessageInbox& inbox, std::string receiverObjectName);
    FaceDecoderPool(engine::MessageInbox& inbox, std::string receiverObjectName, Options options);
    ~FaceDecoderPool() override;
    FaceDecoderPool(const FaceDecoderPool&) = delete;
    FaceDecoderPool& operator=(const FaceDecoderPool&) = delete;

    void loadImageReturnTexturePtrv2(const std::string& path, const std::string& slug, std::int32_t index) override;
    void DeleteAllTexturePtr() override;
    engine::TexturePtr Lookup(std::uint32_t handle) const override;

    // Takes no more requests and answers none from now on; queued requests are dropped. Does not block.
    void Stop();

    // Waits until every request made so far has been answered; false when `timeout` passed first.
    bool WaitUntilIdle(std::chrono::milliseconds timeout) const;
    std::size_t ThreadCount() const { return workers_.size(); }
    // Textures in the registry: made and not yet released.
    std::size_t TextureCount() const;
    // Requests taken by a worker that wait for the faces in flight to shrink.
    std::size_t WaitingForMemory() const;

    // Hardware threads less one for the main loop, at least 1.
    static unsigned DefaultThreadCount();

private:
    struct Job {
        std::string path;
        std::string slug;
        std::int32_t index = 0;
    };

    void Work();
    std::uint32_t Register(engine::TexturePtr texture);  // with mutex_ held
    // The pixel bytes the file at `path` will take, 0 when it declares no
    // size the limits allow (the decode then fails before allocating).
    std::uint64_t PixelBytes(const std::string& path) const;

    engine::MessageInbox& inbox_;
    const std::string receiver_;
    DecodeFunction decode_;
    const ImageLimits limits_;
    const std::uint64_t maxPixelBytesInFlight_;

    mutable std::mutex mutex_;
    std::condition_variable work_;
    mutable std::condition_variable idle_;
    std::deque<Job> queue_;
    std::condition_variable memory_;
    std::size_t busy_ = 0;
    std::uint64_t pixelBytesInFlight_ = 0;
    std::size_t waitingForMemory_ = 0;
    bool stopping_ = false;
    std::unordered_map<std::uint32_t, engine::TexturePtr> textures_;
    std::uint32_t nextHandle_ = 1;

    std::vector<WorkerThread> workers_;  // last: joined before the state above goes
};

}  // namespace platform
