/*
 * Keeps the list of delayed calls: adds them, cancels them, answers queries and works out when a
 * repeating call is next due. Run, in the header, walks the list by index while methods may
 * schedule or cancel, so entries are only flagged during a walk and erased after it. Queries skip
 * flagged entries.
 */
#include "engine/DelayedCalls.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

bool DelayedCalls::Schedule(Component& owner, const MethodRegistry::Method& method, double delay, double period,
                            bool repeating) {
    if (repeating && !ValidPeriod(period)) return false;
    // The call holds plain pointers, so owner and method must outlive it or be cancelled first. A
    // negative or NaN delay becomes 0, and the stored frame number still holds the call back until
    // a later frame.
    calls_.push_back(Call{&owner, &method, time_.time + std::max(0.0, delay), period, time_.frameCount, repeating,
                          false});
    return true;
}

// With due 1.0, period 0.5 and now 2.2, one period gives 1.5, already past; floor(1.2 / 0.5) + 1 =
// 3 periods give 2.5.
double DelayedCalls::NextDue(double due, double period, double now) {
    // Uses the same tolerance as Run, so a time Run already counts as due is not handed out again.
    const double reached = now + kEpsilon;
    double next = due + period;
    if (next <= reached) {
        next = due + period * (std::floor((reached - due) / period) + 1.0);
        if (next <= reached) next += period;
    }
    // A period below the spacing of doubles here cannot move the time on: the next frame is due.
    if (!(next > reached) || !std::isfinite(next)) next = std::nextafter(reached, std::numeric_limits<double>::infinity());
    return next;
}

void DelayedCalls::Cancel(const Component& owner) {
    for (auto& c : calls_) {
        if (c.owner == &owner) c.cancelled = true;
    }
    // Erasing during Run would shift entries under its index; Run erases the flagged ones itself
    // when it ends.
    if (!running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void DelayedCalls::Cancel(const Component& owner, std::string_view method) {
    for (auto& c : calls_) {
        if (c.owner == &owner && c.method->name == method) c.cancelled = true;
    }
    if (!running_) std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

bool DelayedCalls::IsInvoking(const Component& owner) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.owner == &owner; });
}

bool DelayedCalls::IsInvoking(const Component& owner, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return !c.cancelled && c.owner == &owner && c.method->name == method;
    });
}

std::size_t DelayedCalls::count() const {
    return static_cast<std::size_t>(
        std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.cancelled; }));
}

}  // namespace engine
