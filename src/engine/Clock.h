#pragma once
// The one source of time for the engine. Nothing above the engine reads the OS
// clock; tests inject a ManualClock and step it frame by frame.
#include <cstdint>
#include <mutex>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic real seconds since the clock was made.
    virtual double RealSeconds() const = 0;
    // Wall time as UTC milliseconds since the Unix epoch.
    virtual std::int64_t UtcMilliseconds() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    double RealSeconds() const override;
    std::int64_t UtcMilliseconds() const override;

private:
    std::int64_t startNanos_;
};

// Deterministic clock for tests and --fixed-dt runs. Readable from workers.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t utcStartMillis = 1767225600000);  // 2026-01-01T00:00:00Z
    double RealSeconds() const override;
    std::int64_t UtcMilliseconds() const override;
    // Moves real and wall time forward together.
    void Advance(double seconds);
    void SetUtcMilliseconds(std::int64_t utcMillis);

private:
    mutable std::mutex mutex_;
    double seconds_ = 0.0;
    std::int64_t utcStart_;
};

}  // namespace engine
