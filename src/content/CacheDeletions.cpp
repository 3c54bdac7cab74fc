/*
 * Runs deletion jobs either directly in the caller or through a queue served by one worker loop.
 * Run wraps each job with the name lists that protect files, Execute deletes and then writes the
 * index, and Loop takes the jobs in order. The lock guards the queue, the running job, the probe
 * and the protections, which the main thread may extend while a job is being carried out.
 */
#include "content/CacheDeletions.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/Debug.h"
#include "platform/AtomicFile.h"

namespace content {

namespace fs = std::filesystem;

CacheDeletions::~CacheDeletions() {
    // What was decided is carried out before the thread goes, so the index
    // written last matches the folder.
    if (OnWorker()) Finish();
}

void CacheDeletions::StartWorker() {
    if (OnWorker()) return;
    worker_ = platform::WorkerThread("cache_delete", [this](std::stop_token stop) { Loop(std::move(stop)); });
}

void CacheDeletions::SetProbe(std::function<void(const std::string&)> probe) {
    std::lock_guard guard(lock_);
    probe_ = std::move(probe);
}

void CacheDeletions::Run(Job job) {
    auto work = std::make_shared<Work>();
    // Taken before the job is moved from on the next line.
    if (job.keep) work->lists.push_back(job.keep);
    work->job = std::move(job);
    if (!OnWorker()) {
        std::optional<std::string> indexError;
        // Warnings are logged before the throw below, so a failed index write doesn't hide them.
        for (const std::string& warning : Execute(*work, indexError)) engine::Debug::LogWarning(warning);
        if (indexError) throw std::runtime_error(*indexError);
        return;
    }
    {
        std::lock_guard guard(lock_);
        if (work->job.keep) {
            // With A running and B queued, a new job C adds its list to both, but theirs are not
            // added to C. C is queued after this loop, so its own list isn't entered twice.
            if (running_) running_->lists.push_back(work->job.keep);
            for (auto& waiting : queue_) waiting->lists.push_back(work->job.keep);
        }
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

// Reaches the jobs present at this moment; a job passed to Run later doesn't know the name.
void CacheDeletions::Spare(const std::string& name) {
    std::lock_guard guard(lock_);
    if (running_) running_->spared.insert(name);
    for (auto& waiting : queue_) waiting->spared.insert(name);
}

bool CacheDeletions::Pending() const {
    std::lock_guard guard(lock_);
    return running_ || !queue_.empty();
}

void CacheDeletions::Finish() {
    std::unique_lock guard(lock_);
    // Must not be called from the probe on the worker: the running job would wait for itself.
    idle_.wait(guard, [this] { return !running_ && queue_.empty(); });
}

// The caller holds lock_, since both sets can grow from the main thread; locking here again would
// deadlock.
bool CacheDeletions::Protected(const Work& work, const std::string& name) const {
    if (work.spared.contains(name)) return true;
    for (const auto& list : work.lists) {
        if (list->contains(name)) return true;
    }
    return false;
}

std::vector<std::string> CacheDeletions::Execute(Work& work, std::optional<std::string>& indexError) {
    std::vector<std::string> warnings;
    const CacheSweep& sweep = work.job.sweep;
    for (const std::string& name : sweep.Candidates(warnings)) {
        std::function<void(const std::string&)> probe;
        {
            std::lock_guard guard(lock_);
            // Copied under the lock and called outside it, so a probe may itself call Spare or
            // Run.
            probe = probe_;
        }
        if (probe) probe(name);
        const std::string path = sweep.folder + "/" + name;
        std::error_code ec;
        {
            // Checked and deleted in one step: a protection that arrives has
            // either come too late for this file or keeps it.
            std::lock_guard guard(lock_);
            if (Protected(work, name)) continue;
            fs::remove(path, ec);
        }
        if (ec) warnings.push_back("Cache Delete loop: " + ec.message() + " " + path);
    }
    if (work.job.indexPath) {
        const platform::FileResult written = platform::AtomicFile::Write(*work.job.indexPath, work.job.indexText);
        if (!written) indexError = "FPRCacheManager:SaveFPRCacheIndex: " + written.error;
    }
    return warnings;
}

void CacheDeletions::Loop(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<Work> work;
        {
            std::unique_lock guard(lock_);
            // Queued jobs run even once stopping: they are decided already.
            wake_.wait(guard, stop, [this] { return !queue_.empty(); });
            // The wait ends with an empty queue only when a stop was requested.
            if (queue_.empty()) return;
            work = queue_.front();
            queue_.pop_front();
            // Set under the same lock as the pop, so Spare, Pending and Finish never find the job
            // in neither place.
            running_ = work;
        }
        std::optional<std::string> indexError;
        std::vector<std::string> warnings = Execute(*work, indexError);
        if (indexError) warnings.push_back(*indexError);
        if (!warnings.empty()) {
            auto report = [warnings] {
                for (const std::string& warning : warnings) engine::Debug::LogWarning(warning);
            };
            // With the pump gone (its scene unloaded) they are logged from here.
            if (!work->job.poster.Invoke(report)) report();
        }
        {
            std::lock_guard guard(lock_);
            // Cleared after the warnings were handed over, so they are already with the poster or
            // logged when Finish returns.
            running_.reset();
        }
        idle_.notify_all();
    }
}

}  // namespace content
