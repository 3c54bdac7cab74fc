/*
 * Workers block on one condition variable and are released by a change of the generation counter,
 * while `busy_` counts those still running so that Settle can wait for zero.
 */
#include "analytics/WorkerGate.h"

#include <chrono>

#include "engine/Clock.h"

namespace analytics {

void WorkerGate::Enter() {
    std::lock_guard lock(lock_);
    ++busy_;
}

void WorkerGate::Leave() {
    std::lock_guard lock(lock_);
    --busy_;
    idle_.notify_all();
}

double WorkerGate::Now() const { return clock_.RealSeconds(); }

bool WorkerGate::WaitFor(const std::function<bool()>& ready, std::stop_token stop) {
    // Registered before the lock is taken: when a stop was already requested the callback runs
    // right here, and Wake needs that lock.
    std::stop_callback onStop(stop, [this] { Wake(); });
    std::unique_lock lock(lock_);
    while (true) {
        if (stop.stop_requested()) return false;
        if (ready()) return true;
        const std::uint64_t seen = generation_;
        --busy_;
        ++waiting_;
        idle_.notify_all();
        // Wake counts this worker as busy again before it runs.
        wake_.wait(lock, [&] { return generation_ != seen; });
    }
}

bool WorkerGate::Sleep(double seconds, std::stop_token stop) {
    const double start = Now();
    const double until = start + (seconds > 0.0 ? seconds : 0.0);
    return WaitFor(
        [&] {
            const double now = Now();
            return now >= until && now > start;
        },
        std::move(stop));
}

void WorkerGate::Wake() {
    std::lock_guard lock(lock_);
    ++generation_;
    // Moved by the waking thread, not by the woken worker, so that Settle cannot see zero in
    // between.
    busy_ += waiting_;
    waiting_ = 0;
    wake_.notify_all();
}

bool WorkerGate::Settle(int maxMillis) {
    std::unique_lock lock(lock_);
    return idle_.wait_for(lock, std::chrono::milliseconds(maxMillis), [&] { return busy_ <= 0; });
}

}  // namespace analytics
