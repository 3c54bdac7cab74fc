#pragma once
// Delayed and repeating calls by method name (Component::Invoke and friends).
// Due calls fire in the routine phase, before the routines resume, in the
// order they were scheduled; a call never fires in the frame that scheduled
// it. A repeating call that fell behind by several periods fires once and
// skips the periods it missed; its next time stays on its first time plus a
// whole number of periods, found in one step however far behind it is.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/MethodRegistry.h"
#include "engine/Time.h"

namespace engine {

class Component;

class DelayedCalls {
public:
    explicit DelayedCalls(const FrameTime& time) : time_(time) {}

    // A repeating call needs a valid period; false (nothing scheduled) otherwise.
    bool Schedule(Component& owner, const MethodRegistry::Method& method, double delay, double period,
                  bool repeating);
    static bool ValidPeriod(double period) { return period > 0.0 && std::isfinite(period); }
    void Cancel(const Component& owner);
    void Cancel(const Component& owner, std::string_view method);
    bool IsInvoking(const Component& owner) const;
    bool IsInvoking(const Component& owner, std::string_view method) const;
    std::size_t count() const;

    // Calls fire(owner, method) for each due call.
    template <typename Fire>
    void Run(Fire&& fire);

private:
    static constexpr double kEpsilon = 1e-6;
    // The first time after `now` of due + k·period.
    static double NextDue(double due, double period, double now);
    struct Call {
        Component* owner;
        const MethodRegistry::Method* method;
        double due;
        double period;
        std::uint64_t frame;
        bool repeating;
        bool cancelled;
    };
    const FrameTime& time_;
    std::vector<Call> calls_;
    bool running_ = false;
};

template <typename Fire>
void DelayedCalls::Run(Fire&& fire) {
    running_ = true;
    const double now = time_.time;
    // Calls scheduled while firing carry this frame and wait for a later one.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        Call c = calls_[i];
        if (c.cancelled || c.frame >= time_.frameCount || now + kEpsilon < c.due) continue;
        if (c.repeating) {
            calls_[i].due = NextDue(c.due, c.period, now);
            calls_[i].frame = time_.frameCount;
        } else {
            calls_[i].cancelled = true;
        }
        fire(*c.owner, *c.method);
    }
    running_ = false;
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace engine
