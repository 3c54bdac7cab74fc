#pragma once
// The phone-viewer rig in a "MainLobby" scene on a manual clock, with the two
// eye skies (six-face cubes on "LSky" and "RSky") whose materials a test
// gives, drawn by a scene renderer with the app's eye fades. Process-wide
// pieces of the device layer are put back before and after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/EyeFadeOverlay.h"
#include "device/DeviceConfiguration.h"
#include "device/DisplayMetricsAndroid.h"
#include "device/NeighbourHooks.h"
#include "device/PhoneViewerRig.h"
#include "device/VR_SDKWrapper.h"
#include "device/VR_ScreenFade.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/StereoKit.h"
#include "render/SceneRenderer.h"
#include "viewer/SkyMeshGeometry.h"

namespace apptest {

inline void ResetDeviceLayer() {
    platform::StereoKit::ResetForTests();
    device::DisplayMetricsAndroid::ResetForTests();
    device::DeviceConfiguration::ResetForTests();
    device::NeighbourHooks::ResetForTests();
}

class RigWorld {
public:
    using Materials = std::vector<engine::MaterialPtr>;

    RigWorld() {
        ResetDeviceLayer();
        display.dpi = 400.0f;
        platform::DeviceServices services;
        services.display = &display;
        scoped_ = std::make_unique<platform::ScopedDeviceServices>(services);
    }
    ~RigWorld() {
        scene_.reset();
        engine.reset();
        scoped_.reset();
        ResetDeviceLayer();
    }

    // Builds the lobby with the rig and, when given, the two skies; then runs its first frame.
    void Load(render::Renderer& renderer, Materials left = {}, Materials right = {}) {
        engine->AddScene("MainLobby", [this, left, right](engine::Engine& e) {
            rig = device::PhoneViewerRig::Build(e);
            if (!left.empty()) Sky(e, "LSky", engine::Layers::LSky, left);
            if (!right.empty()) Sky(e, "RSky", engine::Layers::RSky, right);
        });
        scene_ = std::make_unique<render::SceneRenderer>(*engine, renderer, nullptr);
        scene_->AddOverlaySource(app::AddEyeFadeOverlay);
        engine->LoadScene(0);
        Step();
    }
    void Step(double dt = 0.02) {
        clock.Advance(dt);
        engine->Step();
    }
    void StepFor(double seconds, double dt = 0.02) {
        for (double t = 0; t < seconds; t += dt) Step(dt);
    }

    engine::ManualClock clock;
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(clock);
    platform::Display display;
    device::PhoneViewerRig rig;

private:
    static void Sky(engine::Engine& e, const char* name, int layer, const Materials& materials) {
        auto& o = e.CreateObject(std::string(name) + "Mesh");
        o.SetLayer(layer);
        o.transform().SetPosition({0.0f, device::PhoneViewerRig::kEyeHeight, 0.0f});
        o.transform().SetLocalScale(engine::Vector3(900.0f));
        o.AddComponent<engine::MeshFilter>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, 8));
        o.AddComponent<engine::MeshRenderer>().sharedMaterials = materials;
    }

    std::unique_ptr<platform::ScopedDeviceServices> scoped_;
    std::unique_ptr<render::SceneRenderer> scene_;
};

}  // namespace apptest
