/*
 * Checks when the repeated raises happen, by driving an engine from a manual clock instead of real
 * time. Make creates the caller with its period and logs the frame time of each raise, RunUntil
 * steps the engine in 20 ms frames, and the tests compare the logged times or their number.
 */
#include "viewer/RepeatingEventCaller.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"

namespace viewer {
namespace {

class RepeatingEventCallerTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    // Members are initialised in declaration order, so the clock must stay above the engine built
    // from it.
    engine::Engine engine{clock};
    std::vector<double> raises;

    RepeatingEventCaller& Make(float period, bool callOnStart) {
        auto& caller = engine.CreateObject("Caller").AddComponent<RepeatingEventCaller>();
        caller.frequencyInSeconds = period;
        caller.callOnStart = callOnStart;
        caller.repeatingEvent.Subscribe([this] { raises.push_back(engine.frameTime().time); });
        return caller;
    }
    void RunUntil(double seconds) {
        while (engine.frameTime().time < seconds) {
            clock.Advance(0.02);
            engine.Step();
        }
    }
};

TEST_F(RepeatingEventCallerTest, NewPeriodTakesEffectAtTheNextWait) {
    RepeatingEventCaller& caller = Make(5, false);
    RunUntil(1.0);
    EXPECT_TRUE(caller.isEventQueued);
    caller.frequencyInSeconds = 2;
    // Raises fall near 5, 7, 9 and 11 s, so 11.5 s leaves room for the four required below even
    // when each wait runs a fixed step long.
    RunUntil(11.5);
    ASSERT_GE(raises.size(), 4u);
    // The wait under way keeps its 5 s; each later one is 2 s plus at most a fixed step.
    EXPECT_NEAR(raises[0], 5.0, 0.05);
    for (std::size_t i = 1; i < raises.size(); ++i) {
        const double gap = raises[i] - raises[i - 1];
        EXPECT_GE(gap, 2.0 - 1e-6) << i;
        EXPECT_LE(gap, 2.0 + 0.02 + 1e-6) << i;
    }
}

TEST_F(RepeatingEventCallerTest, CallOnStartRaisesAtTheFirstFixedStepThenOnePeriodLater) {
    RepeatingEventCaller& caller = Make(3, true);
    RunUntil(0.03);
    ASSERT_EQ(raises.size(), 1u);
    EXPECT_FALSE(caller.callOnStart);
    RunUntil(3.5);
    ASSERT_EQ(raises.size(), 2u);
    EXPECT_NEAR(raises[1] - raises[0], 3.0, 0.03);
}

TEST_F(RepeatingEventCallerTest, SeveralFixedStepsInOneFrameQueueOneRaise) {
    Make(1, false);
    // One long frame runs five fixed steps; only one delayed raise may start.
    clock.Advance(0.1);
    engine.Step();
    // One raise per fixed step would leave five entries; the next regular raise is due near 2 s,
    // beyond this limit.
    RunUntil(1.5);
    EXPECT_EQ(raises.size(), 1u);
}

}  // namespace
}  // namespace viewer
