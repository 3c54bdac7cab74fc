/*
 * Checks head poses from a timed script or a fixed setting, then the XR device that reads them.
 * The tracker takes its time from a clock function, so a test moves the script by setting now.
 * LoadScript and LoadScriptFile return an error text on failure and nothing on success, which is
 * why a good load is asserted false.
 */
#include "platform/ScriptedHeadTracker.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/XrDevice.h"
#include "support/TempDir.h"

using engine::Quat::EulerAngles;
using platform::ScriptedHeadTracker;

namespace {

// The clock lambda holds this, so a copied or moved Tracker would go on reading the time of the
// old object.
struct Tracker {
    double now = 0.0;
    ScriptedHeadTracker tracker{[this] { return now; }};
};

}  // namespace

TEST(ScriptedHeadTrackerTest, ScriptInterpolatesHoldsAndJumps) {
    Tracker t;
    // Besides plain samples the script holds a comment, a blank line, a plus sign, a CRLF ending,
    // a tab and outer spaces, all of which must load.
    ASSERT_FALSE(t.tracker.LoadScript("# time yaw pitch roll\n"
                                      "0 0 0 0\n"
                                      "\n"
                                      "2 40 -10 +4\r\n"
                                      "  3\t40 -10 4  \n"
                                      "3 350 0 0\n"
                                      "4 370 0 0\n"));
    struct Case {
        double time;
        float yaw, pitch, roll;
    };
    // Time 1 lies halfway from 0 to 40, so yaw is 20. Two samples share time 3 and the later one
    // wins, so yaw holds 40 until 2.999 and then jumps to 350. Angles are not wrapped: 3.5 gives
    // 360. Outside the script the first or last sample holds.
    const Case cases[] = {
        {-1.0, 0, 0, 0},   {0.0, 0, 0, 0},  {1.0, 20, -5, 2},  {2.0, 40, -10, 4}, {2.999, 40, -10, 4},
        {3.0, 350, 0, 0},  {3.5, 360, 0, 0}, {10.0, 370, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        auto s = t.tracker.SampleAt(c.time);
        EXPECT_NEAR(s.yaw, c.yaw, 1e-3f);
        EXPECT_NEAR(s.pitch, c.pitch, 1e-3f);
        EXPECT_NEAR(s.roll, c.roll, 1e-3f);
    }
}

TEST(ScriptedHeadTrackerTest, OrientationFollowsTheScriptClockInEngineConventions) {
    Tracker t;
    ASSERT_FALSE(t.tracker.LoadScript("0 0 0 0\n1 90 0 0\n2 90 30 0\n"));
    t.now = 1.0;
    engine::Vector3 f = t.tracker.Orientation() * engine::Vec3::Forward;
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);  // yaw right
    t.now = 2.0;
    engine::Vector3 e = EulerAngles(t.tracker.Orientation());
    EXPECT_NEAR(e.x, 30.0f, 1e-3f);  // pitch down
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);
}

TEST(ScriptedHeadTrackerTest, BadScriptsAreRefusedAndKeepTheOldOne) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"", "no samples"},
        {"# only a comment\n", "no samples"},
        {"0 0 0\n", "line 1"},
        {"0 0 0 0 0\n", "line 1"},
        {"0 0 0 0\n1 a 0 0\n", "line 2"},
        {"0 0 0 0\n1 nan 0 0\n", "line 2"},
        {"0 0 0 0\n1 1e39 0 0\n", "line 2"},
        {"0 0 0 0\n\n2 0 0 0\n1 0 0 0\n", "line 4: time goes backwards"},
        {"0 0,5 0 0\n", "line 1"},
    };
    Tracker t;
    // The yaw of 10 marks this script; it must still be in force after every refused load below.
    ASSERT_FALSE(t.tracker.LoadScript("0 10 0 0\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = t.tracker.LoadScript(c.text);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.fragment), std::string::npos) << *error;
        EXPECT_FLOAT_EQ(t.tracker.SampleAt(0).yaw, 10.0f);
    }
}

TEST(ScriptedHeadTrackerTest, ScriptFileIsRead) {
    testsupport::TempDir dir;
    Tracker t;
    EXPECT_TRUE(t.tracker.LoadScriptFile(dir.file("none.txt")));
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(dir.file("head.txt")) << "0 0 0 0\n4 20 0 0\n";
    ASSERT_FALSE(t.tracker.LoadScriptFile(dir.file("head.txt")));
    // One second is a quarter of the way to 20 degrees at second 4, hence 5.
    EXPECT_NEAR(t.tracker.SampleAt(1.0).yaw, 5.0f, 1e-5f);
}

TEST(ScriptedHeadTrackerTest, FixedOrientationWithoutAScript) {
    Tracker t;
    t.tracker.Set(270.0f, -10.0f);
    engine::Vector3 e = EulerAngles(t.tracker.Orientation());
    // Euler angles come back in the range from 0 to 360, so a pitch of -10 reads as 350.
    EXPECT_NEAR(e.x, 350.0f, 1e-3f);
    EXPECT_NEAR(e.y, 270.0f, 1e-3f);
}

TEST(TrackedXrDeviceTest, RecenterZeroesTheYawAtTheNextReadAndKeepsThePitch) {
    Tracker t;
    t.tracker.Set(60.0f, 20.0f);
    platform::TrackedXrDevice xr(t.tracker);
    std::vector<platform::XrNodeState> states;
    xr.GetNodeStates(states);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].nodeType, platform::XrNode::CenterEye);
    EXPECT_NEAR(EulerAngles(*states[0].rotation).y, 60.0f, 1e-3f);

    // Recenter does not take the yaw of 60 seen last. The next read makes its own yaw the new
    // zero, here 70.
    xr.Recenter();
    t.tracker.Set(70.0f, 20.0f);  // the head moved before the next read
    xr.GetNodeStates(states);
    engine::Vector3 e = EulerAngles(*states[0].rotation);
    EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    EXPECT_NEAR(e.x, 20.0f, 1e-3f);

    // 100 less the zero of 70 gives 30; a zero taken at the call to Recenter would give 40.
    t.tracker.Set(100.0f, 0.0f);
    xr.GetNodeStates(states);
    EXPECT_NEAR(EulerAngles(*states[0].rotation).y, 30.0f, 1e-3f);
}
