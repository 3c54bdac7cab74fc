#pragma once
// The worker threads a device record started for its parses. A thread that
// has finished is joined when the next one starts; the rest are joined when
// the record goes, so replacing a parse never blocks the main thread on a
// parse that is still running.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WorkerThread.h"

namespace binding {

class ParseThreads {
public:
    ParseThreads() = default;
    ParseThreads(ParseThreads&&) noexcept = default;
    ParseThreads& operator=(ParseThreads&&) noexcept = default;
    ParseThreads(const ParseThreads&) = delete;
    ParseThreads& operator=(const ParseThreads&) = delete;

    // Starts `body` on a new thread with this name, raised to the highest
    // priority the process may give it.
    void Start(std::string name, std::function<void()> body);
    std::size_t running() const;
    // Blocks until every thread has ended (tests and benchmarks).
    void JoinAll();

private:
    struct Entry {
        std::shared_ptr<std::atomic<bool>> done;
        platform::WorkerThread thread;
    };
    void ReapFinished();
    std::vector<Entry> threads_;
};

}  // namespace binding
