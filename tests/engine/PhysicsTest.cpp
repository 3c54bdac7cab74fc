/*
 * Checks raycasts against box and mesh colliders: which collider is hit, at what distance, and
 * with which normal, triangle and texture coordinate. Rays pass through the engine's scene, so
 * layers, triggers, and disabled or inactive colliders matter too. Two hand-built meshes, a quad
 * and a cube seen from inside, have corners and winding simple enough that the expected values can
 * be worked out by hand.
 */
#include "engine/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/BoxCollider.h"
#include "engine/MeshCollider.h"
#include "engine/MeshFilter.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

void ExpectVec(const Vector3& got, const Vector3& want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// A unit quad in the xy plane facing -z (seen from a viewer at -z), uv
// (0, 0) at the lower left; two triangles.
MeshPtr Quad() {
    auto m = std::make_shared<Mesh>();
    m->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    m->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Both triangles run clockwise for the viewer at -z. They share the diagonal from lower left
    // to upper right: triangle 0 is the upper left half and triangle 1 the lower right.
    m->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    return m;
}

// A cube of side 2 whose faces look inwards, as a sky does: sub-mesh 0
// holds the +z and -z walls, sub-mesh 1 the other four; uv per wall
// (0, 0) at the corner with the lowest coordinates seen from inside.
MeshPtr InwardCube() {
    auto m = std::make_shared<Mesh>();
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> walls[2];
    // Each wall: centre c, and the in-wall axes u, w chosen so that a
    // viewer inside, looking at the wall, sees u to the right and w up.
    struct Wall {
        Vector3 c, u, w;
        int subMesh;
    };
    const Wall list[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0},    // front (+z)
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 0},  // back
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1},   // right
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1},   // left
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 1},   // up
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 1},   // down
    };
    for (const Wall& wall : list) {
        // Taken before the four corners are added, as the wall's indices count from here. Walls do
        // not share vertices, because each needs its own uv at a corner.
        const auto base = static_cast<std::uint32_t>(v.size());
        v.push_back(wall.c - wall.u - wall.w);
        v.push_back(wall.c - wall.u + wall.w);
        v.push_back(wall.c + wall.u + wall.w);
        v.push_back(wall.c + wall.u - wall.w);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        // Clockwise as seen from inside.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) walls[wall.subMesh].push_back(base + i);
    }
    m->SetVertices(std::move(v));
    m->SetUV(std::move(uv));
    // Counted over both sub-meshes, triangles 0 to 3 are the front and back walls; the right wall
    // then starts at 4 and the floor is 10 and 11.
    m->SetTriangles(walls[0], 0);
    m->SetTriangles(walls[1], 1);
    return m;
}

class PhysicsTest : public EngineTest {};

TEST_F(PhysicsTest, BoxColliderGivesTheEntryPointNormalAndDistance) {
    SceneObject& o = engine.CreateObject("Box");
    o.transform().SetPosition({0, 0, 5});
    o.transform().SetRotation(Quat::Euler(0, 90, 0));
    o.transform().SetLocalScale({1, 1, 4});  // 4 deep along local z, which is world x
    // In the world the box reaches from -2 to 2 in x, 0 to 1 in y and 4.5 to 5.5 in z. A ray from
    // x = -10 therefore enters after 8 units, and one from y = 10 after 9.
    auto& box = o.AddComponent<BoxCollider>(Vector3(0, 0.5f, 0), Vector3(1, 1, 1));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, Ray({-10, 0.2f, 5}, {1, 0, 0}), hit));
    EXPECT_FLOAT_EQ(hit.distance, 8.0f);
    ExpectVec(hit.point, {-2, 0.2f, 5});
    ExpectVec(hit.normal, {-1, 0, 0});
    EXPECT_EQ(hit.collider.get(), &box);
    // A box has no triangles, which the index shows as -1.
    EXPECT_EQ(hit.triangleIndex, -1);

    ASSERT_TRUE(Physics::Raycast(engine, Ray({0, 10, 5}, {0, -1, 0}), hit));
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);  // the centre lifts the top face to y = 1
    ExpectVec(hit.normal, {0, 1, 0});

    EXPECT_FALSE(Physics::Raycast(engine, Ray({0, 0.5f, 5}, {0, 0, 1}), hit));  // from inside
    EXPECT_FALSE(Physics::Raycast(engine, Ray({-10, 1.2f, 5}, {1, 0, 0}), hit));  // above it
    EXPECT_FALSE(Physics::Raycast(engine, Ray({-10, 0.2f, 5}, {-1, 0, 0}), hit)); // away from it
    // The entry lies at distance 8, just beyond the limit of 7.9.
    EXPECT_FALSE(Physics::Raycast(engine, Ray({-10, 0.2f, 5}, {1, 0, 0}), hit, 7.9f));
}

TEST_F(PhysicsTest, RaycastTakesTheNearestOnTheMaskedLayers) {
    auto make = [&](const char* name, float z, int layer) -> SceneObject& {
        SceneObject& o = engine.CreateObject(name);
        o.transform().SetPosition({0, 0, z});
        o.SetLayer(layer);
        o.AddComponent<BoxCollider>();
        return o;
    };
    // Created farthest first, so returning the first collider found instead of the nearest would
    // fail.
    make("Far", 9, Layers::Default);
    SceneObject& mid = make("Mid", 6, Layers::LSky);
    SceneObject& near = make("Near", 3, Layers::UI);
    const Ray ray({0, 0, 0}, {0, 0, 1});
    RaycastHit hit;

    struct Case {
        const char* name;
        std::uint32_t mask;
        const char* expected;
    };
    const Case cases[] = {
        {"everything", Physics::DefaultRaycastLayers, "Near"},
        {"sky only", Layers::MaskOf(Layers::LSky), "Mid"},
        {"default only", Layers::GetMask({"Default"}), "Far"},
        {"nothing", 0u, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool found = Physics::Raycast(engine, ray, hit, Physics::Infinity, c.mask);
        // Ends the test on a mismatch, so the name below is read only after a real hit and is not
        // compared with a null pointer.
        ASSERT_EQ(found, c.expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        }
    }

    // From here the changes add up. With Near disabled, the trigger Mid is hit by default but
    // passed over with Ignore; once Mid is inactive as well, RaycastAll is left with Far alone.
    near.GetComponent<BoxCollider>()->SetEnabled(false);
    mid.GetComponent<BoxCollider>()->isTrigger = true;
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Mid");
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit, Physics::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    mid.SetActive(false);
    std::vector<RaycastHit> all;
    Physics::RaycastAll(engine, ray, all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider->gameObject().name(), "Far");
}

struct QuadCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    bool hit;
    int triangle;
    Vector2 uv;
};

TEST_F(PhysicsTest, MeshHitsGiveTriangleIndexAndInterpolatedUv) {
    SceneObject& o = engine.CreateObject("Quad");
    o.transform().SetPosition({0, 0, 2});
    o.transform().SetLocalScale({2, 2, 2});
    o.AddComponent<MeshFilter>(Quad());
    o.AddComponent<MeshCollider>();  // takes the filter's mesh

    // At scale 2 the quad covers -1 to 1 in x and y, so uv is (x + 1) / 2 and (y + 1) / 2: the
    // point (-0.5, 0.5) gives (0.25, 0.75). The slanting ray reaches z = 2 at (0.4, 0.6), hence
    // (0.7, 0.8), in triangle 0 because y is greater than x. On the shared edge the lower index is
    // expected. A ray from behind passes through.
    const QuadCase cases[] = {
        {"upper left half", {-0.5f, 0.5f, 0}, {0, 0, 1}, true, 0, {0.25f, 0.75f}},
        {"lower right half", {0.5f, -0.5f, 0}, {0, 0, 1}, true, 1, {0.75f, 0.25f}},
        {"the centre, on the shared edge", {0, 0, 0}, {0, 0, 1}, true, 0, {0.5f, 0.5f}},
        {"slanting", {0, 0, 0}, {0.2f, 0.3f, 1}, true, 0, {0.7f, 0.8f}},
        {"the back face", {0, 0, 4}, {0, 0, -1}, false, -1, {}},
        {"beside it", {1.2f, 0, 0}, {0, 0, 1}, false, -1, {}},
    };
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::Raycast(engine, Ray(c.origin, c.direction), hit);
        ASSERT_EQ(found, c.hit);
        if (!found) continue;
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-5f);
        EXPECT_NEAR(hit.point.z, 2.0f, 1e-5f);
        ExpectVec(hit.normal, {0, 0, -1});
        const Vector3 b = hit.barycentricCoordinate;
        EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
    }
}

TEST_F(PhysicsTest, FromInsideASkyTheWallAheadIsHitWithItsIndexOverAllSubMeshes) {
    SceneObject& sky = engine.CreateObject("LeftSky");
    sky.SetLayer(Layers::LSky);
    sky.transform().SetLocalScale(Vector3(50.0f));
    sky.AddComponent<MeshCollider>(InwardCube());

    struct Case {
        const char* name;
        Vector3 direction;
        int triangle;
        Vector2 uv;
        Vector3 normal;
    };
    // Dividing a direction by its largest component gives the point on the unscaled wall, and uv
    // is (u + 1) / 2 and (w + 1) / 2 along the wall's axes. For the right wall u is -z, so (1,
    // 0.5, -0.2) has u = 0.2 and w = 0.5, giving (0.6, 0.75); w is greater than u, so it is the
    // wall's first triangle, 4. On the floor u = 0.6 and w = 0.2 give (0.8, 0.6) in the second
    // one, 11.
    const Case cases[] = {
        {"ahead, upper left", {-0.5f, 0.5f, 1}, 0, {0.25f, 0.75f}, {0, 0, -1}},
        {"behind, lower right as seen", {-0.5f, -0.5f, -1}, 3, {0.75f, 0.25f}, {0, 0, 1}},
        {"right wall, second sub-mesh", {1, 0.5f, -0.2f}, 4, {0.6f, 0.75f}, {-1, 0, 0}},
        {"floor", {0.6f, -1, 0.2f}, 11, {0.8f, 0.6f}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(engine, Ray({0, 0, 0}, c.direction), hit, Physics::Infinity,
                                     Layers::MaskOf(Layers::LSky)));
        EXPECT_EQ(hit.triangleIndex, c.triangle);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-5f);
        ExpectVec(hit.normal, c.normal);
        // The directions are not of unit length, yet the distance must be in world units: the
        // first ray meets the wall at z = 50 after about 61.2.
        EXPECT_NEAR(glm::length(hit.point - Vector3(0.0f)), hit.distance, 1e-3f);
    }
    // Another layer only: nothing.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(engine, Ray({0, 0, 0}, {0, 0, 1}), hit, Physics::Infinity,
                                  Layers::MaskOf(Layers::RSky)));
    // A mirroring scale keeps the walls facing inwards, as they are drawn.
    sky.transform().SetLocalScale({-50.0f, 50.0f, 50.0f});
    ASSERT_TRUE(Physics::Raycast(engine, Ray({0, 0, 0}, {0, 0, 1}), hit));
    ExpectVec(hit.normal, {0, 0, -1});
}

}  // namespace
