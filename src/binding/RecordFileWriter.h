#pragma once
// The one writer of a record file in this process. Jobs (replace the file
// with these bytes, or delete it) run on a thread of the writer's own, one at
// a time and in the order they were given; a job that has not started when a
// newer one arrives is dropped, since the newer one decides what the file
// holds. A write goes through a sibling temporary and a rename, so the file
// always holds one whole save, and a delete queued behind a write in flight
// runs after it, so a dropped record never comes back.
//
// Writers are shared by path: every client of the same file in the process
// gets the same writer. The last holder's release finishes the queued work.
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/WorkerThread.h"

namespace binding {

class RecordFileWriter {
public:
    // The writer of `path`, made on first use; `threadName` names its thread.
    static std::shared_ptr<RecordFileWriter> For(const std::string& path, const std::string& threadName);

    ~RecordFileWriter();
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;

    const std::string& path() const { return path_; }

    void Write(std::string bytes);
    void Remove();
    // Blocks until every job given so far has run or been dropped.
    void WaitIdle();

    // Counters for tests: jobs run and jobs dropped as superseded.
    std::uint64_t jobsRun() const;
    std::uint64_t jobsDropped() const;
    // A failed write or delete, logged as a warning; the last one, for tests.
    std::string lastError() const;

    // Test hook, run on the writer's thread just before each job (to hold a
    // write in flight). Never set in the app.
    void SetBeforeJobForTesting(std::function<void()> hook);

private:
    struct Job {
        bool remove = false;
        std::string bytes;
    };
    RecordFileWriter(std::string path, const std::string& threadName);
    void Run(std::stop_token stop);

    std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::optional<Job> pending_;
    bool busy_ = false;
    std::uint64_t run_ = 0;
    std::uint64_t dropped_ = 0;
    std::string lastError_;
    std::function<void()> beforeJob_;
    platform::WorkerThread thread_;  // last: started once the rest exists
};

}  // namespace binding
