/*
 * Runs coroutines against a manually advanced clock and checks when they resume, in which order,
 * and what ends them. A routine's first step runs inside StartCoroutine, and later steps run from
 * the engine's frame step once the wait is over. Most tests let routines write labels to a log and
 * compare the whole sequence, so a missing, extra or misplaced step shows up. The later tests turn
 * to routines that end themselves, or whose owner disappears, while the scheduler is in the middle
 * of running or polling them.
 */
#include "engine/RoutineScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "EngineTestSupport.h"
#include "engine/Debug.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

// Adds nothing to Component and serves only as something to start routines on. Its class name
// matters, since it appears in the warning text checked below.
class Owner : public Component {};

// Done from a given frame on.
class FrameOperation final : public AsyncOperation {
public:
    explicit FrameOperation(std::uint64_t doneAt) : doneAt_(doneAt) {}
    // Compares with the current frame count and signals nothing, so whoever waits has to ask again
    // each frame. A doneAt of 0 is done from the outset.
    bool isDone() const override { return Time::frameCount() >= doneAt_; }

private:
    std::uint64_t doneAt_;
};

// The wait is taken by value so that it lives in the coroutine's own frame across the suspension.
// The optional belongs to the caller and must outlive the routine; it stays empty until the wait
// is over.
template <typename Wait>
Routine AwaitThenMark(Wait wait, std::optional<std::uint64_t>* resumed) {
    co_await std::move(wait);
    *resumed = Time::frameCount();
}

// Logs before each wait, so a count of 2 gives label0 at once, label1 one frame later and
// label-end the frame after that. With a count of 0 it never suspends. The label is a by-value
// parameter because a reference could dangle once the caller has returned.
Routine Steps(Log* log, std::string label, int count) {
    for (int i = 0; i < count; ++i) {
        log->push_back(label + std::to_string(i));
        co_await NextFrame{};
    }
    log->push_back(label + "-end");
}

Routine MarkAfterSeconds(Log* log, std::string label, double seconds) {
    co_await WaitForSeconds(seconds);
    log->push_back(label);
}

class RoutineSchedulerTest : public EngineTest {
protected:
    Owner& MakeOwner(const char* name = "owner") { return engine.CreateObject(name).AddComponent<Owner>(); }
};

TEST_F(RoutineSchedulerTest, FirstStepRunsInsideTheStartCall) {
    Owner& owner = MakeOwner();
    RoutineHandle h = owner.StartCoroutine(Steps(&log, "s", 2));
    EXPECT_EQ(log, (Log{"s0"}));
    EXPECT_TRUE(owner.IsRunning(h));
    // A routine that never waits is over when the call returns.
    RoutineHandle done = owner.StartCoroutine(Steps(&log, "z", 0));
    EXPECT_EQ(log.back(), "z-end");
    EXPECT_FALSE(owner.IsRunning(done));
    // An empty handle means that nothing was started, which is different from a routine that has
    // already finished.
    EXPECT_FALSE(done.empty());
    Frames(2);
    EXPECT_EQ(log, (Log{"s0", "z-end", "s1", "s-end"}));
}

struct WaitCase {
    const char* name;
    // Gets the frame in which the routine starts, so that predicates and operations can place
    // their end relative to it.
    std::function<Routine(std::uint64_t startFrame, std::optional<std::uint64_t>*)> make;
    double dt;
    float timeScale;
    // Frames after the start (made between frames) in which it resumes; 0: not within 40.
    std::uint64_t expected;
};

TEST_F(RoutineSchedulerTest, EachWaitKindResumesOnTheFirstFrameAtOrPastItsEnd) {
    // Waits end on the first frame that reaches them: 0.25 s in steps of 0.1 s is still short at
    // 0.2 and passes at 0.3, so frame 3. At half speed each frame adds 0.05 s of game time, so 1 s
    // takes 20 frames. A wait that is already over still costs one frame.
    const std::vector<WaitCase> cases = {
        {"next frame", [](auto, auto* r) { return AwaitThenMark(NextFrame{}, r); }, 0.1, 1.0f, 1},
        {"0 s still yields a frame", [](auto, auto* r) { return AwaitThenMark(WaitForSeconds(0), r); }, 0.1, 1.0f, 1},
        {"1 s in 0.1 s frames", [](auto, auto* r) { return AwaitThenMark(WaitForSeconds(1.0), r); }, 0.1, 1.0f, 10},
        {"0.25 s in 0.1 s frames", [](auto, auto* r) { return AwaitThenMark(WaitForSeconds(0.25), r); }, 0.1, 1.0f, 3},
        {"game time at half speed", [](auto, auto* r) { return AwaitThenMark(WaitForSeconds(1.0), r); }, 0.1, 0.5f, 20},
        {"game time stopped", [](auto, auto* r) { return AwaitThenMark(WaitForSeconds(1.0), r); }, 0.1, 0.0f, 0},
        {"real time ignores the scale",
         [](auto, auto* r) { return AwaitThenMark(WaitForSecondsRealtime(1.0), r); }, 0.1, 0.0f, 10},
        {"predicate",
         [](std::uint64_t s, auto* r) { return AwaitThenMark(WaitUntil{[s] { return Time::frameCount() >= s + 3; }}, r); },
         0.1, 1.0f, 3},
        {"true predicate still yields a frame",
         [](auto, auto* r) { return AwaitThenMark(WaitUntil{[] { return true; }}, r); }, 0.1, 1.0f, 1},
        {"while predicate",
         [](std::uint64_t s, auto* r) { return AwaitThenMark(WaitWhile{[s] { return Time::frameCount() < s + 4; }}, r); },
         0.1, 1.0f, 4},
        {"operation",
         [](std::uint64_t s, auto* r) { return AwaitThenMark(std::make_shared<FrameOperation>(s + 2), r); }, 0.1, 1.0f,
         2},
        {"finished operation still yields a frame",
         [](auto, auto* r) { return AwaitThenMark(std::make_shared<FrameOperation>(0), r); }, 0.1, 1.0f, 1},
        {"end of frame", [](auto, auto* r) { return AwaitThenMark(WaitForEndOfFrame{}, r); }, 0.1, 1.0f, 1},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own clock and engine, so time scale and frame count do not carry over.
        ManualClock caseClock;
        Engine e(caseClock);
        e.SetTimeScale(c.timeScale);
        caseClock.Advance(c.dt);
        // One frame passes before the start, so the routine begins between frames and the very
        // next step counts as frame 1.
        e.Step();
        const std::uint64_t start = e.frameTime().frameCount;
        std::optional<std::uint64_t> resumed;
        Owner& owner = e.CreateObject("o").AddComponent<Owner>();
        owner.StartCoroutine(c.make(start, &resumed));
        // Holds even for the zero-second wait, the true predicate and the finished operation: none
        // of them may resume inside the start call.
        EXPECT_FALSE(resumed.has_value());
        // The longest finite case needs 20 frames, so 40 leaves room and also bounds the case in
        // which game time stands still.
        for (int i = 0; i < 40 && !resumed; ++i) {
            caseClock.Advance(c.dt);
            e.Step();
        }
        if (c.expected == 0) {
            EXPECT_FALSE(resumed.has_value());
        } else {
            ASSERT_TRUE(resumed.has_value());
            EXPECT_EQ(*resumed - start, c.expected);
        }
    }
}

TEST_F(RoutineSchedulerTest, WaitsEndingInTheSameFrameResumeInTheOrderTheyBegan) {
    Owner& owner = MakeOwner();
    owner.StartCoroutine(MarkAfterSeconds(&log, "a", 0.3));
    owner.StartCoroutine(MarkAfterSeconds(&log, "b", 0.1));  // earlier end, later start
    owner.StartCoroutine(MarkAfterSeconds(&log, "c", 0.25));
    // A single 0.5 s frame passes all three ends (0.3, 0.1 and 0.25) at once. Sorting by end time
    // would give b, c, a, but the order of starting is what counts.
    Frame(0.5);
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
}

TEST_F(RoutineSchedulerTest, EndOfFrameWaitsComeAfterRenderingAndOnlyOncePerFrame) {
    auto& r = engine.CreateObject("o").AddComponent<Recorder>(log);
    r.recordUpdates = false;
    // Leaves a marker in the log, so the position of the end-of-frame step relative to rendering
    // can be read from it.
    engine.AddPhaseHook(FramePhase::Render, [&] { log.push_back("render"); });
    struct Looper : Component {
        Log* log = nullptr;
        Routine Loop() {
            for (;;) {
                // The loop waits again straight after logging. If that new wait were served in the
                // same pass, the routine would resume over and over within one frame.
                co_await WaitForEndOfFrame{};
                log->push_back("eof" + std::to_string(Time::frameCount()));
            }
        }
    };
    Frame();
    auto& looper = engine.CreateObject("l").AddComponent<Looper>();
    looper.log = &log;
    r.onUpdate = [&] {
        // Starting from inside the update of frame 2 means the first wait is reached before that
        // frame ends, so it must be served in frame 2 itself and not in frame 3.
        if (Time::frameCount() == 2) looper.StartCoroutine(looper.Loop());
    };
    log.clear();
    Frames(2);
    EXPECT_EQ(log, (Log{"render", "eof2", "render", "eof3"}));
}

TEST_F(RoutineSchedulerTest, RoutinesSurviveADisabledComponentAndEndWithDeactivationOrDestruction) {
    struct Case {
        const char* name;
        std::function<void(Owner&)> act;
        bool survives;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](Owner& o) { o.SetEnabled(false); }, true},
        {"object deactivated", [](Owner& o) { o.gameObject().SetActive(false); }, false},
        {"parent deactivated", [](Owner& o) { o.gameObject().parent()->SetActive(false); }, false},
        {"object destroyed", [](Owner& o) { o.engine().Destroy(o.gameObject()); }, false},
        {"component destroyed", [](Owner& o) { o.engine().DestroyImmediate(o); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        SceneObject& parent = engine.CreateObject("parent");
        // The owner sits below a parent so that one case can deactivate it from above, without
        // touching its own object.
        Owner& owner = engine.CreateObject("child", &parent).AddComponent<Owner>();
        owner.StartCoroutine(Steps(&log, "s", 3));
        // The first step has already run inside the start call, so "s0" is in the log in each
        // case, whatever the action does.
        c.act(owner);
        Frames(4);
        EXPECT_EQ(log, c.survives ? (Log{"s0", "s1", "s2", "s-end"}) : (Log{"s0"}));
        // Zero for the survivor as well: three waits are over after three frames, and the fourth
        // frame is spare.
        EXPECT_EQ(engine.routines().activeCount(), 0u);
    }
}

TEST_F(RoutineSchedulerTest, StoppingByHandleNameOrAllOnlyTouchesThatComponentsRoutines) {
    Owner& a = MakeOwner("a");
    Owner& b = MakeOwner("b");
    RoutineHandle a1 = a.StartCoroutine(Steps(&log, "a1-", 5));
    a.StartCoroutine(Steps(&log, "a2-", 5), "Named");
    a.StartCoroutine(Steps(&log, "a3-", 5), "Named");
    // Uses the same name as two of a's routines, so stopping by name on a must not reach across to
    // b.
    RoutineHandle b1 = b.StartCoroutine(Steps(&log, "b1-", 5), "Named");
    log.clear();

    a.StopCoroutine(b1);  // not a's: left alone
    EXPECT_TRUE(b.IsRunning(b1));
    a.StopCoroutine(a1);
    a.StopCoroutine(a1);  // already stopped: no-op
    a.StopCoroutine(RoutineHandle{});
    Frame();
    EXPECT_EQ(log, (Log{"a2-1", "a3-1", "b1-1"}));

    log.clear();
    // Stops both routines that a started under this name, not just the first match.
    a.StopCoroutine("Named");
    Frame();
    EXPECT_EQ(log, (Log{"b1-2"}));

    a.StartCoroutine(Steps(&log, "a4-", 5));
    log.clear();
    a.StopAllCoroutines();
    Frame();
    EXPECT_EQ(log, (Log{"b1-3"}));
    EXPECT_EQ(engine.routines().CountOwned(a), 0u);
    EXPECT_EQ(engine.routines().CountOwned(b), 1u);
}

TEST_F(RoutineSchedulerTest, AHandleNeverMatchesALaterRoutineInTheSameSlot) {
    Owner& owner = MakeOwner();
    RoutineHandle first = owner.StartCoroutine(Steps(&log, "x", 1));
    owner.StopCoroutine(first);
    RoutineHandle second = owner.StartCoroutine(Steps(&log, "y", 1));
    // The slot really is reused, so the handle has to carry more than the slot number for the
    // stale stop below to miss the new routine.
    EXPECT_EQ(first.slot, second.slot);
    owner.StopCoroutine(first);
    EXPECT_TRUE(owner.IsRunning(second));
}

struct SelfStopper : Component {
    Log* log = nullptr;
    Routine Run() {
        log->push_back("before");
        // Called from within the routine's own step. The code after it still runs up to the next
        // co_await, and only there does the routine end.
        StopAllCoroutines();
        log->push_back("still in this step");
        co_await NextFrame{};
        log->push_back("never");
    }
};

TEST_F(RoutineSchedulerTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
    auto& s = engine.CreateObject("s").AddComponent<SelfStopper>();
    s.log = &log;
    RoutineHandle h = s.StartCoroutine(s.Run());
    // It already counts as stopped when the start call returns, although its first step ran on
    // after the stop.
    EXPECT_FALSE(s.IsRunning(h));
    Frames(2);
    EXPECT_EQ(log, (Log{"before", "still in this step"}));
}

struct Nester : Component {
    Log* log = nullptr;
    // Kept in a field so that a test can stop the child from outside while the parent waits on it.
    RoutineHandle child;
    Routine Child(int frames) {
        log->push_back("child-start");
        for (int i = 0; i < frames; ++i) co_await NextFrame{};
        log->push_back("child-end");
    }
    Routine Parent(int frames) {
        log->push_back("parent-start");
        // Awaits the routine itself, whereas ParentOfStarted awaits the handle of one that was
        // started separately.
        co_await Child(frames);
        log->push_back("parent-after" + std::to_string(Time::frameCount()));
    }
    Routine ParentOfStarted() {
        child = StartCoroutine(Child(3));
        co_await child;
        log->push_back("parent-after" + std::to_string(Time::frameCount()));
    }
};

TEST_F(RoutineSchedulerTest, AwaitingAnotherRoutine) {
    auto& n = engine.CreateObject("n").AddComponent<Nester>();
    n.log = &log;

    // Finished inside its first step: the parent goes straight on.
    n.StartCoroutine(n.Parent(0));
    // The 0 at the end is the frame count: no frame has run yet, so the parent went on inside the
    // start call.
    EXPECT_EQ(log, (Log{"parent-start", "child-start", "child-end", "parent-after0"}));

    // Finished later: the parent resumes right away, in the same frame.
    log.clear();
    n.StartCoroutine(n.Parent(2));
    Frames(2);
    EXPECT_EQ(log, (Log{"parent-start", "child-start", "child-end", "parent-after2"}));

    // A started routine awaited by handle; stopping it lets the waiter go on next frame.
    log.clear();
    n.StartCoroutine(n.ParentOfStarted());
    Frame();
    // Two frames ran above, so this falls between frames 3 and 4. The child never logs its end,
    // and the parent wakes in frame 4 instead of waiting forever.
    n.StopCoroutine(n.child);
    Frame();
    EXPECT_EQ(log, (Log{"child-start", "parent-after4"}));
}

TEST_F(RoutineSchedulerTest, StoppingAParentLeavesTheRoutinesItStartedRunning) {
    auto& n = engine.CreateObject("n").AddComponent<Nester>();
    n.log = &log;
    RoutineHandle parent = n.StartCoroutine(n.Parent(2));
    // The child is two frames short of its end here. It still logs "child-end", while the parent's
    // closing entry must not appear.
    n.StopCoroutine(parent);
    Frames(3);
    EXPECT_EQ(log, (Log{"parent-start", "child-start", "child-end"}));
}

// Covers two places an exception can come from: the routine's own body after a wait, and a
// predicate called on its behalf while it is suspended.
struct Faulty : Component {
    Routine Explode() {
        co_await NextFrame{};
        throw std::runtime_error("bad data");
    }
    Routine BadPredicate() {
        // The return type has to be spelled out, because a lambda that only throws would otherwise
        // be deduced as returning void.
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("bad check"); }};
    }
};

TEST_F(RoutineSchedulerTest, AnExceptionEndsTheRoutineWithAWarningNamingClassAndOperation) {
    ScopedLogCapture capture;
    auto& f = engine.CreateObject("f").AddComponent<Faulty>();
    Owner& other = MakeOwner();
    // Runs alongside the failing routines and must reach its end, so an exception may cost only
    // the routine it came from.
    other.StartCoroutine(Steps(&log, "s", 3));
    RoutineHandle h = f.StartCoroutine(f.Explode());
    // A name given at the start replaces the function's name in the warning: "Faulty:Download"
    // instead of "Faulty:Explode".
    f.StartCoroutine(f.Explode(), "Download");
    f.StartCoroutine(f.BadPredicate());
    Frame();
    EXPECT_FALSE(f.IsRunning(h));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Faulty:Explode: bad data"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Faulty:Download: bad data"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Faulty:BadPredicate: bad check"));
    Frames(3);
    EXPECT_EQ(log, (Log{"s0", "s1", "s2", "s-end"}));
}

TEST_F(RoutineSchedulerTest, StartingOnAnInactiveObjectIsAWarningAndRunsNothing) {
    ScopedLogCapture capture;
    Owner& owner = MakeOwner("sleepy");
    owner.gameObject().SetActive(false);
    RoutineHandle h = owner.StartCoroutine(Steps(&log, "s", 1));
    EXPECT_TRUE(h.empty());
    // Steps would log "s0" in its first step, so an empty log shows that the body was never
    // entered.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Owner:StartCoroutine: object \"sleepy\""));
}

TEST_F(RoutineSchedulerTest, StoppedRoutinesReleaseTheirLocals) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    struct Holder : Component {
        // The parameter lives in the coroutine frame and, after the move below, is the only owner
        // of the int. The weak pointer therefore expires only when that frame is destroyed.
        static Routine Hold([[maybe_unused]] std::shared_ptr<int> keep) {
            for (;;) co_await WaitForSeconds(100.0);
        }
    };
    auto& h = engine.CreateObject("h").AddComponent<Holder>();
    h.StartCoroutine(Holder::Hold(std::move(alive)));
    EXPECT_FALSE(watch.expired());
    engine.Destroy(h.gameObject());
    // Destroy is not immediate, so a frame has to pass before the release can be checked.
    Frame();
    EXPECT_TRUE(watch.expired());
}

}  // namespace

// What a wait's check may do to its own routine while it runs.
struct CheckAction {
    const char* name;
    std::function<void(Component&, Log&)> act;
    // A routine the action starts in the freed slot keeps running.
    bool startsAnother;
};

// Hands isDone over to a replaceable function, so that a test can run its action from inside the
// scheduler's poll.
class ActingOperation final : public AsyncOperation {
public:
    std::function<bool()> check;
    bool isDone() const override { return check(); }
};

// Leads to the same check by two routes, a predicate and an operation. Either routine logs
// "resumed" if it gets past its wait, which no case below allows.
struct PolledOwner : Component {
    Log* log = nullptr;
    std::function<bool()> check;
    std::shared_ptr<ActingOperation> operation;
    Routine OnPredicate() {
        co_await WaitUntil{[this] { return check(); }};
        log->push_back("resumed");
    }
    Routine OnOperation() {
        co_await operation;
        log->push_back("resumed");
    }
};

TEST_F(RoutineSchedulerTest, AWaitCheckMayEndItsOwnRoutine) {
    const std::vector<CheckAction> actions = {
        {"destroys its object", [](Component& c, Log&) { c.engine().Destroy(c.gameObject()); }, false},
        {"destroys its object at once", [](Component& c, Log&) { c.engine().DestroyImmediate(c.gameObject()); }, false},
        {"destroys its component at once", [](Component& c, Log&) { c.engine().DestroyImmediate(c); }, false},
        {"deactivates its object", [](Component& c, Log&) { c.gameObject().SetActive(false); }, false},
        {"stops every routine", [](Component& c, Log&) { c.StopAllCoroutines(); }, false},
        {"stops and starts another in the freed slot",
         [](Component& c, Log& out) {
             c.StopAllCoroutines();
             c.StartCoroutine(Steps(&out, "new", 2));
         },
         true},
    };
    // Six actions, each tried by two routes and with two outcomes, make 24 runs, each with its own
    // engine.
    for (const CheckAction& a : actions) {
        for (bool viaOperation : {false, true}) {
            for (bool throwsAfter : {false, true}) {
                SCOPED_TRACE(std::string(a.name) + (viaOperation ? ", operation" : ", predicate") +
                             (throwsAfter ? ", then throws" : ", then true"));
                ScopedLogCapture capture;
                Log caseLog;
                ManualClock caseClock;
                Engine e(caseClock);
                auto& owner = e.CreateObject("o").AddComponent<PolledOwner>();
                owner.log = &caseLog;
                Component* self = &owner;
                bool acted = false;
                owner.check = [&, self] {
                    // The action happens once only; a later poll would otherwise repeat it, for
                    // instance on a replacement routine's owner.
                    if (!acted) {
                        acted = true;
                        a.act(*self, caseLog);
                    }
                    // Having ended the routine, the check still reports an outcome. Neither a true
                    // result nor an exception may bring the old routine back or harm the one now
                    // in its slot.
                    if (throwsAfter) throw std::runtime_error("check failed");
                    return true;
                };
                owner.operation = std::make_shared<ActingOperation>();
                owner.operation->check = owner.check;
                owner.StartCoroutine(viaOperation ? owner.OnOperation() : owner.OnPredicate());
                // Enough frames for the replacement to finish: it logs "new0" during the poll and
                // needs two more frames to reach "new-end".
                for (int i = 0; i < 4; ++i) {
                    caseClock.Advance(0.02);
                    e.Step();
                }
                EXPECT_TRUE(acted);
                if (a.startsAnother) {
                    EXPECT_EQ(caseLog, (Log{"new0", "new1", "new-end"}));
                } else {
                    EXPECT_EQ(caseLog, Log{});
                }
                EXPECT_EQ(e.routines().activeCount(), 0u);
                // The exception is reported even though its routine had already been ended by the
                // action, and without a throw there must be no such warning.
                EXPECT_EQ(capture->Contains(LogLevel::Warning, "check failed"), throwsAfter);
            }
        }
    }
}

// Building on Recorder puts the OnDisable and OnDestroy calls into one log, while the routine
// writes to another, so the two can be compared separately.
struct SelfDestroying : Recorder {
    using Recorder::Recorder;
    Log* notes = nullptr;
    // phase 0: in the first step; 1: in the routine phase; 2: at the end of the frame.
    Routine Run(int phase, std::function<void(SelfDestroying&)> destroy) {
        if (phase == 1) co_await NextFrame{};
        if (phase == 2) co_await WaitForEndOfFrame{};
        destroy(*this);
        // Reads a member through this just after the destruction, so even DestroyImmediate has to
        // keep the component's memory until the running step is over.
        notes->push_back("step goes on");
        // The routine ends at this wait; "resumed" must never be logged.
        co_await NextFrame{};
        notes->push_back("resumed");
    }
};

TEST_F(RoutineSchedulerTest, ARoutineMayDestroyItsOwnObjectOrComponent) {
    struct Case {
        const char* name;
        std::function<void(SelfDestroying&)> destroy;
        bool immediate;
        bool wholeObject;
    };
    const std::vector<Case> cases = {
        {"Destroy(object)", [](SelfDestroying& s) { s.engine().Destroy(s.gameObject()); }, false, true},
        {"DestroyImmediate(object)", [](SelfDestroying& s) { s.engine().DestroyImmediate(s.gameObject()); }, true,
         true},
        {"Destroy(component)", [](SelfDestroying& s) { s.engine().Destroy(s); }, false, false},
        {"DestroyImmediate(component)", [](SelfDestroying& s) { s.engine().DestroyImmediate(s); }, true, false},
    };
    for (const Case& c : cases) {
        for (int phase : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " in phase " + std::to_string(phase));
            Log hooks, notes;
            ManualClock caseClock;
            Engine e(caseClock);
            SceneObject& object = e.CreateObject("o");
            auto& s = object.AddComponent<SelfDestroying>(hooks, "s");
            s.recordUpdates = false;
            s.notes = &notes;
            // Handles turn false once their target is destroyed, so they can be asked afterwards
            // when the plain references no longer may be used.
            Handle<SceneObject> objectHandle(object);
            Handle<SelfDestroying> componentHandle(s);
            caseClock.Advance(0.02);
            e.Step();  // past Start
            // Drops what was recorded during start-up, leaving only the calls caused by the
            // destruction.
            hooks.clear();
            s.StartCoroutine(s.Run(phase, c.destroy));
            if (phase == 0) {
                EXPECT_EQ(notes, Log{"step goes on"});
                // Only phase 0 destroys inside the start call, so only there can the moment be
                // seen: an immediate destroy has emptied the handle and run the hooks already, a
                // deferred one has done neither.
                EXPECT_EQ(static_cast<bool>(componentHandle), !c.immediate);
                EXPECT_EQ(hooks.empty(), !c.immediate);
            }
            // Leaves time for phases 1 and 2 to reach their destroy call and for a deferred
            // destroy to be carried out.
            for (int i = 0; i < 3; ++i) {
                caseClock.Advance(0.02);
                e.Step();
            }
            EXPECT_EQ(notes, Log{"step goes on"});
            // Each hook must run exactly once and in this order, however and whenever the
            // destruction was asked for.
            EXPECT_EQ(hooks, (Log{"s.OnDisable", "s.OnDestroy"}));
            EXPECT_FALSE(componentHandle);
            // Destroying just the component must leave its object alive.
            EXPECT_EQ(static_cast<bool>(objectHandle), !c.wholeObject);
            EXPECT_EQ(e.routines().activeCount(), 0u);
        }
    }
}
