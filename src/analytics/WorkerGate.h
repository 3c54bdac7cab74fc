#pragma once
// Waits of the heatmap's worker threads on the engine clock. A worker blocks
// until its condition holds, checked again whenever the main thread wakes
// the gate (once per frame, and when a main-thread step is done); every wait
// ends at once when the worker is asked to stop, so the main thread can
// always join it. Settle lets tests and benchmarks wait until every worker
// has done what the current frame allows.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>

namespace engine {
class Clock;
}

namespace analytics {

class WorkerGate {
public:
    explicit WorkerGate(const engine::Clock& clock) : clock_(clock) {}

    // Main thread, before starting a worker; the worker leaves when it ends.
    void Enter();
    void Leave();

    // Worker: true once `ready` holds (it is evaluated under the gate's lock
    // and must not wait); false when a stop was requested.
    bool WaitFor(const std::function<bool()>& ready, std::stop_token stop);
    // Worker: waits until `seconds` of engine time have passed; a zero wait
    // still waits for the clock to move, so a loop never spins.
    bool Sleep(double seconds, std::stop_token stop);
    double Now() const;

    // Any thread: the waiting workers check their conditions again.
    void Wake();
    // Real time, at most maxMillis: until every entered worker waits with its
    // condition false, or has left. True when that happened.
    bool Settle(int maxMillis);

private:
    const engine::Clock& clock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    int busy_ = 0;
    int waiting_ = 0;
    std::uint64_t generation_ = 0;
};

// Leaves the gate when the worker's body ends, however it ends.
class WorkerGateGuard {
public:
    explicit WorkerGateGuard(WorkerGate& gate) : gate_(gate) {}
    ~WorkerGateGuard() { gate_.Leave(); }
    WorkerGateGuard(const WorkerGateGuard&) = delete;
    WorkerGateGuard& operator=(const WorkerGateGuard&) = delete;

private:
    WorkerGate& gate_;
};

}  // namespace analytics
