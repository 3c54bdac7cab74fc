/*
 * Pins down the sign, order and range conventions of the rotation and scalar helpers. Rotations
 * are mostly checked by the vectors they produce or by the angle between two of them, not by their
 * components, since q and -q are the same rotation. Euler angles are in degrees.
 */
#include "engine/Math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Angles equal modulo 360.
void ExpectAngles(const Vector3& a, const Vector3& b, float eps = 1e-2f) {
    // Compares through DeltaAngle so that 359.999 and 0 count as equal; a plain difference would
    // be almost 360.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Mathf::DeltaAngle(a[i], b[i]), 0.0f, eps) << "axis " << i;
}

}  // namespace

TEST(MathTest, SignConventions) {
    struct Case {
        const char* what;
        Quaternion q;
        Vector3 in, out;
    };
    // The last case tells the orders apart. Pitch takes +y to +z and yaw then takes that to +x;
    // with yaw first, +y would stay put and end at +z.
    const Case cases[] = {
        {"positive yaw turns +z to +x", Quat::Euler(0, 90, 0), Vec3::Forward, Vec3::Right},
        {"positive pitch looks down", Quat::Euler(90, 0, 0), Vec3::Forward, {0, -1, 0}},
        {"positive roll turns +x to +y", Quat::Euler(0, 0, 90), Vec3::Right, Vec3::Up},
        {"yaw -90 looks left", Quat::Euler(0, -90, 0), Vec3::Forward, {-1, 0, 0}},
        // Roll first, then pitch, then yaw.
        {"order z then x then y", Quat::Euler(90, 90, 0), Vec3::Up, Vec3::Right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectVec(c.q * c.in, c.out);
    }
}

TEST(MathTest, EulerReadoutRangesAndRoundTrips) {
    struct Case {
        Vector3 in, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-10, 0, 0}, {350, 0, 0}},  // 10 degrees up
        {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 10}, {30, 45, 10}},
        {{-45, 200, -30}, {315, 200, 330}},
        {{89, 10, 0}, {89, 10, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{20, 0, 0}, {20, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vector3 e = Quat::EulerAngles(Quat::Euler(c.in));
        for (int i = 0; i < 3; ++i) {
            // The range is half open, so a full turn has to read 0 and not 360.
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        ExpectAngles(e, c.expected);
        // The readout composes back to the same rotation.
        EXPECT_NEAR(Quat::Angle(Quat::Euler(e), Quat::Euler(c.in)), 0.0f, 0.05f);
    }
}

TEST(MathTest, EulerAtGimbalLockPutsTurnIntoYaw) {
    // At pitch 90, yaw and roll turn about the same vertical axis in opposite senses, so only
    // their difference counts: yaw 30 with roll 20 is the same rotation as yaw 10 with roll 0. The
    // readout must pick the form with zero roll.
    Vector3 e = Quat::EulerAngles(Quat::Euler(90, 30, 20));
    EXPECT_NEAR(e.x, 90.0f, 0.05f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Euler(e), Quat::Euler(90, 30, 20)), 0.0f, 0.1f);
}

TEST(MathTest, LookRotation) {
    ExpectVec(Quat::LookRotation(Vec3::Right) * Vec3::Forward, Vec3::Right);
    ExpectVec(Quat::LookRotation(Vec3::Right) * Vec3::Up, Vec3::Up);
    // Columns (x, y, z) with x = cross(up, z): looking ahead keeps x right.
    ExpectVec(Quat::LookRotation(Vec3::Forward) * Vec3::Right, Vec3::Right);
    // Facing backwards, cross(up, z) points to -x, so the right side flips as for a viewer who
    // turned round.
    ExpectVec(Quat::LookRotation({0, 0, -1}) * Vec3::Right, {-1, 0, 0});
    // Degenerate inputs.
    EXPECT_NEAR(Quat::Angle(Quat::LookRotation(Vec3::Zero), Quat::Identity()), 0.0f, 1e-4f);
    // Looking along the up axis makes cross(up, z) zero and leaves the roll open, so only the
    // forward direction is checked.
    ExpectVec(Quat::LookRotation(Vec3::Up) * Vec3::Forward, Vec3::Up);
    ExpectVec(Quat::LookRotation({0, -1, 0}) * Vec3::Forward, {0, -1, 0});
    EXPECT_NEAR(YawOf(Quat::Euler(0, 123, 0) * Vec3::Forward), 123.0f, 1e-3f);
    EXPECT_NEAR(PitchOf(Quat::Euler(25, 40, 0) * Vec3::Forward), 25.0f, 1e-3f);
}

TEST(MathTest, SlerpClampsAndTakesShortestArc) {
    Quaternion a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 50, 0);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 30, 0)), 0.0f, 1e-2f);
    // Without clamping, a factor of 2 would run on to yaw 90.
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 2.0f), b), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, -1.0f), a), 0.0f, 1e-2f);
    // 350 to 10 goes through 0, not 180.
    Quaternion mid = Quat::Slerp(Quat::Euler(0, 350, 0), Quat::Euler(0, 10, 0), 0.5f);
    EXPECT_NEAR(Quat::Angle(mid, Quat::Identity()), 0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Lerp(Quat::Euler(0, 350, 0), Quat::Euler(0, 10, 0), 0.5f), Quat::Identity()),
                0.0f, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Inverse(a) * a, Quat::Identity()), 0.0f, 1e-3f);
}

TEST(MathTest, ScalarHelpers) {
    // The result is the signed shortest turn from the first angle to the second, and exactly half
    // a turn stays positive. Repeat wraps negatives upwards, to 330 where fmod would give -30.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-30, 360), 330);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::Forward, Vec3::Right), 90);
}
