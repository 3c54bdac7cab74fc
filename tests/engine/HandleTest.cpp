/*
 * Checks when handles go empty as scene objects and components are destroyed. A deferred destroy
 * takes an object out of searches and updates at once but keeps its memory and its handles until
 * the frame ends, while an immediate one empties the handles inside the call. The tests drive
 * frames through the shared fixture and compare the order of hooks that Recorder components write
 * to its log.
 */
#include "engine/Handle.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/Event.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Log;
using enginetest::Recorder;

namespace {

class HandleTest : public EngineTest {};

TEST_F(HandleTest, DestroyTakesEffectAtTheEndOfTheFrameAndEmptiesHandles) {
    SceneObject& parent = engine.CreateObject("parent");
    SceneObject& child = engine.CreateObject("child", &parent);
    auto& pr = parent.AddComponent<Recorder>(log, "p");
    auto& cr = child.AddComponent<Recorder>(log, "c");
    // The log is compared as a whole below, so update entries are switched off and whatever the
    // first frame logged is cleared.
    pr.recordUpdates = cr.recordUpdates = false;
    Frame();
    Handle<SceneObject> hp(parent), hc(child);
    Handle<Recorder> hcr(cr);
    Handle<Component> asBase = hcr;
    log.clear();

    bool stillThereAfterCall = false;
    pr.onUpdate = [&] {
        engine.Destroy(parent);
        stillThereAfterCall = hp && hc && hcr;
    };
    Frame();
    EXPECT_TRUE(stillThereAfterCall);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hcr);
    EXPECT_EQ(asBase.get(), nullptr);
    // Children go with the parent: all disabled, then all destroyed.
    EXPECT_EQ(log, (Log{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(HandleTest, ObjectsBeingDestroyedAreOutOfPlayButReadableUntilTheFrameEnds) {
    SceneObject& o = engine.CreateObject("target");
    auto& r = o.AddComponent<Recorder>(log, "t");
    Frame();
    engine.Destroy(o);
    EXPECT_TRUE(o.destroying());
    EXPECT_FALSE(o.destroyed());
    EXPECT_EQ(engine.Find("target"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(Handle<Recorder>(r).get(), &r);
    log.clear();
    Frame();
    EXPECT_EQ(log, (Log{"t.OnDisable", "t.OnDestroy"}));  // no Update in its last frame
}

TEST_F(HandleTest, DestroyImmediateActsAtOnce) {
    SceneObject& o = engine.CreateObject("o");
    auto& a = o.AddComponent<Recorder>(log, "a");
    auto& b = o.AddComponent<Recorder>(log, "b");
    Handle<Recorder> ha(a), hb(b);
    log.clear();
    engine.DestroyImmediate(a);
    EXPECT_FALSE(ha);
    EXPECT_TRUE(hb);
    // With a gone, the search by type moves on to b, the other component of that type on the
    // object.
    EXPECT_EQ(o.GetComponent<Recorder>(), &b);
    engine.DestroyImmediate(o);
    EXPECT_FALSE(hb);
    EXPECT_EQ(log, (Log{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    Frame();  // released safely
}

TEST_F(HandleTest, AComponentDestroyedWhileItsHookRunsStaysUsableUntilTheHookReturns) {
    auto& r = engine.CreateObject("o").AddComponent<Recorder>(log);
    std::string nameAfter;
    r.onUpdate = [&] {
        // r is destroyed from inside its own update and then read through the captured reference,
        // so its memory has to outlive this call.
        engine.DestroyImmediate(r.gameObject());
        nameAfter = r.name();  // memory is still there
    };
    Frame();
    EXPECT_EQ(nameAfter, "o");
}

TEST_F(HandleTest, EventsSkipDestroyedComponentsAndAllowUnsubscribingDuringARaise) {
    Event<int> ev;
    auto& a = engine.CreateObject("a").AddComponent<Recorder>(log, "a");
    auto& b = engine.CreateObject("b").AddComponent<Recorder>(log, "b");
    Log calls;
    EventToken tokenA = 0;
    // The callback needs its own token, which Subscribe returns only after the lambda is built, so
    // the variable is captured by reference and filled in by this assignment.
    tokenA = ev.Subscribe(a.lifetime(), [&](int v) {
        calls.push_back("a" + std::to_string(v));
        ev.Unsubscribe(tokenA);
    });
    ev.Subscribe(b.lifetime(), [&](int v) { calls.push_back("b" + std::to_string(v)); });
    ev.Raise(1);
    engine.Destroy(b.gameObject());
    ev.Raise(2);  // b is out of play but not yet destroyed
    Frame();
    ev.Raise(3);
    // The first raise reaches both and removes a's callback, the second reaches b alone, and the
    // third finds b destroyed and its subscription dropped.
    EXPECT_EQ(calls, (Log{"a1", "b1", "b2"}));
    EXPECT_EQ(ev.Count(), 0u);
}

}  // namespace
