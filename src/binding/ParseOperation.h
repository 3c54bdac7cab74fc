#pragma once
// The completion of one device-document parse: pending until its apply step
// ran (Applied), failed half-way or found no document (Failed), or will never
// run because a newer parse took its place or its dispatcher went away
// (Superseded). Routines co_await it; every path ends it exactly once.
#include <atomic>
#include <cstdint>

#include "engine/AsyncOperation.h"

namespace binding {

class ParseOperation final : public engine::AsyncOperation {
public:
    enum class Outcome : std::uint8_t { Pending, Applied, Failed, Superseded };

    bool isDone() const override { return outcome() != Outcome::Pending; }
    Outcome outcome() const { return outcome_.load(std::memory_order_acquire); }
    bool applied() const { return outcome() == Outcome::Applied; }

    // The first call decides; later ones are ignored. Any thread.
    bool Finish(Outcome outcome) {
        Outcome expected = Outcome::Pending;
        return outcome_.compare_exchange_strong(expected, outcome, std::memory_order_acq_rel);
    }

private:
    std::atomic<Outcome> outcome_{Outcome::Pending};
};

}  // namespace binding
