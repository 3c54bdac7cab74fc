// The placement arithmetic: where stored points stand, how markers face the
// viewer, the fades, the image plane, the floorplan mapping and the timers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "poi/PoiMath.h"

namespace poi {
namespace {

using engine::Vector2;
using engine::Vector3;

// The tolerance applies to each axis by itself, not to the distance between the points. The
// default of 1e-3 suits positions; the image plane test passes 1e-4 because its sizes are
// fractions of a unit.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A spot's world x is -z, its height 1.4 + y and its world z is x, with the stored values
// multiplied by the scale first. So (100, 50, -300) at 0.01 gives (3, 1.9, 1). A drawing stands 20
// units from the point at height 1.4, and pitch -30 raises it by 20 * sin 30 = 10.
TEST(PlacementTest, StoredPointsAndDrawingAnchorsLandWhereTheFormulasPutThem) {
    struct Case {
        const char* what;
        Vector3 got, want;
    };
    const Case cases[] = {
        {"spot at the origin", SpotPosition(0, 0, 0, 0.01f), {0, 1.4f, 0}},
        {"spot turned a quarter", SpotPosition(100, 50, -300, 0.01f), {3, 1.9f, 1}},
        {"text markup", SpotPosition(10, 5, -20, 0.1f), {2, 1.9f, 1}},
        {"drawing yaw 90", DrawingAnchor(0, 90), {20, 1.4f, 0}},
        {"drawing pitch -30 looks up", DrawingAnchor(-30, 0), {0, 11.4f, 17.3205f}},
        {"drawing ahead", DrawingAnchor(0, 0), {0, 1.4f, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(c.got, c.want);
    }
}

TEST(PlacementTest, FacingPointsFromTheCameraThroughTheMarkerAndStaysFiniteAtTheCamera) {
    const Vector3 camera{0, 1.4f, 0};
    // The last point is straight above the camera, where the viewing direction is parallel to
    // world up and the usual up vector gives no sideways axis. The marker's up is then horizontal,
    // so its y is about 0, which is why the check below allows a tiny negative value.
    for (const Vector3 p : {Vector3{3, 1.9f, 1}, Vector3{-2, 0.5f, -4}, Vector3{0, 1.4f, 5}, Vector3{0, 6, 0}}) {
        const engine::Quaternion q = FacingRotation(p, camera);
        ExpectNear(q * engine::Vec3::Forward, glm::normalize(p - camera));
        EXPECT_GT((q * engine::Vec3::Up).y, -1e-4f) << "upright, never upside down";
    }
    // Marker and camera coincide, so the direction has zero length and normalising it would give
    // NaN. The rotation must fall back to plain forward instead.
    const engine::Quaternion same = FacingRotation(camera, camera);
    EXPECT_TRUE(std::isfinite(same.w) && std::isfinite(same.x));
    ExpectNear(same * engine::Vec3::Forward, engine::Vec3::Forward);
}

TEST(PlacementTest, AGroundMarkerLiesFaceUpWithItsTopAwayFromTheViewer) {
    const Vector3 camera{0, 1.4f, 0};
    const Vector3 p{0, 0.2f, 3};
    const engine::Quaternion q = GroundRotation(p, camera);
    ExpectNear(q * engine::Vec3::Forward, {0, -1, 0});  // the face (towards -forward) looks up
    const Vector3 top = q * engine::Vec3::Up;
    // The viewer stands at z 0 and the marker at z 3, so away from the viewer is +z.
    EXPECT_GT(top.z, 0.99f) << "its top points away from the viewer";
}

TEST(AlphaTest, GazeAndControllerAlphasFollowTheTable) {
    struct Case {
        const char* what;
        ControlType type;
        float angle;
        bool hover;
        float want;
    };
    const Case cases[] = {
        {"gaze 10", ControlType::GAZE, 10, false, 1.0f},
        {"gaze 20", ControlType::GAZE, 20, false, 0.6667f},
        {"gaze 40", ControlType::GAZE, 40, false, 0.1f},
        {"controller ahead", ControlType::CONTROLLER, 0, false, 1.0f},
        {"controller 10: the sum is clamped, not each fade", ControlType::CONTROLLER, 10, false, 1.0f},
        {"controller 25", ControlType::CONTROLLER, 25, false, 0.4f},
        {"controller 25 hovered", ControlType::CONTROLLER, 25, true, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fade is 1 up to 15 degrees, 0 from 30 and linear between: 20 degrees gives (30 - 20)
        // / 15 = 0.6667. At 40 degrees the fade is 0 and the gaze alpha stays at the floor of 0.1.
        // At 25 degrees it is one third, from which the controller gets 0.4, or 0.6 when hovered.
        const float f = AngleFadeAlpha(c.angle, 15, 30);
        EXPECT_NEAR(MarkerAlpha(c.type, f, f, c.hover, 0.1f), c.want, 1e-3f);
    }
    // A NaN fade must end at the floor value and not spread into the marker's alpha, hence the
    // exact comparison.
    EXPECT_EQ(MarkerAlpha(ControlType::GAZE, 0, std::numeric_limits<float>::quiet_NaN(), false, 0.1f), 0.1f);
    EXPECT_EQ(AngleFadeAlpha(20, 15, 15), 0.0f) << "equal thresholds make a step, not a division by zero";
    EXPECT_EQ(ViewAngle({0, 0, 1}, {0, 1.4f, 0}, {0, 1.4f, 0}), 0.0f) << "a marker at the viewpoint";
    EXPECT_NEAR(ViewAngle({0, 0, 1}, {0, 0, 0}, {1, 0, 1}), 45.0f, 1e-3f);
}

TEST(ImagePlaneTest, ThePlaneFitsTheImageShape) {
    struct Case {
        int w, h;
        Vector3 want;
    };
    // The wide image is 0.3 across and 0.3 / 2 = 0.15 high. The tall one is 0.21 high and 0.21 *
    // 0.5 * 0.99 = 0.10395 across. Near-square images are 0.125 across, so 1050 x 1000 gets 0.125
    // / 1.05 = 0.11905 in height.
    const Case cases[] = {
        {1000, 2000, {0.10395f, 1, 0.21f}},
        {2000, 1000, {0.3f, 1, 0.15f}},
        {1000, 1000, {0.125f, 1, 0.125f}},
        {1050, 1000, {0.125f, 1, 0.11905f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        ExpectNear(ImagePlaneScale(c.w, c.h), c.want, 1e-4f);
    }
}

TEST(FloorplanMathTest, TexturePointsMapOntoTheFirstTriangleThatHoldsThem) {
    // A unit quad in x/z after a degenerate triangle.
    const std::vector<Vector3> verts{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {5, 5, 5}};
    const std::vector<Vector2> uvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // The first triangle has no area in texture space, since corners 0 and 4 share the same
    // texture point. It must be passed over without a division by zero. Vertex 4 lies far away at
    // (5, 5, 5), so using it by mistake would show in the result.
    const std::vector<int> tris{0, 4, 0, 0, 1, 2, 0, 2, 3};
    // posX 0.25, posY 0.25 from the top: a quarter in, a quarter down.
    ExpectNear(BaryHitPos(tris, verts, uvs, {0.25f, 1 - 0.25f}), {0.25f, 0, 0.75f});
    // This point lies on the edge shared by both halves of the quad. Whichever triangle takes it,
    // the position is the same.
    ExpectNear(BaryHitPos(tris, verts, uvs, {0.5f, 0.5f}), {0.5f, 0, 0.5f});  // the diagonal
    // The origin doubles as the answer for a miss, so a caller cannot tell it from a real hit at
    // (0, 0, 0).
    ExpectNear(BaryHitPos(tris, verts, uvs, {1.5f, 0.5f}), {0, 0, 0});  // outside: the origin
    EXPECT_FALSE(Barycentric({0, 0}, {1, 1}, {2, 2}, {0.5f, 0.5f})) << "collinear corners";
}

TEST(FloorplanMathTest, MarkerSizesAndFocusKeepTheirWorldScale) {
    // Sizes are held to 20..60 and mapped in a line onto 0.03..0.07: 45 gives 0.03 + 25 / 40 *
    // 0.04 = 0.055, while 10 and 100 take the end values.
    const std::pair<float, float> sizes[] = {{10, 0.03f}, {20, 0.03f}, {45, 0.055f}, {60, 0.07f}, {100, 0.07f}};
    for (auto [size, want] : sizes) EXPECT_NEAR(FloorplanMarkerScale(size), want, 1e-6f) << size;
    // The wanted world size is divided by the parent's scale on each axis: 0.05 / 2, 0.05 / 1 and
    // 0.05 / 0.5. An axis scaled to 0 cannot be divided by, and keeps 0.05.
    ExpectNear(LocalForWorldScale(0.05f, {2, 1, 0.5f}), {0.025f, 0.05f, 0.1f});
    ExpectNear(LocalForWorldScale(0.05f, {0, 1, 1}), {0.05f, 0.05f, 0.05f});  // a flat parent axis
    EXPECT_NEAR(FocusFactor({0.1f, 0.1f, 0.5f}, {0.05f, 0.05f, 0.25f}), 0.5f, 1e-6f);
}

TEST(TimerTest, RemainingTimeAndSpotlightFades) {
    // Fractions of a second are dropped, not rounded, so 59.99 reads 0:59. Whole hours are dropped
    // too: 3903 seconds are 65 minutes and 3 seconds and read 5:03. Negative and non-finite times
    // read 0:00.
    const std::pair<double, const char*> times[] = {
        {125.7, "2:05"}, {3903, "5:03"}, {59.99, "0:59"}, {-1, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"}};
    for (auto [t, want] : times) EXPECT_EQ(FormatRemaining(t), want) << t;
    EXPECT_NEAR(SpotlightFade(0.8f, 0, 1.25f), 0.8f, 1e-6f);
    // The fade falls in a line from the starting alpha to 0 over the duration: halfway through
    // 1.25 s, 0.8 has become 0.4. A time past the end stays at 0 and does not go negative.
    EXPECT_NEAR(SpotlightFade(0.8f, 0.625f, 1.25f), 0.4f, 1e-6f);
    EXPECT_NEAR(SpotlightFade(0.5f, 5, 4), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace poi
