/*
 * Checks how mouse motion becomes a head pose, first through the yaw and pitch angles, then
 * through the forward vector the orientation yields, so the two readings must agree.
 */
#include "app/MouseHeadTracker.h"

#include <gtest/gtest.h>

using app::MouseHeadTracker;

TEST(MouseHeadTrackerTest, MotionTurnsAndTiltsTheHeadInTheEngineConvention) {
    struct Case {
        const char* what;
        int dx, dy;
        float yaw, pitch;
    };
    // The cases fix the scale at 0.15 degrees per count: 600 gives 90, and -600 gives -90, which
    // wraps to 270. Positive pitch looks down.
    const Case cases[] = {
        {"still", 0, 0, 0.0f, 0.0f},
        {"right turns right", 600, 0, 90.0f, 0.0f},
        {"left wraps into [0, 360)", -600, 0, 270.0f, 0.0f},
        {"down looks down", 0, 200, 0.0f, 30.0f},
        {"far up stops short of straight up", 0, -100000, 0.0f, -89.0f},
        {"a full turn is no turn", 2400, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MouseHeadTracker tracker;
        tracker.Move(c.dx, c.dy);
        EXPECT_NEAR(tracker.yaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(tracker.pitch(), c.pitch, 1e-3f);
        const engine::Vector3 forward = tracker.Orientation() * engine::Vec3::Forward;
        // Compared as a wrapped difference, since a heading read back as 359.99 is as good as 0.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(engine::YawOf(forward), c.yaw), 0.0f, 0.05f);
        EXPECT_NEAR(engine::PitchOf(forward), c.pitch, 0.05f);
    }
}

TEST(MouseHeadTrackerTest, RecentringLooksLevelAheadAgain) {
    MouseHeadTracker tracker;
    tracker.Move(123, 45);
    tracker.Recenter();
    EXPECT_EQ(tracker.yaw(), 0.0f);
    EXPECT_EQ(tracker.pitch(), 0.0f);
    EXPECT_LT(engine::Quat::Angle(tracker.Orientation(), engine::Quat::Identity()), 1e-3f);
}
