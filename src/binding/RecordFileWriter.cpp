/*
 * Hands out one shared writer per path and runs its saves and deletes on that writer's own thread.
 * Write and Remove only fill a single pending slot under the mutex and wake the thread; Run
 * empties the slot, does the file work with the mutex released, then records the result. Because
 * there is one slot, a burst of calls costs at most the job in flight plus the latest one.
 */
#include "binding/RecordFileWriter.h"

#include <map>

#include "content/Serializer.h"
#include "platform/AtomicFile.h"
#include "engine/Debug.h"

namespace binding {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<RecordFileWriter>> writers;
};

Registry& Writers() {
    static Registry registry;
    return registry;
}

}  // namespace

std::shared_ptr<RecordFileWriter> RecordFileWriter::For(const std::string& path, const std::string& threadName) {
    Registry& registry = Writers();
    std::lock_guard lock(registry.mutex);
    // Expired entries go first, so the map does not keep growing with paths that nobody holds any
    // more.
    std::erase_if(registry.writers, [](const auto& entry) { return entry.second.expired(); });
    if (auto existing = registry.writers[path].lock()) return existing;
    // No write of this file runs in this process yet: a temporary beside it
    // is what a killed run left behind.
    if (auto removed = platform::AtomicFile::RemoveStaleTemp(path); !removed) {
        engine::Debug::LogWarning("RecordFileWriter: " + removed.error);
    }
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<RecordFileWriter> writer(new RecordFileWriter(path, threadName));
    registry.writers[path] = writer;
    return writer;
}

RecordFileWriter::RecordFileWriter(std::string path, const std::string& threadName)
    : path_(std::move(path)), thread_(threadName, [this](std::stop_token stop) { Run(std::move(stop)); }) {}

RecordFileWriter::~RecordFileWriter() {
    // The thread finishes what is queued before it honours the stop request.
    thread_.RequestStop();
    thread_.Join();
}

void RecordFileWriter::Write(std::string bytes) {
    std::lock_guard lock(mutex_);
    // Three writes during one running job leave only the third pending and add two to dropped_.
    if (pending_) ++dropped_;
    pending_ = Job{false, std::move(bytes)};
    wake_.notify_all();
}

void RecordFileWriter::Remove() {
    std::lock_guard lock(mutex_);
    if (pending_) ++dropped_;
    pending_ = Job{true, {}};
    wake_.notify_all();
}

void RecordFileWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    // busy_ is needed as well: the slot is already empty while its job is still running.
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

std::uint64_t RecordFileWriter::jobsRun() const {
    std::lock_guard lock(mutex_);
    return run_;
}

std::uint64_t RecordFileWriter::jobsDropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::string RecordFileWriter::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void RecordFileWriter::SetBeforeJobForTesting(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    beforeJob_ = std::move(hook);
}

void RecordFileWriter::Run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A stop request ends the wait but not the work: a job still in the slot is run first, and
        // the loop returns only once the slot is empty.
        wake_.wait(lock, stop, [this] { return pending_.has_value(); });
        if (!pending_) {
            if (stop.stop_requested()) return;
            continue;
        }
        Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        // Copied under the lock, so the hook can be replaced while this copy runs unlocked.
        auto hook = beforeJob_;
        lock.unlock();

        if (hook) hook();
        std::string error;
        try {
            if (job.remove) {
                content::Zirko::Serializer::Delete(path_);
            } else {
                content::Zirko::Serializer::SaveSerialized(path_, job.bytes);
            }
        } catch (const std::exception& e) {
            error = e.what();
            engine::Debug::LogWarning(std::string("BindingHandshakeService:SaveDeviceIdentifier: ") + e.what());
        }

        lock.lock();
        busy_ = false;
        ++run_;
        if (!error.empty()) lastError_ = std::move(error);
        if (!pending_) idle_.notify_all();
    }
}

}  // namespace binding
