/*
 * Checks the order in which a component's hooks run, from waking through enabling, starting and
 * updating to its end. The tests put Recorder components on objects of the fixture's engine, drive
 * it with Frame, and compare the shared log with the exact list of lines expected. Lambdas set on
 * a recorder change the scene from inside a hook, so that the engine's own walks are tested while
 * things change. The log grows across calls, so a test clears it before a step it wants to see
 * alone.
 */
#include "engine/Component.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Debug.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

class ComponentTest : public EngineTest {};

TEST_F(ComponentTest, RuntimeAddComponentWakesInsideTheCallAndStartsBeforeFirstUpdate) {
    SceneObject& o = engine.CreateObject("o");
    auto& r = o.AddComponent<Recorder>(log);
    EXPECT_EQ(log, (Log{"r.Awake", "r.OnEnable"}));
    EXPECT_TRUE(r.isActiveAndEnabled());
    log.clear();
    r.recordUpdates = true;
    Frame();
    EXPECT_EQ(log, (Log{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    log.clear();
    Frame();
    // Start is missing from the second frame because it runs once in a component's life.
    EXPECT_EQ(log, (Log{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(ComponentTest, AllStartsOfAFrameComeBeforeAnyUpdate) {
    SceneObject& o = engine.CreateObject("o");
    auto& a = o.AddComponent<Recorder>(log, "a");
    auto& b = engine.CreateObject("p").AddComponent<Recorder>(log, "b");
    // Update logging stays off until each recorder's own Start turns it on, so an Update line of a
    // or b in the first frame proves that its Start had already run.
    a.recordUpdates = b.recordUpdates = false;
    // a's Update adds c: c starts in the next frame, before any Update there.
    a.onUpdate = [&] {
        // The count is 1 in the first frame, so c is added; from then on it is 2 and this returns.
        // Without the check every Update would add another recorder.
        if (!o.GetComponent<Recorder>() || o.componentCount() > 1) return;
        auto& c = o.AddComponent<Recorder>(log, "c");
        c.onStart = [&] { log.push_back("c.sees-b-updates=" + std::to_string(b.recordUpdates)); };
    };
    a.onStart = [&] { a.recordUpdates = true; };
    b.onStart = [&] { b.recordUpdates = true; };
    log.clear();
    Frame(0.01);  // no fixed step this frame
    // c wakes inside a's Update but gets no Update or LateUpdate in this frame, since it has not
    // started.
    EXPECT_EQ(log, (Log{"a.Start", "b.Start", "a.Update", "c.Awake", "c.OnEnable", "b.Update", "a.LateUpdate",
                        "b.LateUpdate"}));
    log.clear();
    Frame(0.01);
    // Entry 1 is the line written by c's onStart, so a.FixedUpdate comes third. One frame of 0.01
    // s gave no fixed step but the second does, so leftover time is carried over.
    EXPECT_EQ(log.at(0), "c.Start");
    EXPECT_EQ(log.at(2), "a.FixedUpdate");
}

TEST_F(ComponentTest, DisablingInStartPreventsThatFramesUpdate) {
    auto& r = engine.CreateObject("o").AddComponent<Recorder>(log);
    r.onStart = [&] { r.SetEnabled(false); };
    log.clear();
    Frame();
    EXPECT_EQ(log, (Log{"r.Start", "r.OnDisable"}));
    log.clear();
    r.SetEnabled(true);
    Frame();
    // Enabling again brings OnEnable but no second Start.
    EXPECT_EQ(log, (Log{"r.OnEnable", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(ComponentTest, EnableNoticeOnlyOnTransitions) {
    auto& r = engine.CreateObject("o").AddComponent<Recorder>(log);
    r.recordUpdates = false;
    log.clear();
    r.SetEnabled(true);  // already on
    r.SetEnabled(false);
    r.SetEnabled(false);
    r.SetEnabled(true);
    EXPECT_EQ(log, (Log{"r.OnDisable", "r.OnEnable"}));
}

TEST_F(ComponentTest, DisabledComponentStartsOnlyWhenFirstEnabled) {
    SceneObject& o = engine.CreateObject("o");
    o.SetActive(false);
    // On an inactive object the new component stays asleep, which lets the test disable it before
    // its Awake.
    auto& r = o.AddComponent<Recorder>(log);
    r.recordUpdates = false;
    r.SetEnabled(false);
    o.SetActive(true);
    EXPECT_EQ(log, (Log{"r.Awake"}));  // awake while disabled: no OnEnable
    Frames(3);
    EXPECT_EQ(log, (Log{"r.Awake"}));
    r.SetEnabled(true);
    Frame();
    EXPECT_EQ(log, (Log{"r.Awake", "r.OnEnable", "r.Start"}));
}

TEST_F(ComponentTest, InactiveObjectWakesOnFirstActivationAndSendsNoticesOnToggle) {
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& child = engine.CreateObject("child", &parent);
    parent.SetActive(false);
    auto& r = child.AddComponent<Recorder>(log);
    r.recordUpdates = false;
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.SetActive(true);
    EXPECT_EQ(log, (Log{"r.Awake", "r.OnEnable"}));
    log.clear();
    parent.SetActive(false);
    parent.SetActive(true);
    // Here the child is switched, not the parent. The notice follows the combined state of both,
    // whichever object changed it.
    child.SetActive(false);
    EXPECT_EQ(log, (Log{"r.OnDisable", "r.OnEnable", "r.OnDisable"}));
}

// The pattern of a duplicate singleton: it destroys its own object in Awake.
class SelfDestroyer : public Recorder {
public:
    SelfDestroyer(Log& log, std::string label, bool immediate) : Recorder(log, std::move(label)), immediate_(immediate) {}

protected:
    void Awake() override {
        // The base writes the Awake line, which has to be in the log before the destruction adds
        // OnDestroy.
        Recorder::Awake();
        if (immediate_) {
            engine().DestroyImmediate(gameObject());
        } else {
            engine().Destroy(gameObject());
        }
    }

private:
    bool immediate_;
};

TEST_F(ComponentTest, ObjectDestroyedDuringItsOwnCreationGetsNoLaterHooks) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        log.clear();
        // At run time: the rest of the creating code still runs, nothing after it.
        SceneObject& o = engine.CreateObject("dup");
        o.AddComponent<SelfDestroyer>(log, "first", immediate);
        o.AddComponent<Recorder>(log, "late");
        // From a template: the second component was still asleep and never wakes.
        engine.RegisterTemplate("Dup", [&, immediate](SceneObject& root) {
            // Both rounds register a template under the same name, and the second registration
            // must replace the first for its value of immediate to be used.
            root.AddComponent<SelfDestroyer>(log, "a", immediate);
            root.AddComponent<Recorder>(log, "b");
        });
        SceneObject* made = engine.Instantiate("Dup");
        // With DestroyImmediate the root is already gone when Instantiate returns, so the result
        // is null; with Destroy it is only marked and is still handed back.
        EXPECT_EQ(made == nullptr, immediate);
        Frames(2);
        // Destroy takes effect at the end of the frame; DestroyImmediate at once.
        EXPECT_EQ(log, immediate ? (Log{"first.Awake", "first.OnDestroy", "a.Awake", "a.OnDestroy"})
                                 : (Log{"first.Awake", "a.Awake", "first.OnDestroy", "a.OnDestroy"}));
    }
}

TEST_F(ComponentTest, ExceptionInAHookIsAWarningAndTheFrameGoesOn) {
    ScopedLogCapture capture;
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    engine.CreateObject("t").AddComponent<Thrower>();
    auto& r = engine.CreateObject("o").AddComponent<Recorder>(log);
    log.clear();
    // t was created first, so its Update throws before r has its turn. The Update and LateUpdate
    // lines of r show that neither the phase nor the frame was cut short.
    Frame();
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "Thrower:Update: boom"));
    EXPECT_EQ(log, (Log{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    EXPECT_EQ(r.TypeName(), "Recorder");
}

TEST_F(ComponentTest, PauseAndQuitReachEveryAwakeComponentThenQuitDestroysAll) {
    SceneObject& kept = engine.CreateObject("kept");
    engine.DontDestroyOnLoad(kept);
    auto& k = kept.AddComponent<Recorder>(log, "k");
    auto& d = engine.CreateObject("d").AddComponent<Recorder>(log, "d");
    k.recordUpdates = d.recordUpdates = false;
    // d is awake but disabled. It still hears pause and quit, and at the end it gets OnDestroy
    // alone, since its OnDisable has already run here.
    d.SetEnabled(false);
    Frame();
    log.clear();
    engine.ApplicationPause(true);
    engine.ApplicationPause(false);
    EXPECT_EQ(log, (Log{"k.Pause1", "d.Pause1", "k.Pause0", "d.Pause0"}));
    log.clear();
    Handle<Recorder> hk(k);
    engine.ApplicationQuit();
    // Being kept across scene loads does not spare k when the engine quits.
    EXPECT_EQ(log, (Log{"k.Quit", "d.Quit", "k.OnDisable", "k.OnDestroy", "d.OnDestroy"}));
    EXPECT_FALSE(hk);
    EXPECT_TRUE(engine.hasQuit());
    log.clear();
    Frame();
    EXPECT_TRUE(log.empty());
}

}  // namespace
