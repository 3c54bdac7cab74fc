/*
 * Checks the debug views by building small scenes on the fixture's engine and reading back what
 * the components leave behind: planes, line objects, meshes, materials, transforms and log text.
 * Components that work per frame are set up first and read only after Frame() has advanced the
 * manual clock and stepped the engine. Lines drawn for debugging collect in the DebugLines of that
 * engine, so tests count them there or through its mesh. The sky face test also writes static
 * state in content::TexUtils, which outlives the engine and is therefore reset at its end.
 */
#include "devtools/DebugViews.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "DevtoolsFixture.h"
#include "content/TexUtils.h"
#include "devtools/DebugLines.h"
#include "devtools/FrustumViewer.h"
#include "devtools/LineRendererMesh.h"
#include "devtools/debugLoadTexPtr.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"

using devtools::DebugLines;

namespace {

// The tolerance is absolute and applies to each component on its own, so a caller checking
// far-away points has to widen it: rounding in a direction grows with the length it is multiplied
// by.
void ExpectNear(const engine::Vector3& got, const engine::Vector3& want, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

class DebugViewsTest : public devtoolstest::DevtoolsTest {
protected:
    // A camera at the origin looking along +z with a square 90° view from 1 to 10 m.
    engine::Camera& SquareCamera() {
        // The numbers make corners easy to work out: half of 90° has a tangent of 1 and the view
        // is square, so at depth d the edges lie d to each side. The near corners are at (±1, ±1,
        // 1) and the far ones at (±10, ±10, 10).
        auto& c = engine.CreateObject("cam").AddComponent<engine::Camera>();
        c.fieldOfView = 90.0f;
        c.SetPixelSize(100, 100);
        c.nearClipPlane = 1.0f;
        c.farClipPlane = 10.0f;
        return c;
    }
    // Counts line components by the name of their object, adding each comparison as 0 or 1.
    // Objects that the engine no longer finds drop out of the count, which is how replaced lines
    // are noticed.
    std::size_t ObjectsNamed(const std::string& name) const {
        std::size_t n = 0;
        for (auto* line : engine.FindObjectsOfType<devtools::LineRendererMesh>()) n += line->gameObject().name() == name;
        return n;
    }
};

TEST_F(DebugViewsTest, FrustumPlanesMeetAtTheCorners) {
    auto& camera = SquareCamera();
    const auto planes = devtools::CalculateFrustumPlanes(camera);
    // Inside points are on the positive side of every plane.
    for (const auto& p : planes) EXPECT_GT(glm::dot(p.normal, engine::Vector3(0, 0, 5)) + p.distance, 0.0f);
    // Three planes that are not parallel meet in one point, so a corner fixes both the position
    // and the order of its planes. The two corners here pin the order left, right, bottom, top,
    // near, far for indexes 0 to 5.
    ExpectNear(devtools::Plane3Intersect(planes[4], planes[0], planes[2]), {-1, -1, 1}, "near left bottom");
    ExpectNear(devtools::Plane3Intersect(planes[5], planes[1], planes[3]), {10, 10, 10}, "far right top");
    // Moved and turned, the frustum goes along.
    camera.transform().SetPosition({0, 1.4f, 0});
    // A quarter turn about y takes forward from +z to +x and the camera's left from -x to +z. The
    // near left top corner (-1, 1, 1) thus becomes (1, 1, 1), and the camera's height of 1.4 lifts
    // it to (1, 2.4, 1).
    camera.transform().SetEulerAngles({0, 90, 0});
    const auto turned = devtools::CalculateFrustumPlanes(camera);
    ExpectNear(devtools::Plane3Intersect(turned[4], turned[0], turned[3]), {1, 2.4f, 1}, "near left top, facing +x");
}

TEST_F(DebugViewsTest, DrawFrustumReplacesItsLineObjects) {
    auto& camera = SquareCamera();
    auto& viewer = engine.CreateObject("viewer").AddComponent<devtools::FrustumViewer>();
    Frame();
    viewer.drawRuntime = true;
    viewer.DrawFrustum(camera);
    // Drawn twice before a frame passes, so a version that only added lines would leave 24 objects
    // instead of the 12 edges of one frustum.
    viewer.DrawFrustum(camera);
    Frame();
    EXPECT_EQ(ObjectsNamed("FrustumLine"), 12u) << "those of the first call are gone";
    EXPECT_TRUE(viewer.points.empty());
    for (auto* line : engine.FindObjectsOfType<devtools::LineRendererMesh>()) {
        EXPECT_EQ(line->startColor, (engine::Color{0, 1, 0, 1}));
        EXPECT_EQ(line->startWidth, 0.05f);
        EXPECT_EQ(line->material->shaderName(), "Unlit/Color");
    }
    // The four long edges run from a near corner to its far corner.
    std::size_t longEdges = 0;
    // The camera is at the origin, so a corner's distance from it grows with its depth: √3 for a
    // near corner and 10·√3 for a far one, a ratio of 10. Edges within the near or far face join
    // equal distances and give 1. An edge stored from far to near would give 0.1 and not be
    // counted, so the direction is tested too.
    for (auto* line : engine.FindObjectsOfType<devtools::LineRendererMesh>()) {
        longEdges += std::abs(glm::length(line->GetPosition(1)) / glm::length(line->GetPosition(0)) - 10.0f) < 1e-3f;
    }
    EXPECT_EQ(longEdges, 4u);

    viewer.drawRuntime = false;
    viewer.drawDebug = true;
    viewer.DrawFrustum(camera);
    const auto& lines = DebugLines::Of(engine).lines();
    auto count = [&](engine::Color c) {
        return std::count_if(lines.begin(), lines.end(), [&](const devtools::DebugLine& l) { return l.color == c; });
    };
    // Counted before the next Frame(), because lines without a duration leave the list once they
    // have been shown. The three colours counted here are also why the mesh has three sub-meshes
    // afterwards.
    EXPECT_EQ(count({1, 0, 0, 1}), 4) << "near edges";
    EXPECT_EQ(count({0, 0, 1, 1}), 4) << "far edges";
    EXPECT_EQ(count({0, 1, 0, 1}), 4) << "long edges";
    Frame();
    EXPECT_EQ(ObjectsNamed("FrustumLine"), 0u) << "with runtime lines off, only the old ones go";
    EXPECT_EQ(DebugLines::Of(engine).mesh()->subMeshCount(), 3) << "shown for the frame";
    Frame();
    EXPECT_EQ(DebugLines::Of(engine).mesh()->subMeshCount(), 0) << "lasting one frame";
}

TEST_F(DebugViewsTest, DebugLinesLastTheirTimeAndShowAtLeastOnce) {
    auto& lines = DebugLines::Of(engine);
    Frame();
    // The two red lines are separated by a cyan one on purpose: grouping goes by colour and not by
    // neighbouring entries, so sub-mesh 0 must hold both red lines, at 24 indices a line.
    DebugLines::DrawLine(engine, {0, 0, 0}, {0, 0, 5}, {1, 0, 0, 1}, 5.0f);
    DebugLines::DrawLine(engine, {0, 0, 0}, {5, 0, 0}, {0, 1, 1, 1});
    DebugLines::DrawLine(engine, {0, 0, 0}, {0, 5, 0}, {1, 0, 0, 1}, 5.0f);
    Frame();
    EXPECT_EQ(lines.mesh()->subMeshCount(), 2) << "one sub-mesh per colour";
    EXPECT_EQ(lines.mesh()->GetTriangles(0).size(), 2u * 24u);
    EXPECT_EQ(lines.lines().size(), 2u) << "the line of no duration showed once and went";
    // One frame of 0.02 s has passed since the lines were drawn, so this reaches 4.92 s, still
    // inside their 5 s. The next 0.2 s brings it to 5.12 s, past the end.
    For(4.9);
    EXPECT_EQ(lines.lines().size(), 2u);
    For(0.2);
    EXPECT_TRUE(lines.lines().empty());
    EXPECT_EQ(lines.mesh()->subMeshCount(), 0);
}

TEST_F(DebugViewsTest, TransformLogUsesItsNameOrTheObjects) {
    auto& parent = engine.CreateObject("Parent");
    parent.transform().SetPosition({1, 0, 0});
    auto& cube = engine.CreateObject("Cube", &parent);
    // With the parent at x = 1 and unturned, the world position becomes (1, 2, 3) while the local
    // one stays (0, 2, 3). This is what tells the T line from the LT line, which also carries the
    // scale.
    cube.transform().SetLocalPosition({0, 2, 3});
    cube.transform().SetLocalEulerAngles({0, 90, 0});
    cube.transform().SetLocalScale({2, 2, 2});
    cube.AddComponent<devtools::DebugTransform>();
    engine.CreateObject("Other").AddComponent<devtools::DebugTransform>().displayName = "Probe";
    Frame();
    EXPECT_EQ(IndexOf("Cube T: (1.0, 2.0, 3.0) | (0.0, 90.0, 0.0)"), 0);
    EXPECT_EQ(IndexOf("Cube LT: (0.0, 2.0, 3.0) | (0.0, 90.0, 0.0) | (2.0, 2.0, 2.0)"), 1);
    EXPECT_EQ(IndexOf("Probe T: (0.0, 0.0, 0.0) | (0.0, 0.0, 0.0)"), 2);
    Frame();
    // Two components times two lines times two frames makes 8, which also shows that nothing else
    // has written to the log.
    EXPECT_EQ(Lines().size(), 8u) << "two lines each, every frame";
}

TEST_F(DebugViewsTest, LookAtMirrorAndHeadReadouts) {
    auto& camera = SquareCamera();
    camera.gameObject().SetTag("MainCamera");
    camera.transform().SetPosition({0, 1.4f, 0});
    auto& board = engine.CreateObject("Board");
    // Same height as the camera, so the direction from camera to board is (3, 0, 3) and has no
    // tilt; normalised it is the expected forward.
    board.transform().SetPosition({3, 1.4f, 3});
    board.AddComponent<devtools::LookAt>();

    auto material = [](const char* name) {
        auto m = std::make_shared<engine::Material>("Skybox/UndistortSkyMesh");
        m->name = name;
        return m;
    };
    auto& other = engine.CreateObject("LSky").AddComponent<engine::MeshRenderer>();
    other.sharedMaterials = {material("a"), material("b")};
    auto& mine = engine.CreateObject("RSky").AddComponent<engine::MeshRenderer>();
    // The mirroring renderer starts without materials of its own, so the equal lists checked below
    // can only come from the copy. Replacing the source list later shows that the copy is repeated
    // and not made once.
    mine.gameObject().AddComponent<devtools::Debug_MirrorSkybox>().otherSkybox = &other;

    auto& hmd = engine.CreateObject("hmd").AddComponent<devtools::testhmdpresent>();
    auto& head = engine.CreateObject("Head");
    head.transform().SetEulerAngles({0, 30, 0});
    auto& eye = engine.CreateObject("Eye", &head);
    // The head gives the turn of 30° and the eye below it the pitch of 10°, so the world angles
    // combine both as (10, 30, 0) while the local ones hold just the pitch.
    eye.transform().SetLocalEulerAngles({10, 0, 0});
    hmd.cameraTrans = &eye;
    Frame();

    ExpectNear(board.transform().forward(), glm::normalize(engine::Vector3(1, 0, 1)), "faces away from the camera");
    EXPECT_EQ(mine.sharedMaterials, other.sharedMaterials);
    other.sharedMaterials = {material("c")};
    Frame();
    EXPECT_EQ(mine.sharedMaterials.front()->name, "c") << "every frame";
    ExpectNear(hmd.v1, {10, 30, 0}, "world");
    ExpectNear(hmd.v2, {10, 0, 0}, "local");
}

TEST_F(DebugViewsTest, RandomColoursAreFullySaturatedAndChangeOnClicks) {
    auto& cube = engine.CreateObject("Cube");
    cube.AddComponent<engine::MeshRenderer>(std::make_shared<engine::Material>("Unlit/Color"));
    auto& random = cube.AddComponent<devtools::RandomMatCol>();
    // Seeded before the first frame so that the colours repeat from run to run; otherwise the
    // check that a click changes the colour would depend on chance.
    random.random.seed(7);
    Frame();
    auto colour = [&] { return cube.GetComponent<engine::MeshRenderer>()->material()->color(); };
    const engine::Color first = colour();
    // Full saturation and brightness mean that the largest channel is exactly 1 and the smallest
    // exactly 0: (1, 0.4, 0) passes, (1, 0.4, 0.1) does not.
    auto saturated = [](const engine::Color& c) {
        return std::max({c.r, c.g, c.b}) == 1.0f && std::min({c.r, c.g, c.b}) == 0.0f && c.a == 1.0f;
    };
    EXPECT_TRUE(saturated(first));
    Frame();
    EXPECT_EQ(colour(), first) << "no click, no change";
    Press(platform::Key::MousePrimary);
    EXPECT_NE(colour(), first);
    EXPECT_TRUE(saturated(colour()));
}

TEST_F(DebugViewsTest, NativeFacesGoOnBothSkiesOncePerLoad) {
    auto& l = engine.CreateObject("LSkyMesh").AddComponent<engine::MeshRenderer>();
    auto& r = engine.CreateObject("RSkyMesh").AddComponent<engine::MeshRenderer>();
    auto& faces = engine.CreateObject("faces").AddComponent<devtools::debugLoadTexPtr>();
    faces.LSkyMesh = &l;
    faces.RSkyMesh = &r;
    Frame();
    // The faces are put in place before hasLoaded is raised, since the component takes the raised
    // flag as its sign to build the materials in the next frame and then lowers it.
    for (std::size_t i = 0; i < 6; ++i) content::TexUtils::texsL[i] = std::make_shared<engine::Texture>(1, 1);
    content::TexUtils::hasLoaded = true;
    Frame();
    EXPECT_FALSE(content::TexUtils::hasLoaded);
    ASSERT_EQ(l.sharedMaterials.size(), 6u);
    EXPECT_EQ(r.sharedMaterials, l.sharedMaterials) << "the right eye shows the left faces";
    // Material slots and loaded faces are ordered differently, and this table gives the face index
    // for each slot: slot 1, L_ws, shows face 3 and slot 5, D_ws, shows face 1.
    const int faceOf[6] = {0, 3, 2, 4, 5, 1};
    const char* names[6] = {"F_ws", "L_ws", "B_ws", "R_ws", "U_ws", "D_ws"};
    for (std::size_t slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(l.sharedMaterials[slot]->name, names[slot]);
        EXPECT_EQ(l.sharedMaterials[slot]->shaderName(), "Skybox/UndistortSkyMesh");
        EXPECT_EQ(l.sharedMaterials[slot]->mainTexture(), content::TexUtils::texsL[static_cast<std::size_t>(faceOf[slot])]);
    }
    const auto logged = Lines();
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& line) { return line.rfind("Native tex loaded: ", 0) == 0; }),
              1);
    const auto shown = l.sharedMaterials;
    // The lists compare by pointer, so even a rebuilt set with the same names and textures would
    // count as a change.
    Frames(3);
    EXPECT_EQ(l.sharedMaterials, shown) << "the next swap waits for the next load";
    content::TexUtils::Init();
}

TEST_F(DebugViewsTest, LaserFollowsTheHead) {
    auto& rig = engine.CreateObject("Rig").AddComponent<device::VR_SDKWrapper>();
    auto& head = engine.CreateObject("Head");
    rig.CB_HeadPose = &head;
    auto& ray = engine.CreateObject("Ray");
    auto& line = ray.AddComponent<devtools::LineRendererMesh>();
    // Point 0 gets a value that the laser would not produce from a head at the origin, so the
    // check below can tell that only point 1 is moved.
    line.SetPosition(0, {0, -1, 0});
    auto& laser = ray.AddComponent<devtools::DebugLaserRay>();
    laser.VR_CameraRig = &rig;
    laser.lr = &line;
    head.transform().SetEulerAngles({0, 90, 0});
    Frame();
    // The head's quarter turn points its forward along +x, and the ray ends 1000 units out. The
    // tolerance is ten times the usual one because tiny errors in the direction are multiplied by
    // that length.
    ExpectNear(line.GetPosition(1), {1000, 0, 0}, "along the head's forward", 1e-2f);
    ExpectNear(line.GetPosition(0), {0, -1, 0}, "point 0 as set");
    EXPECT_GT(line.mesh()->vertices().size(), 0u);
}

}  // namespace
