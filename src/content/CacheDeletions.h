#pragma once
// Carries out what the cache index decided: the eviction deletions of one
// call (one folder listing for all its prefixes) and then the index write of
// that call. Inline on the caller's thread until StartWorker; afterwards on
// one worker thread owned by this object, in the order the calls came, with
// the warnings handed back to the main loop through the job's poster.
//
// While a job waits or runs, every later job's names in use and every name
// passed to Spare protect it too: a file that a list made current meanwhile
// names, or that the main thread is about to rely on, is never deleted. The
// check and the deletion of a file happen under one lock, so a file is either
// deleted before the protection arrives or not at all. A job's index is
// written only after its deletions, so the index never lists fewer entries
// than have been carried out. Destruction finishes the queued jobs and joins.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "content/CacheSweep.h"
#include "content/InvokePump.h"
#include "platform/WorkerThread.h"

namespace content {

class CacheDeletions {
public:
    using NameSet = std::unordered_set<std::string>;

    struct Job {
        CacheSweep sweep;                     // no prefixes: nothing to delete
        std::shared_ptr<const NameSet> keep;  // the names the call's list needs; may be null
        std::optional<std::string> indexPath;
        std::string indexText;
        InvokePump::Poster poster;  // where the worker's warnings go
    };

    CacheDeletions() = default;
    CacheDeletions(const CacheDeletions&) = delete;
    CacheDeletions& operator=(const CacheDeletions&) = delete;
    ~CacheDeletions();

    // Main thread. Later jobs run on the worker; idempotent.
    void StartWorker();
    bool OnWorker() const { return worker_.Joinable(); }

    // Main thread. Inline: runs now, warnings logged, and a failed index write
    // throws std::runtime_error. On the worker: queued behind earlier jobs.
    void Run(Job job);
    // Main thread: protects `name` from every job queued or running now.
    void Spare(const std::string& name);
    bool Pending() const;
    // Main thread: waits until every queued job is done (their warnings still
    // reach the pump in a later frame).
    void Finish();

    // Called on the deleting thread before each deletion, outside the lock.
    void SetProbe(std::function<void(const std::string&)> probe);

private:
    struct Work {
        Job job;
        std::vector<std::shared_ptr<const NameSet>> lists;  // the job's own, then later ones
        NameSet spared;
    };

    void Loop(std::stop_token stop);
    // Deletions then index; returns the warnings, and the index failure in `indexError`.
    std::vector<std::string> Execute(Work& work, std::optional<std::string>& indexError);
    bool Protected(const Work& work, const std::string& name) const;

    mutable std::mutex lock_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<Work>> queue_;
    std::shared_ptr<Work> running_;
    std::function<void(const std::string&)> probe_;
    platform::WorkerThread worker_;  // last: joined before the rest goes
};

}  // namespace content
