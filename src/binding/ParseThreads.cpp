#include "binding/ParseThreads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace binding {

namespace {

// Best effort: an unprivileged process cannot go below its nice value, and
// that is no error.
void RaiseCurrentThreadPriority() {
    const auto tid = static_cast<id_t>(gettid());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, tid);
    if (errno != 0) return;
    for (int nice = -20; nice < current; ++nice) {
        if (setpriority(PRIO_PROCESS, tid, nice) == 0) return;
    }
}

}  // namespace

void ParseThreads::Start(std::string name, std::function<void()> body) {
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    Entry entry{done, platform::WorkerThread(std::move(name), [done, body = std::move(body)] {
                    RaiseCurrentThreadPriority();
                    try {
                        body();
                    } catch (...) {
                        // The body reports its own failures; the thread must still count as done.
                    }
                    done->store(true, std::memory_order_release);
                })};
    threads_.push_back(std::move(entry));
}

std::size_t ParseThreads::running() const {
    return static_cast<std::size_t>(std::count_if(threads_.begin(), threads_.end(), [](const Entry& e) {
        return !e.done->load(std::memory_order_acquire);
    }));
}

void ParseThreads::JoinAll() {
    for (auto& e : threads_) e.thread.Join();
    threads_.clear();
}

void ParseThreads::ReapFinished() {
    std::erase_if(threads_, [](Entry& e) {
        if (!e.done->load(std::memory_order_acquire)) return false;
        e.thread.Join();
        return true;
    });
}

}  // namespace binding
