/*
 * Supplies elapsed seconds and UTC time, from the OS clocks or from a counter stepped by hand.
 * SystemClock measures elapsed time on the steady clock, so changes to the wall clock do not move
 * it. ManualClock derives both readings from one counter under a mutex.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cmath>

namespace engine {

namespace {
std::int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SystemClock::SystemClock() : startNanos_(SteadyNanos()) {}

// Subtracting as integers first keeps precision that a large steady-clock value would lose as a
// double.
double SystemClock::RealSeconds() const { return static_cast<double>(SteadyNanos() - startNanos_) * 1e-9; }

std::int64_t SystemClock::UtcMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ManualClock::ManualClock(std::int64_t utcStartMillis) : utcStart_(utcStartMillis) {}

double ManualClock::RealSeconds() const {
    std::lock_guard lock(mutex_);
    return seconds_;
}

std::int64_t ManualClock::UtcMilliseconds() const {
    std::lock_guard lock(mutex_);
    return utcStart_ + static_cast<std::int64_t>(std::llround(seconds_ * 1000.0));
}

void ManualClock::Advance(double seconds) {
    std::lock_guard lock(mutex_);
    // Zero, negative and NaN steps are ignored, so time cannot run backwards.
    if (seconds > 0.0) seconds_ += seconds;
}

void ManualClock::SetUtcMilliseconds(std::int64_t utcMillis) {
    std::lock_guard lock(mutex_);
    // Stores the start, not the time: setting 10000 at 2.5 seconds stores 7500, which reads back
    // as 10000.
    utcStart_ = utcMillis - static_cast<std::int64_t>(std::llround(seconds_ * 1000.0));
}

}  // namespace engine
