/*
 * Checks transform maths against poses worked out by hand: world values composed through a moved,
 * turned and scaled parent, the way back to local values, and LookAt. Results pass through
 * rotations and pick up rounding, so vectors are compared by distance with a small tolerance.
 */
#include "engine/Transform.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

::testing::AssertionResult Near(const Vector3& a, const Vector3& b) {
    // A NaN distance also fails this comparison, so a broken result cannot pass.
    if (glm::distance(a, b) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}
// The expected value is written as a parenthesised list, which keeps its commas inside one macro
// argument and completes the Vector3 constructor call. A variable does not fit there, so such a
// check calls Near directly.
#define ExpectNear(a, b) EXPECT_TRUE(Near((a), Vector3 b))

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldValuesComposeThroughTheParent) {
    SceneObject& rig = engine.CreateObject("rig");
    SceneObject& head = engine.CreateObject("head", &rig);
    rig.transform().SetLocalPosition({0, 1.4f, 0});
    rig.transform().SetLocalRotation(Quat::Euler(0, 90, 0));  // yaw right: +z turns to +x
    rig.transform().SetLocalScale({2, 2, 2});
    head.transform().SetLocalPosition({0, 0, 1});

    // Scale, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0) and
    // is raised to (2, 1.4, 0).
    ExpectNear(head.transform().position(), (2, 1.4f, 0));
    ExpectNear(head.transform().forward(), (1, 0, 0));
    // A direction takes just the rotation, a vector takes the scale too, and neither takes the
    // position.
    ExpectNear(rig.transform().TransformDirection(Vec3::Forward), (1, 0, 0));
    ExpectNear(rig.transform().TransformVector(Vec3::Forward), (2, 0, 0));
    ExpectNear(rig.transform().InverseTransformPoint(head.transform().position()), (0, 0, 1));

    // Relative to rig this is (0, 0, -4), which turns back to (4, 0, 0) before the halving.
    head.transform().SetPosition({0, 1.4f, -4});
    ExpectNear(head.transform().localPosition(), (2, 0, 0));  // rotated back, halved
    head.transform().SetRotation(Quat::Identity());
    // The local yaw has to cancel rig's 90 degrees; -90 is reported as 270.
    ExpectNear(head.transform().localEulerAngles(), (0, 270, 0));
    ExpectNear(head.transform().eulerAngles(), (0, 0, 0));
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    struct Case {
        Vector3 target;
        Vector3 euler;
    };
    // Positive pitch looks down; positive yaw turns right.
    const std::vector<Case> cases = {
        {{0, 0, 5}, {0, 0, 0}},
        {{5, 0, 0}, {0, 90, 0}},
        {{0, -5, 5}, {45, 0, 0}},
        {{-5, 0, 0}, {0, 270, 0}},
    };
    SceneObject& o = engine.CreateObject("o");
    for (const Case& c : cases) {
        // The same object is reused, so each call must replace the rotation left by the previous
        // case rather than add to it.
        o.transform().LookAt(c.target);
        EXPECT_TRUE(Near(o.transform().eulerAngles(), c.euler));
    }
    const Quaternion before = o.transform().rotation();
    o.transform().LookAt(o.transform().position());  // no direction: unchanged
    EXPECT_FLOAT_EQ(Quat::Angle(before, o.transform().rotation()), 0.0f);
}

}  // namespace
