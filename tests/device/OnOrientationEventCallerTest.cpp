/*
 * Plays orientation sequences into the fake display, one frame each, and compares how often
 * orientationEvent fires and which usage records reach the tracking hook. The fixture installs
 * that hook and collects its records in a list shared by the rows of a table. Each row creates its
 * own caller, sets it up before the first frame and destroys it at the end. The second test covers
 * the delayed start, where a single check replaces watching until the delay is over.
 */
#include "device/OnOrientationEventCaller.h"

#include "DeviceTestSupport.h"

using device::OnOrientationEventCaller;
using O = platform::DeviceOrientation;

namespace {

class OrientationTest : public devicetest::DeviceTest {
protected:
    std::vector<std::string> tracked;
    OrientationTest() {
        // Label, value and context flag are the same for each record, so they are checked here and
        // the tables compare only name and category.
        device::NeighbourHooks::Current().track = [this](const device::UsageEvent& e) {
            EXPECT_EQ(e.label, "Debug");
            EXPECT_EQ(e.value, 0);
            EXPECT_TRUE(e.incContext);
            tracked.push_back(e.name + "/" + e.category);
        };
    }
};

}  // namespace

TEST_F(OrientationTest, EventsByTriggerModeDelayAndStart) {
    // The first frame's orientation is the one the caller starts in.
    struct Case {
        const char* what;
        bool single, delay;
        O start;
        std::vector<O> frames;
        int events;
        std::vector<std::string> tracked;
    };
    // In "repeating entries" the start is tracked, LandscapeLeft enters the target set (event 1),
    // Portrait leaves it and is tracked, and LandscapeLeft enters again (event 2). A value without
    // a name, such as 9, is tracked as its number.
    const Case cases[] = {
        {"single entry", true, false, O::Portrait, {O::Portrait, O::LandscapeLeft, O::Portrait, O::LandscapeLeft}, 1,
         {"Portrait/StartOrientation"}},
        {"repeating entries", false, false, O::Portrait,
         {O::Portrait, O::LandscapeLeft, O::Portrait, O::LandscapeLeft}, 2,
         {"Portrait/StartOrientation", "Portrait/Orientation"}},
        {"single, starting inside", true, false, O::LandscapeLeft, {O::LandscapeLeft, O::Portrait, O::LandscapeLeft},
         0, {"LandscapeLeft/StartOrientation"}},
        {"repeating, starting inside", false, false, O::LandscapeLeft,
         {O::LandscapeLeft, O::FaceUp, O::LandscapeLeft}, 1,
         {"LandscapeLeft/StartOrientation", "FaceUp/Orientation"}},
        {"moving within the set", false, false, O::Portrait,
         {O::Portrait, O::LandscapeLeft, O::LandscapeRight, O::LandscapeLeft}, 1, {"Portrait/StartOrientation"}},
        {"unknown value", false, false, static_cast<O>(9), {static_cast<O>(9)}, 0, {"9/StartOrientation"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tracked.clear();
        display.orientation = c.start;
        auto& o = engine.CreateObject("Orientation");
        auto& caller = o.AddComponent<OnOrientationEventCaller>();
        caller.isSingleTrigger = c.single;
        caller.delayStart = c.delay;
        caller.targetDeviceOrientations = {O::LandscapeLeft, O::LandscapeRight};
        int events = 0;
        caller.orientationEvent.AddPersistentListener([&] { ++events; });
        for (O frame : c.frames) {
            display.orientation = frame;
            Frame();
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(tracked, c.tracked);
        // A caller left alive would react to the next row's frames and add to the shared list.
        engine.DestroyImmediate(o);
    }
}

TEST_F(OrientationTest, DelayedStartChecksOnceAtThreeSecondsThenWatches) {
    struct Case {
        O atThreeSeconds;
        int eventsAtThree;
    };
    for (const Case& c : {Case{O::LandscapeLeft, 1}, Case{O::Portrait, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.atThreeSeconds));
        tracked.clear();
        display.orientation = O::LandscapeLeft;
        auto& o = engine.CreateObject("Orientation");
        auto& caller = o.AddComponent<OnOrientationEventCaller>();
        caller.isSingleTrigger = false;
        caller.delayStart = true;
        caller.targetDeviceOrientations = {O::LandscapeLeft};
        int events = 0;
        caller.orientationEvent.AddPersistentListener([&] { ++events; });
        // The frames add up to 0.5 + 4 x 0.5 + 0.5 = 3.0 s, with the phone in, out of and back in
        // the target set.
        Frame(0.5);
        display.orientation = O::Portrait;
        Frames(4, 0.5);
        display.orientation = O::LandscapeLeft;
        Frame(0.5);
        display.orientation = c.atThreeSeconds;
        EXPECT_EQ(events, 0);  // nothing during the delay, whatever the phone does
        EXPECT_EQ(tracked, (std::vector<std::string>{"LandscapeLeft/StartOrientation"}));
        Frame(0.5);  // 3.5 s: the delayed check ran
        EXPECT_EQ(events, c.eventsAtThree);
        ASSERT_EQ(tracked.size(), 2u);
        EXPECT_EQ(tracked[1], OnOrientationEventCaller::OrientationName(c.atThreeSeconds) + "/DelayStartOrientation");
        // Already inside, the LandscapeLeft row gets no second event; the Portrait row enters now
        // and gets its first. Both end at 1.
        display.orientation = O::LandscapeLeft;
        Frame(0.5);
        EXPECT_EQ(events, 1);
        engine.DestroyImmediate(o);
    }
}
