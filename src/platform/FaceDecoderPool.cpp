/*
 * Decodes image files on worker threads and reports each result as an inbox message. A request
 * enters a queue under one mutex; a worker takes it, reads the declared size, waits for room in
 * the pixel budget, decodes with the mutex released, then registers the texture and posts its
 * handle with the mutex held again. Separate condition variables signal new work, freed budget and
 * an idle pool. The stop flag, set under the same mutex, ends the workers' waits.
 */
#include "platform/FaceDecoderPool.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "engine/Debug.h"

namespace platform {

unsigned FaceDecoderPool::DefaultThreadCount() {
    const unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, so 0, 1 and 2 all give one
    // worker; 8 gives 7.
    return hardware > 2 ? hardware - 1 : 1;
}

FaceDecoderPool::FaceDecoderPool(engine::MessageInbox& inbox, std::string receiverObjectName)
    : FaceDecoderPool(inbox, std::move(receiverObjectName), Options{}) {}

FaceDecoderPool::FaceDecoderPool(engine::MessageInbox& inbox, std::string receiverObjectName, Options options)
    : inbox_(inbox),
      receiver_(std::move(receiverObjectName)),
      decode_(std::move(options.decode)),
      limits_(options.limits),
      maxPixelBytesInFlight_(options.maxPixelBytesInFlight) {
    if (!decode_) {
        decode_ = [limits = options.limits](const std::string& path, std::string& error) {
            return ImageDecoder::DecodeFile(path, error, limits);
        };
    }
    const unsigned count = options.threads == 0 ? DefaultThreadCount() : options.threads;
    try {
        workers_.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            workers_.emplace_back("FaceDecoder" + std::to_string(i), [this] { Work(); });
        }
    } catch (...) {
        {
            // The destructor does not run when construction fails, so workers already started must
            // be told to stop here; otherwise they would sleep on in work_.wait.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        workers_.clear();
        throw;
    }
}

FaceDecoderPool::~FaceDecoderPool() {
    Stop();
    workers_.clear();
}

void FaceDecoderPool::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    work_.notify_all();
    memory_.notify_all();
    idle_.notify_all();
}

void FaceDecoderPool::loadImageReturnTexturePtrv2(const std::string& path, const std::string& slug,
                                                  std::int32_t index) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back({path, slug, index});
    }
    work_.notify_one();
}

void FaceDecoderPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        // The size is read from disk without the mutex, so callers can go on queuing meanwhile.
        const std::uint64_t bytes = PixelBytes(job.path);
        lock.lock();
        ++waitingForMemory_;
        // With a budget of 100, a face of 60 waits while another 60 is in flight; a face of 150
        // can start only when the count is 0.
        memory_.wait(lock, [&] {
            return stopping_ || pixelBytesInFlight_ == 0 || pixelBytesInFlight_ + bytes <= maxPixelBytesInFlight_;
        });
        --waitingForMemory_;
        if (stopping_) {
            // The job was counted as busy when taken, so it is uncounted here or WaitUntilIdle
            // would never see 0.
            --busy_;
            idle_.notify_all();
            return;
        }
        // Added under the same hold of the mutex as the check above, so two workers cannot claim
        // the same room.
        pixelBytesInFlight_ += bytes;
        lock.unlock();

        std::string error;
        engine::TexturePtr texture;
        // A throw becomes a failed decode, so the busy count and the budget below are still given
        // back.
        try {
            texture = decode_(job.path, error);
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown failure";
        }
        if (texture) {
            texture->wrap = engine::TextureWrap::Clamp;
        } else {
            engine::Debug::LogWarning("loadImageReturnTexturePtrv2: could not decode " + job.path + ": " + error);
        }

        lock.lock();
        --busy_;
        pixelBytesInFlight_ -= bytes;
        // Wakes all, because waiting faces differ in size and a single woken worker might still
        // not fit.
        memory_.notify_all();
        // Posting under the mutex means that once Stop has returned, no further answer can follow.
        if (!stopping_) {
            const std::uint32_t handle = texture ? Register(std::move(texture)) : 0;
            inbox_.Post(receiver_, kAnswerMethod, AnswerText(job.slug, job.index, handle));
        }
        if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
}

std::uint64_t FaceDecoderPool::PixelBytes(const std::string& path) const {
    const auto size = ImageDecoder::ReadSize(path);
    if (!size || size->width <= 0 || size->height <= 0) return 0;
    const auto width = static_cast<std::uint64_t>(size->width);
    const auto height = static_cast<std::uint64_t>(size->height);
    // A negative limit becomes 0 before the cast, which would otherwise make it huge.
    const auto maxSide = static_cast<std::uint64_t>(std::max(limits_.maxSide, 0));
    if (width > maxSide || height > maxSide || width * height > limits_.maxPixels) return 0;
    // Four bytes a pixel: 1536 x 1536 takes 9437184 bytes.
    return width * height * 4;
}

std::uint32_t FaceDecoderPool::Register(engine::TexturePtr texture) {
    // After 4294967295 the counter wraps to 0, which the loop skips because 0 means a failed
    // decode; it also passes handles still in the map.
    std::uint32_t handle = nextHandle_;
    while (handle == 0 || textures_.contains(handle)) ++handle;
    nextHandle_ = handle + 1;
    textures_.emplace(handle, std::move(texture));
    return handle;
}

void FaceDecoderPool::DeleteAllTexturePtr() {
    std::unordered_map<std::uint32_t, engine::TexturePtr> released;
    {
        std::lock_guard lock(mutex_);
        released.swap(textures_);
    }
    // `released` dies here, outside the lock.
}

engine::TexturePtr FaceDecoderPool::Lookup(std::uint32_t handle) const {
    std::lock_guard lock(mutex_);
    const auto it = textures_.find(handle);
    return it == textures_.end() ? nullptr : it->second;
}

bool FaceDecoderPool::WaitUntilIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && busy_ == 0; });
}

std::size_t FaceDecoderPool::WaitingForMemory() const {
    std::lock_guard lock(mutex_);
    return waitingForMemory_;
}

std::size_t FaceDecoderPool::TextureCount() const {
    std::lock_guard lock(mutex_);
    return textures_.size();
}

}  // namespace platform
