/*
 * Tests calls scheduled by method name: when they fire, how they repeat, how they are cancelled
 * and which periods are refused. Caller notes the game time and frame number of each Tick, and the
 * tests compare those notes with the frames they stepped. Some tests use the fixture's engine.
 * Those that run a table of cases build a clock and an engine for each case, so that time and
 * frame numbers start afresh.
 */
#include "engine/DelayedCalls.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Debug.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;

namespace {

class Caller : public Component {
public:
    std::vector<double> fired;
    std::vector<std::uint64_t> frames;
    bool stopInside = false;
    void Tick() {
        fired.push_back(Time::time());
        frames.push_back(Time::frameCount());
        // Cancels from inside the call being run, so the scheduler must cope with its entry
        // vanishing under it.
        if (stopInside) CancelInvoke("Tick");
    }
    // Game time is not negative here, so -1.0 marks a call of Other among the times of Tick.
    void Other() { fired.push_back(-1.0); }
};
// Invoke and its relatives look methods up by name; a name that is not registered gives a warning
// and schedules nothing.
ZIRKO_METHOD(Caller, Tick);
ZIRKO_METHOD(Caller, Other);

class DelayedCallsTest : public EngineTest {
protected:
    Caller& MakeCaller() { return engine.CreateObject("caller").AddComponent<Caller>(); }
};

TEST_F(DelayedCallsTest, ADelayedCallFiresOnTheFirstFrameAtOrAfterItsTimeNeverInTheSchedulingFrame) {
    struct Case {
        const char* name;
        double delay;
        double dt;
        std::uint64_t framesLater;
    };
    const std::vector<Case> cases = {
        {"no delay: next frame", 0.0, 0.1, 1},
        {"0.01 s: next frame", 0.01, 0.1, 1},
        {"exactly three frames", 0.3, 0.1, 3},
        {"between frames: the one after", 0.35, 0.1, 4},
        {"3 s in 0.5 s frames", 3.0, 0.5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock caseClock;
        Engine e(caseClock);
        Caller& caller = e.CreateObject("c").AddComponent<Caller>();
        caseClock.Advance(c.dt);
        // This is frame 1, so the scheduler added below has its first Update in frame 2.
        e.Step();
        // Scheduled from inside a frame (the routine phase of frame 2 is after Update).
        struct Scheduler : Component {
            Caller* target = nullptr;
            double delay = 0;
            void Update() override {
                // Worked case: with 0.1 s frames, frame 2 is at 0.2 s. A delay of 0.35 s is due at
                // 0.55 s, which frame 5 at 0.5 s misses and frame 6 at 0.6 s reaches, hence 4
                // frames later.
                if (Time::frameCount() == 2) target->Invoke("Tick", delay);
            }
        };
        auto& s = e.CreateObject("s").AddComponent<Scheduler>();
        s.target = &caller;
        s.delay = c.delay;
        // Twelve more frames run past the longest case, so a call that wrongly fired twice would
        // be caught by the size check.
        for (int i = 0; i < 12; ++i) {
            caseClock.Advance(c.dt);
            e.Step();
        }
        ASSERT_EQ(caller.frames.size(), 1u);
        EXPECT_EQ(caller.frames[0] - 2, c.framesLater);
    }
}

TEST_F(DelayedCallsTest, RepeatingCallsKeepTheirPeriodAndCanBeCancelled) {
    Caller& caller = MakeCaller();
    // The first number is the delay before the first call and the second the gap between calls,
    // which gives 1, 3 and 5 s; the next would be at 7 s.
    caller.InvokeRepeating("Tick", 1.0, 2.0);
    caller.Invoke("Other", 100.0);
    EXPECT_TRUE(caller.IsInvoking("Tick"));
    Frames(12, 0.5);  // t = 0.5 .. 6.0
    EXPECT_EQ(caller.fired, (std::vector<double>{1.0, 3.0, 5.0}));
    caller.CancelInvoke("Tick");
    EXPECT_FALSE(caller.IsInvoking("Tick"));
    // Without a name the question covers every method, and Other is still waiting for its 100 s.
    EXPECT_TRUE(caller.IsInvoking());
    caller.CancelInvoke();
    EXPECT_FALSE(caller.IsInvoking());
    Frames(10, 0.5);
    EXPECT_EQ(caller.fired.size(), 3u);
}

TEST_F(DelayedCallsTest, ARepeatingCallThatFellBehindFiresOncePerFrame) {
    Caller& caller = MakeCaller();
    caller.InvokeRepeating("Tick", 0.1, 0.1);
    Frame(1.0);
    Frame(0.05);
    Frame(0.1);
    // Several due times pass inside the first frame, yet Tick runs once and the missed ones are
    // dropped. The next call is due at about 1.1 s: frame 2 at 1.05 s is too early, frame 3 at
    // 1.15 s reaches it.
    EXPECT_EQ(caller.frames, (std::vector<std::uint64_t>{1, 3}));
}

TEST_F(DelayedCallsTest, CallsRunWhileDisabledOrInactiveAndEndWithTheirObject) {
    Caller& caller = MakeCaller();
    caller.InvokeRepeating("Tick", 0.0, 0.1);
    caller.SetEnabled(false);
    Frame(0.1);
    caller.gameObject().SetActive(false);
    Frame(0.1);
    EXPECT_EQ(caller.fired.size(), 2u);
    caller.gameObject().SetActive(true);
    engine.Destroy(caller.gameObject());
    // The calls go at once, although the object itself lasts until the end of the frame. The
    // reference caller must not be used after the frames below.
    EXPECT_EQ(engine.delayedCalls().count(), 0u);
    Frames(3, 0.1);
}

TEST_F(DelayedCallsTest, ACallMayCancelItselfAndUnknownNamesAreWarnings) {
    ScopedLogCapture capture;
    Caller& caller = MakeCaller();
    caller.stopInside = true;
    caller.InvokeRepeating("Tick", 0.0, 0.1);
    Frames(3, 0.1);
    EXPECT_EQ(caller.fired.size(), 1u);
    caller.Invoke("NoSuchThing", 0.0);
    caller.InvokeRepeating("NoSuchThing", 0.0, 1.0);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Caller:Invoke: no method \"NoSuchThing\""));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Caller:InvokeRepeating: no method \"NoSuchThing\""));
    EXPECT_FALSE(caller.IsInvoking());
}

TEST_F(DelayedCallsTest, ARepeatingCallNeedsAPositiveFinitePeriod) {
    ScopedLogCapture capture;
    Caller& caller = MakeCaller();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN is in the list because it compares false with everything, so a plain test for period <=
    // 0 would let it through.
    for (double period : {0.0, -0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(period);
        // Cleared each round, so that the warning found below belongs to this period and not to an
        // earlier one.
        capture.sink().Clear();
        caller.InvokeRepeating("Tick", 0.0, period);
        EXPECT_FALSE(caller.IsInvoking());
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Caller:InvokeRepeating: period"));
    }
    Frames(3, 0.1);
    EXPECT_TRUE(caller.fired.empty());
    caller.Invoke("Tick", 0.0);  // a one-off call has no period
    Frame(0.1);
    EXPECT_EQ(caller.fired.size(), 1u);
}

TEST_F(DelayedCallsTest, APeriodTooSmallToAddUpFiresOncePerFrameWithoutCatchingUp) {
    struct Case {
        const char* name;
        double startTime;
        double period;
        double frame;
    };
    // Near 1.0e6 doubles lie about 1.2e-10 apart, so adding 1.0e-12 does not move the due time. In
    // the second case stepping period by period would take 100 / 1.0e-9 = 1.0e11 additions, and in
    // the third 0.5 divided by the period overflows to infinity. Finding the next due time must
    // survive all three.
    const std::vector<Case> cases = {
        {"below the spacing of doubles at the time", 1.0e6, 1.0e-12, 0.5},
        {"a hundred billion periods behind", 0.0, 1.0e-9, 100.0},
        {"the smallest double", 1.0, std::numeric_limits<double>::denorm_min(), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock caseClock;
        Engine e(caseClock);
        caseClock.Advance(c.startTime);
        e.Step();
        Caller& caller = e.CreateObject("c").AddComponent<Caller>();
        caller.InvokeRepeating("Tick", 0.0, c.period);
        for (int i = 0; i < 3; ++i) {
            caseClock.Advance(c.frame);
            e.Step();
        }
        // Frame 1 only set the start time, so the three frames of the loop are 2, 3 and 4, with
        // one call in each.
        EXPECT_EQ(caller.frames, (std::vector<std::uint64_t>{2, 3, 4}));
        // Paused game time: nothing more is due.
        e.SetTimeScale(0.0f);
        caseClock.Advance(c.frame);
        e.Step();
        EXPECT_EQ(caller.frames.size(), 3u);
    }
}

}  // namespace
