#include "engine/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using engine::Event;
using engine::EventToken;

TEST(EventTest, UnsubscribeDuringRaise) {
    Event<int> ev;
    std::string calls;
    EventToken second = 0;
    EventToken first = ev.Subscribe([&](int) {
        calls += "a";
        ev.Unsubscribe(first);   // itself
        ev.Unsubscribe(second);  // a later one: must not run in this raise
    });
    second = ev.Subscribe([&](int) { calls += "b"; });
    ev.Subscribe([&](int v) {
        calls += "c" + std::to_string(v);
        ev.Subscribe([&](int) { calls += "n"; });  // waits for the next raise
    });
    ev.Raise(1);
    EXPECT_EQ(calls, "ac1");
    calls.clear();
    ev.Raise(2);
    EXPECT_EQ(calls, "c2n");
}

TEST(EventTest, HandlersOfExpiredOwnersAreSkipped) {
    Event<> ev;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    ev.Subscribe(std::weak_ptr<const void>(owner), [&] { ++calls; });
    ev.Raise();
    owner.reset();
    ev.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ev.Count(), 0u);
}

TEST(EventTest, AThrowingHandlerLeavesTheEventUsable) {
    Event<> ev;
    int later = 0;
    EventToken thrower = ev.Subscribe([] { throw std::runtime_error("handler failed"); });
    ev.Subscribe([&] { ++later; });
    EXPECT_THROW(ev.Raise(), std::runtime_error);
    // The raise is over: unsubscribing compacts at once and the next raise runs the rest.
    ev.Unsubscribe(thrower);
    EXPECT_EQ(ev.Count(), 1u);
    ev.Raise();
    EXPECT_EQ(later, 1);
}
