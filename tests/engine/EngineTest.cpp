/*
 * Checks the order of work inside one engine step and the clock values that go with it. Tests
 * build objects on the fixture's engine and call Frame(), which advances the manual clock and then
 * steps once; the order tests compare a list of strings with the expected sequence. Time moves
 * only through that clock, so step counts are exact. Probe and Service write to a log owned by the
 * test, which keeps the lifecycle entries of the fixture's log out of the sequence.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/Debug.h"
#include "engine/MethodRegistry.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

// Adds methods callable by name and a coroutine to Recorder. Note() writes through notes without a
// null check, so a test must set notes before a message, an Invoke or the routine can reach it.
class Probe : public Recorder {
public:
    using Recorder::Recorder;
    void Ping() { Note("message"); }
    void Delayed() { Note("invoke"); }
    void Echo(std::string text) { Note("echo:" + text); }
    // Endless, but each turn suspends twice, so once under way a frame adds one "routine" after
    // the invokes and one "eof" after rendering.
    Routine Loop() {
        for (;;) {
            co_await NextFrame{};
            Note("routine");
            co_await WaitForEndOfFrame{};
            Note("eof");
        }
    }
    void Note(const std::string& what) { notes->push_back(what); }
    Log* notes = nullptr;
};
ZIRKO_METHOD(Probe, Ping);
ZIRKO_METHOD(Probe, Delayed);
ZIRKO_METHOD(Probe, Echo);

class Service : public FrameService {
public:
    explicit Service(Log& log) : log_(log) {}
    void PollFrame() override { log_.push_back("service"); }

private:
    Log& log_;
};

class EngineFrameTest : public EngineTest {};

TEST_F(EngineFrameTest, OneFrameRunsItsPhasesInOrder) {
    Log order;
    Service service(order);
    engine.AddFrameService(service);
    engine.AddPhaseHook(FramePhase::Input, [&] { order.push_back("input"); });
    engine.AddPhaseHook(FramePhase::Render, [&] { order.push_back("render"); });
    engine.AddPhaseHook(FramePhase::Animate, [&] { order.push_back("animate"); });
    // Made in the second frame's Input phase: it starts before that frame's Update.
    engine.AddPhaseHook(FramePhase::Input, [&] {
        if (Time::frameCount() != 2) return;
        auto& late = engine.CreateObject("late").AddComponent<Recorder>(log, "late");
        late.recordUpdates = false;
        late.onStart = [&] { order.push_back("start of one made in input"); };
    });

    auto& p = engine.CreateObject("probe").AddComponent<Probe>(log);
    p.notes = &order;
    p.onFixedUpdate = [&] { order.push_back("fixed"); };
    p.onUpdate = [&] { order.push_back("update"); };
    p.onLateUpdate = [&] { order.push_back("late"); };
    auto& doomed = engine.CreateObject("doomed").AddComponent<Recorder>(log, "doomed");
    doomed.onDestroy = [&] { order.push_back("destroy"); };
    p.StartCoroutine(p.Loop());
    Frame();  // first frame: Starts and the routine's first wait
    order.clear();

    // Made between frames: it starts after the inbox, before the fixed steps.
    auto& fresh = engine.CreateObject("fresh").AddComponent<Recorder>(log, "fresh");
    fresh.recordUpdates = false;
    fresh.onStart = [&] { order.push_back("start"); };
    engine.inbox().Post("probe", "Ping");
    // A zero delay does not call at once: the method waits for the next frame's invokes, which
    // follow Update.
    p.Invoke("Delayed", 0.0);
    // Destroy() is deferred, so doomed lives through the whole frame and "destroy" comes last.
    engine.Destroy(doomed.gameObject());
    Frame();
    EXPECT_EQ(order, (Log{"service", "message", "start", "fixed", "input", "start of one made in input", "update",
                          "invoke", "routine", "animate", "late", "render", "eof", "destroy"}));
}

TEST_F(EngineFrameTest, FixedStepsFollowTheAccumulatedDeltaAtMostFivePerFrame) {
    struct Case {
        const char* name;
        std::vector<double> deltas;
        std::vector<int> steps;
        float timeScale;
    };
    // Each delta is scaled, added to the remainder and paid out in steps of 0.02 s. For 0.05 then
    // 0.03, two steps leave 0.01, which makes 0.04 with the next delta and gives two more. For
    // 0.5, five steps run and the rest is discarded, so the following 0.02 gives one step, not
    // five.
    const std::vector<Case> cases = {
        {"one per 0.02 s frame", {0.02, 0.02, 0.02}, {1, 1, 1}, 1.0f},
        {"half steps accumulate", {0.01, 0.01, 0.01, 0.01}, {0, 1, 0, 1}, 1.0f},
        {"several in a long frame", {0.05, 0.03}, {2, 2}, 1.0f},
        {"at most five, excess dropped", {0.5, 0.02}, {5, 1}, 1.0f},
        {"decimal frames do not lose steps", {0.1, 0.1, 0.1}, {5, 5, 5}, 1.0f},
        {"scaled time drives them", {0.04, 0.04}, {1, 1}, 0.5f},
        {"paused game time runs none", {0.1}, {0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock caseClock;
        // A new engine per case keeps one case's remainder from reaching the next.
        Engine e(caseClock);
        e.SetTimeScale(c.timeScale);
        Log caseLog;
        int count = 0;
        auto& r = e.CreateObject("r").AddComponent<Recorder>(caseLog);
        r.recordUpdates = false;
        r.onFixedUpdate = [&] {
            ++count;
            EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
        };
        std::vector<int> steps;
        for (double dt : c.deltas) {
            count = 0;
            caseClock.Advance(dt);
            e.Step();
            steps.push_back(count);
        }
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(EngineFrameTest, TimeReadsTheOneClock) {
    engine.SetTimeScale(0.5f);
    Frame(0.1);
    Frame(0.2);
    const FrameTime& t = engine.frameTime();
    EXPECT_EQ(Time::frameCount(), 2u);
    EXPECT_NEAR(Time::unscaledTime(), 0.3, 1e-9);
    EXPECT_NEAR(Time::time(), 0.15, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
    // The smoothed delta starts at the first frame's 0.05 and moves a fifth of the way to 0.1,
    // giving 0.06.
    EXPECT_FLOAT_EQ(t.smoothDeltaTime, 0.05f + (0.1f - 0.05f) * 0.2f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    clock.Advance(1.0);  // mid-frame reading is live
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.3, 1e-9);
    // The 0.1 + 0.2 + 1.0 s advanced so far show up as 1300 ms on top of the clock's base,
    // although no step followed the last advance.
    EXPECT_EQ(Time::utcMilliseconds(), 1767225600000 + 1300);
}

TEST_F(EngineFrameTest, InboxMessagesPostedFromAnotherThreadReachTheNamedObjectNextFrame) {
    ScopedLogCapture capture;
    Log notes;
    auto& p = engine.CreateObject("_Receiver").AddComponent<Probe>(log);
    p.notes = &notes;
    std::thread worker([&] {
        engine.inbox().Post("_Receiver", "Echo", std::string("slug;3;17"));
        engine.inbox().Post("Nobody", "Echo", std::string("lost"));
        engine.inbox().Post("_Receiver", "NoSuchMethod");
    });
    // Joining first means all three posts are complete, so the empty notes show that posting only
    // queues.
    worker.join();
    EXPECT_TRUE(notes.empty());
    Frame();
    EXPECT_EQ(notes, (Log{"echo:slug;3;17"}));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "no object named \"Nobody\""));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "has a method \"NoSuchMethod\""));
    // Inactive objects are not found by name.
    p.gameObject().SetActive(false);
    engine.inbox().Post("_Receiver", "Ping");
    Frame();
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(EngineFrameTest, HooksAndServicesMayBeRemovedWhileTheyRun) {
    Log order;
    Service service(order);
    engine.AddFrameService(service);
    // Both tokens are captured by reference because they are assigned only after the first lambda
    // exists; the hook reads them later, inside Frame().
    PhaseHookToken second = 0;
    PhaseHookToken first = engine.AddPhaseHook(FramePhase::Input, [&] {
        order.push_back("first");
        engine.RemovePhaseHook(first);
        engine.RemovePhaseHook(second);
        engine.RemoveFrameService(service);
    });
    second = engine.AddPhaseHook(FramePhase::Input, [&] { order.push_back("second"); });
    Frame();
    Frame();
    // The service is polled before the Input phase, so it gets one entry before its removal. The
    // second hook is removed before its turn in the same phase, and the second frame adds nothing.
    EXPECT_EQ(order, (Log{"service", "first"}));
}

}  // namespace
