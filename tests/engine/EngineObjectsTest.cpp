// Destruction, activity and messages while the hooks they call change the scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Debug.h"
#include "engine/MethodRegistry.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

// A recorder that answers a message by name and runs a routine of steps.
class Member : public Recorder {
public:
    using Recorder::Recorder;
    // Runs inside Ping, after its log line, so that a test can change the scene in the middle of a
    // message.
    std::function<void()> onPing;
    void Ping() {
        Note("Ping");
        if (onPing) onPing();
    }
    // The wait comes first in the loop, so starting the routine logs nothing and each later step
    // logs one tick. The loop has no end of its own: it lasts until the routine is stopped along
    // with its owner.
    Routine Ticks() {
        for (;;) {
            co_await NextFrame{};
            Note("tick");
        }
    }
    void Delayed() { Note("Delayed"); }
    void Note(const std::string& what) { notes->push_back(label() + "." + what); }
    // Has to be set before Ping, Delayed or a tick runs, because Note writes through it without a
    // check. Add does this directly after creating the component.
    Log* notes = nullptr;
};
ZIRKO_METHOD(Member, Ping);
ZIRKO_METHOD(Member, Delayed);

class EngineObjectsTest : public EngineTest {
protected:
    // Turns the update lines off, so that logs show only the hooks a test asks about, and points
    // notes at the same log the recorder uses. Both kinds of line therefore appear in one order.
    Member& Add(SceneObject& o, const std::string& label) {
        auto& m = o.AddComponent<Member>(log, label);
        m.recordUpdates = false;
        m.notes = &log;
        return m;
    }
};

TEST_F(EngineObjectsTest, AnObjectTakenOutOfADoomedTreeIsStillDestroyed) {
    struct Case {
        const char* name;
        // Dooms the tree and takes the child out of it; the child may be made here.
        std::function<SceneObject&(Engine&, SceneObject& parent, SceneObject& child, SceneObject& other)> act;
    };
    // Destroy only marks the tree, so parent and child can still be used for the rest of the act.
    // The mark must stay with an object that leaves the tree, and must also reach one created
    // under a parent already marked.
    const std::vector<Case> cases = {
        {"detached after Destroy(parent)",
         [](Engine& e, SceneObject& parent, SceneObject& child, SceneObject&) -> SceneObject& {
             e.Destroy(parent);
             child.SetParent(nullptr);
             return child;
         }},
        {"moved under a living object after Destroy(parent)",
         [](Engine& e, SceneObject& parent, SceneObject& child, SceneObject& other) -> SceneObject& {
             e.Destroy(parent);
             child.SetParent(&other);
             return child;
         }},
        {"made under the doomed parent, then detached",
         [](Engine& e, SceneObject& parent, SceneObject&, SceneObject&) -> SceneObject& {
             e.Destroy(parent);
             SceneObject& late = e.CreateObject("late", &parent);
             late.SetParent(nullptr);
             return late;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        SceneObject& parent = engine.CreateObject("parent");
        SceneObject& child = engine.CreateObject("child", &parent);
        SceneObject& other = engine.CreateObject("other");
        Add(child, "c");
        Frame();
        log.clear();
        // Taken before the act: parent, child and other make 3. In the last case a fourth object
        // is created, but it is destroyed with the tree, so 1 remains in every case.
        const std::size_t before = engine.objectCount();
        SceneObject& leaver = c.act(engine, parent, child, other);
        Handle<SceneObject> leaverHandle(leaver);
        Frame();
        EXPECT_FALSE(leaverHandle);
        EXPECT_EQ(Only("c."), (Log{"c.OnDisable", "c.OnDestroy"}));
        EXPECT_EQ(engine.objectCount(), before - 2);  // the parent and the child
        // other must have outlived the tree, even when the doomed child was moved under it.
        // Removing it lets the next case start with no objects.
        engine.Destroy(other);
        Frame();
        EXPECT_EQ(engine.objectCount(), 0u);
    }
}

TEST_F(EngineObjectsTest, ADestroyedObjectTakesNoChildren) {
    ScopedLogCapture capture;
    engine.RegisterTemplate("Part", [](SceneObject& root) { root.engine().CreateObject("inner", &root); });
    SceneObject& gone = engine.CreateObject("gone");
    SceneObject& mover = engine.CreateObject("mover");
    // Ends the object at once, but its memory stays until the next frame, so the calls below may
    // still take its address.
    engine.DestroyImmediate(gone);

    SceneObject& made = engine.CreateObject("made", &gone);
    Handle<SceneObject> madeHandle(made);
    // CreateObject returns a reference and cannot answer null, so it gives back an object that is
    // already destroyed; the handle shows that. Instantiate returns a pointer and answers null.
    EXPECT_FALSE(madeHandle);
    EXPECT_EQ(made.parent(), nullptr);
    EXPECT_EQ(engine.Instantiate("Part", &gone), nullptr);
    mover.SetParent(&gone);
    EXPECT_EQ(mover.parent(), nullptr);
    // A living object that is refused a dead parent stays alive as a root. Only new objects are
    // lost in this way.
    EXPECT_FALSE(mover.destroying());
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "is destroyed"));

    Frame();  // the dead parent's memory goes here
    EXPECT_EQ(engine.objectCount(), 1u);
    EXPECT_EQ(engine.Find("mover"), &mover);
    // root() follows the parent links, so a link left to the destroyed parent would lead into
    // freed memory by now.
    EXPECT_EQ(mover.root().name(), "mover");
}

TEST_F(EngineObjectsTest, AComponentRemovedByAHookDoesNotHideTheNextOne) {
    struct Case {
        const char* name;
        // Makes a's hook remove a itself, then runs the walk.
        std::function<void(Engine&, SceneObject&, Member& a)> act;
        Log expected;
        // What b does in the next frame.
        Log after;
        bool bLives;
    };
    // In each case a removes itself while the engine walks the components of o. b then moves from
    // place 1 to place 0, and a walk that simply went on to place 1 would pass it by. The b lines
    // in the expected logs show that it was reached.
    const std::vector<Case> cases = {
        {"deactivation",
         [](Engine& e, SceneObject& o, Member& a) {
             a.onDisable = [&e, &a] { e.DestroyImmediate(a); };
             o.SetActive(false);
         },
         {"a.OnDisable", "a.OnDestroy", "b.OnDisable"},
         {},
         true},
        {"deactivation of the parent",
         [](Engine& e, SceneObject& o, Member& a) {
             a.onDisable = [&e, &a] { e.DestroyImmediate(a); };
             o.parent()->SetActive(false);
         },
         {"a.OnDisable", "a.OnDestroy", "b.OnDisable"},
         {},
         true},
        {"Destroy(object)",
         [](Engine& e, SceneObject& o, Member& a) {
             a.onDisable = [&e, &a] { e.DestroyImmediate(a); };
             e.Destroy(o);
             // Destroy leaves the ending to the end of a frame, so a step is needed before the log
             // is compared. b writes no Update in it, although its updates are recorded, because
             // its object is doomed.
             e.Step();
         },
         {"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"},
         {},
         false},
        {"DestroyImmediate(object), a removing itself in OnDestroy",
         [](Engine& e, SceneObject& o, Member& a) {
             // a is already being destroyed when it asks for its own removal, so the request must
             // not bring a second OnDestroy. The expected log also shows that both components are
             // disabled before either gets OnDestroy.
             a.onDestroy = [&e, &a] { e.DestroyImmediate(a); };
             e.DestroyImmediate(o);
         },
         {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"},
         {},
         false},
        {"a message",
         [](Engine& e, SceneObject& o, Member& a) {
             a.onPing = [&e, &a] { e.DestroyImmediate(a); };
             o.SendMessage("Ping");
         },
         {"a.Ping", "a.OnDisable", "a.OnDestroy", "b.Ping"},
         {"b.FixedUpdate", "b.Update", "b.tick", "b.LateUpdate"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& top = engine.CreateObject("top");
        SceneObject& o = engine.CreateObject("o", &top);
        Member& a = Add(o, "a");
        Member& b = Add(o, "b");
        // b records its updates and runs a routine, so the frame after the act shows whether it is
        // still fully in play.
        b.recordUpdates = true;
        Handle<Member> bHandle(b);
        b.StartCoroutine(b.Ticks());
        // Gets the Start lines out of the way before the log is cleared.
        Frame();
        log.clear();
        c.act(engine, o, a);
        EXPECT_EQ(log, c.expected);
        log.clear();
        Frame();
        EXPECT_EQ(log, c.after);
        EXPECT_EQ(static_cast<bool>(bHandle), c.bLives);
        // b dies only in the cases that destroy o as well, so o may be read only inside this
        // branch.
        if (bHandle) {
            // Inactive: stopped with its object; otherwise untouched.
            EXPECT_EQ(b.isActiveAndEnabled(), o.activeInHierarchy());
            EXPECT_EQ(engine.routines().CountOwned(b), o.activeInHierarchy() ? 1u : 0u);
            EXPECT_EQ(o.GetComponent<Member>(), &b);
            EXPECT_EQ(o.componentCount(), 1u);
        }
        engine.Destroy(top);
        Frame();
    }
}

TEST_F(EngineObjectsTest, DestroyOfAComponentTakesItOutOfPlayAtOnceAndEndsItAtTheFrameEnd) {
    SceneObject& o = engine.CreateObject("o");
    Member& a = Add(o, "a");
    struct Other : Component {
        Log* log = nullptr;
        void Update() override { log->push_back("other.Update"); }
    };
    // b stands between a and other on purpose: a's Update dooms b before its turn, and
    // other.Update shows that the walk goes on behind it.
    Member& b = Add(o, "b");
    auto& other = o.AddComponent<Other>();
    other.log = &log;
    b.recordUpdates = true;
    b.StartCoroutine(b.Ticks());
    // Without the Destroy this call would be due in the coming frame, as would a tick of the
    // routine. Their absence from the log is what the test looks for.
    b.Invoke("Delayed", 0.0);
    Handle<Member> bHandle(b);
    // Starts false, so the test also fails if a's Update never runs.
    bool seenDuringFrame = false;
    a.onUpdate = [&] {
        // b is gone after frame 1, so a later Update must not touch the reference.
        if (Time::frameCount() != 1) return;
        engine.Destroy(b);
        engine.Destroy(b);  // twice: still one ending
        // Out of play, but readable until the frame ends.
        seenDuringFrame = bHandle && b.destroying() && !b.destroyed() && !b.IsInvoking() &&
                          engine.routines().CountOwned(b) == 0 && o.GetComponent<Member>() == &a &&
                          o.GetComponents<Member>().size() == 1;
    };
    a.onLateUpdate = [&] {
        // LateUpdate comes after the rest of the frame's updates, so this shows that b's memory
        // and handle last until the frame's work is done.
        if (Time::frameCount() == 1) log.push_back(bHandle ? "b still readable" : "b gone");
    };
    log.clear();
    Frame(0.01);  // no fixed step
    EXPECT_TRUE(seenDuringFrame);
    // No Update, LateUpdate, routine step or delayed call of b after the call; its end after the frame's work.
    EXPECT_EQ(log, (Log{"a.Start", "b.Start", "other.Update", "b still readable", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_FALSE(bHandle);
    // a and other remain; destroying a component leaves its object alone.
    EXPECT_EQ(o.componentCount(), 2u);
    EXPECT_FALSE(o.destroying());
    log.clear();
    Frame(0.01);
    EXPECT_EQ(log, (Log{"other.Update"}));
}

}  // namespace
