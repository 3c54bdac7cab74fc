/*
 * Feeds head rotations to the neck model and compares the eye position it returns with a table of
 * expected values.
 */
#include "platform/NeckModel.h"

#include <gtest/gtest.h>

using engine::Quat::Euler;
using engine::Vector3;

TEST(NeckModelTest, EyesTurnAboutThePivotBelowAndBehindThem) {
    struct Case {
        const char* what;
        Vector3 euler;  // pitch, yaw, roll
        float scale;
        Vector3 expected;
    };
    // The rows fit scale * (R * (0, 0.075, 0.08) - (0, 0.075, 0)). Pitch 90 turns the offset into
    // (0, -0.08, 0.075), which less 0.075 in y gives (0, -0.155, 0.075).
    const Case cases[] = {
        {"level", {0, 0, 0}, 1.0f, {0.0f, 0.0f, 0.08f}},
        {"looking down", {90, 0, 0}, 1.0f, {0.0f, -0.155f, 0.075f}},
        {"looking right", {0, 90, 0}, 1.0f, {0.08f, 0.0f, 0.0f}},
        {"looking up", {-90, 0, 0}, 1.0f, {0.0f, 0.005f, -0.075f}},
        {"half scale down", {90, 0, 0}, 0.5f, {0.0f, -0.0775f, 0.0375f}},
        {"no neck", {30, 40, 10}, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 p = platform::NeckModelPosition(Euler(c.euler), c.scale);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}
