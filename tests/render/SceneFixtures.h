#pragma once
// A small stereo world on a manual clock, built from engine parts only: a
// head with a left and a right eye camera (each blind to the other eye's
// sky layer) and a UI camera drawn into both eyes, two six-face skies on the
// layers "LSky" and "RSky", and helpers for canvases and their graphics.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/RectTransform.h"
#include "RenderFixtures.h"

namespace rendertest {

// The sky faces in solid colours as SkyItems gives them (front red, right
// green, back blue, left yellow, up cyan, down magenta), at "_Rotation" 180
// as the presentation sets it; `tint` 0.25 halves every colour.
inline std::vector<engine::MaterialPtr> SkyMaterials(float tint = 0.5f) {
    const Rgba faces[6] = {Colors::kRed, Colors::kGreen, Colors::kBlue, Colors::kYellow, Colors::kCyan,
                           Colors::kMagenta};
    std::vector<engine::MaterialPtr> out;
    for (const auto& face : faces) {
        auto m = MakeMaterial("Skybox/UndistortSkyMesh", SolidTexture(face));
        m->SetFloat("_Rotation", 180.0f);
        m->SetColor("_Tint", engine::Color{tint, tint, tint, 0.5f});
        out.push_back(m);
    }
    return out;
}

class StereoWorld {
public:
    StereoWorld() {
        using engine::Layers::MaskOf;
        head.transform().SetPosition({0.0f, 1.4f, 0.0f});
        const std::uint32_t world = engine::Layers::Everything & ~MaskOf(engine::Layers::UI);
        left = &Eye("LeftEye", engine::CameraEye::Left, world & ~MaskOf(engine::Layers::RSky), 0.0f);
        right = &Eye("RightEye", engine::CameraEye::Right, world & ~MaskOf(engine::Layers::LSky), 0.0f);
        ui = &Eye("UICamera", engine::CameraEye::Center, MaskOf(engine::Layers::UI), 1.0f);
        ui->clearFlags = engine::CameraClearFlags::Depth;
        // Half the default lens separation to each side, as a rig puts them.
        left->transform().SetLocalPosition({-0.03f, 0.0f, 0.0f});
        right->transform().SetLocalPosition({0.03f, 0.0f, 0.0f});
    }

    void Step(double dt = 0.02) {
        clock.Advance(dt);
        engine.Step();
    }

    // Turns the head (yaw right, pitch down, degrees).
    void Look(float yaw, float pitch = 0.0f) { head.transform().SetLocalEulerAngles({pitch, yaw, 0.0f}); }

    engine::SceneObject& Sky(const std::string& name, int layer, std::vector<engine::MaterialPtr> materials,
                             float radius = 10.0f) {
        // At the head, but not turning with it.
        auto& o = engine.CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(head.transform().position());
        o.transform().SetLocalScale(engine::Vector3(radius));
        o.AddComponent<engine::MeshFilter>(skyMesh);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.sharedMaterials = std::move(materials);
        return o;
    }
    // The left sky at full colour, the right one at half.
    void BothSkies() {
        Sky("LSky", engine::Layers::LSky, SkyMaterials(0.5f));
        Sky("RSky", engine::Layers::RSky, SkyMaterials(0.25f));
    }

    // A canvas on the UI layer, one metre per unit, `distance` ahead of the head, facing away from it.
    engine::SceneObject& Canvas(const std::string& name, float distance = 2.0f, int sortingOrder = 0,
                                engine::Vector2 size = {4.0f, 4.0f}) {
        auto& o = engine.CreateObject(name);
        o.SetLayer(engine::Layers::UI);
        o.transform().SetPosition({0.0f, 1.4f, distance});
        o.AddComponent<engine::RectTransform>().sizeDelta = size;
        o.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    template <typename G>
    G& Graphic(engine::SceneObject& parent, const std::string& name, engine::Vector2 size = {1.0f, 1.0f},
               const engine::Vector3& local = {0, 0, 0}) {
        auto& o = engine.CreateObject(name, &parent);
        o.SetLayer(parent.layer());
        o.transform().SetLocalPosition(local);
        o.AddComponent<engine::RectTransform>().sizeDelta = size;
        return o.AddComponent<G>();
    }

    engine::ManualClock clock;
    engine::Engine engine{clock};
    std::shared_ptr<engine::Mesh> skyMesh = MakeSkyCube(2);
    engine::SceneObject& head = engine.CreateObject("Head");
    engine::Camera* left = nullptr;
    engine::Camera* right = nullptr;
    engine::Camera* ui = nullptr;

private:
    engine::Camera& Eye(const char* name, engine::CameraEye eye, std::uint32_t mask, float depth) {
        auto& o = engine.CreateObject(name, &head);
        auto& c = o.AddComponent<engine::Camera>();
        c.stereoEye = eye;
        c.cullingMask = mask;
        c.depth = depth;
        return c;
    }
};

}  // namespace rendertest
