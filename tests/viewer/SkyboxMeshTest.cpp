/*
 * Checks the sky mesh that SkyboxMesh builds under a camera object, and the VR_SkyMesh component
 * that keeps a sky centred on its parent and unrotated. The source material is a global, so a test
 * must set it before the component takes effect; the component then builds a child object with six
 * materials, and later frames show or hide its renderer by the camera's state.
 */
#include "viewer/SkyboxMesh.h"

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Transform.h"
#include "viewer/VR_SkyMesh.h"

namespace viewer {
namespace {

class SkyboxMeshTest : public ::testing::Test {
protected:
    // The sky material outlives the fixture, so it is cleared here; a leftover one would let the
    // test without a sky material build a sky.
    ~SkyboxMeshTest() override { SkyboxMesh::GlobalSkyMaterial().reset(); }
    void Frame() {
        clock.Advance(0.02);
        engine.Step();
    }
    engine::ManualClock clock;
    engine::Engine engine{clock};
};

TEST(SkyboxMeshRadius, JustInsideTheFarPlane) {
    EXPECT_FLOAT_EQ(SkyboxMesh::RadiusFor(SkyShape::Sphere, 1000.0f), 950.0f);
    // A cube's corners lie sqrt(3) times farther out than its face centres, so 950 / sqrt(3) =
    // 548.483 puts them at the same 950 as the sphere.
    EXPECT_NEAR(SkyboxMesh::RadiusFor(SkyShape::Cube, 1000.0f), 548.483f, 1e-2f);
}

TEST_F(SkyboxMeshTest, WithoutASkyMaterialNothingIsBuiltAndTheComponentSwitchesOff) {
    auto& sky = engine.CreateObject("Eye").AddComponent<SkyboxMesh>();
    EXPECT_FALSE(sky.enabled());
    EXPECT_FALSE(sky.skybox);
}

TEST_F(SkyboxMeshTest, BuildsTheSkyOnItsLayerScaledUnrotatedAndShownOnlyWhileTheCameraClearsWithTheSky) {
    auto material = std::make_shared<engine::Material>("Skybox/6 Sided");
    material->name = "Lobby";
    SkyboxMesh::GlobalSkyMaterial() = material;
    engine::SceneObject& eye = engine.CreateObject("LeftEye");
    // The parent's scale of 2 must be divided out: the child needs about 274.24 locally to measure
    // 548.483 in the world.
    eye.transform().SetLocalScale({2, 2, 2});
    eye.transform().SetRotation(engine::Quat::Euler(0, 40, 0));
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.farClipPlane = 1000.0f;
    auto texture = engine::Texture::Solid(2, 2, 10, 20, 30);
    // Fields take effect at creation, so the object is built inactive first.
    eye.SetActive(false);
    auto& sky = eye.AddComponent<SkyboxMesh>();
    // The second texture differs from the first, so a face that took it would fail the check
    // below.
    sky.mytex = {texture, engine::Texture::Solid(2, 2, 0, 0, 0)};
    sky.shape = SkyShape::Cube;
    sky.segments = 2;
    sky.layer = 2;
    eye.SetActive(true);
    ASSERT_TRUE(sky.skybox);
    engine::SceneObject* built = sky.skybox.get();
    EXPECT_EQ(built->name(), "LobbySkyMesh");
    EXPECT_EQ(built->layer(), 2);
    EXPECT_EQ(built->parent(), &eye);
    auto* renderer = built->GetComponent<engine::MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 6u);
    for (const auto& m : renderer->sharedMaterials) {
        EXPECT_EQ(m->shaderName(), "Skybox/UndistortSkyMesh");
        EXPECT_EQ(m->mainTexture(), texture);  // the first texture on all six faces
    }
    EXPECT_EQ(built->GetComponent<engine::MeshFilter>()->sharedMesh->subMeshCount(), 6);

    Frame();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_NEAR(built->transform().localScale().x, 548.483f / 2.0f, 1e-2f);  // world radius whatever the parents' scale
    EXPECT_LT(engine::Quat::Angle(built->transform().rotation(), engine::Quat::Identity()), 1e-3f);
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    Frame();
    EXPECT_FALSE(renderer->enabled());
    camera.clearFlags = engine::CameraClearFlags::Skybox;
    // The clear flags ask for the sky again, so only the disabled camera can hide it here.
    camera.SetEnabled(false);
    Frame();
    EXPECT_FALSE(renderer->enabled());
}

TEST_F(SkyboxMeshTest, AnEyeSkyMovesWithItsParentButNeverTurns) {
    engine::SceneObject& eye = engine.CreateObject("Eye");
    engine::SceneObject& skyObject = engine.CreateObject("Sky", &eye);
    skyObject.AddComponent<VR_SkyMesh>();
    // This offset and the parent's turn are both there to be undone: one frame must bring the
    // local position to zero while the world position follows the parent.
    skyObject.transform().SetLocalPosition({1, 2, 3});
    eye.transform().SetPosition({5, 1.4f, 0});
    eye.transform().SetRotation(engine::Quat::Euler(10, 70, 0));
    Frame();
    EXPECT_EQ(skyObject.transform().localPosition(), engine::Vec3::Zero);
    EXPECT_NEAR(glm::length(skyObject.transform().position() - engine::Vector3(5, 1.4f, 0)), 0.0f, 1e-5f);
    EXPECT_LT(engine::Quat::Angle(skyObject.transform().rotation(), engine::Quat::Identity()), 1e-3f);
}

}  // namespace
}  // namespace viewer
