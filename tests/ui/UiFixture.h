/*
 * Runs interface components on an engine whose time moves only when a test says so, with a camera
 * rig the test aims by hand. The constructor builds the rig, and each frame advances the clock
 * before it steps the engine, so components see the new time within that step. Some interface
 * state is static and outlives an engine, so it is reset both before and after a test.
 */
#pragma once
// A small scene for the interface's components: a head rig whose centre eye
// the test turns, and a manual clock stepped frame by frame.
#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Transform.h"
#include "standalone/StandaloneViewUtils.h"
#include "ui/VR_Gui_GazeToggledDragMenu.h"
#include "viewer/CameraRig.h"

namespace uitest {

// Both eyes and the centre are one transform, so there is no eye separation. Build has to run
// before an anchor is asked for, because the handles are empty until then.
class HeadRig : public engine::Component, public viewer::CameraRig {
public:
    engine::Handle<engine::SceneObject> head, centre;

    void Build(engine::Engine& e) {
        head = &e.CreateObject("HeadPose", &gameObject());
        head->transform().SetLocalPosition({0, 1.4f, 0});
        centre = &e.CreateObject("CenterEyeAnchor", head.get());
    }
    // Degrees; a positive pitch looks down.
    void Look(float yaw, float pitch = 0.0f) {
        // Sets the rotation outright instead of adding to it: Look(30) followed by Look(0) faces
        // straight ahead again.
        centre->transform().SetLocalRotation(engine::Quat::Euler(pitch, yaw, 0.0f));
    }

    engine::Transform* prefabTransform() override { return &transform(); }
    engine::Transform* headPose() override { return &head->transform(); }
    engine::Quaternion headPoseOrientation() const override { return centre.get()->transform().rotation(); }
    engine::Quaternion headPoseInitialOrientation() const override { return engine::Quat::Identity(); }
    engine::Transform* leftEyeAnchor() override { return &centre->transform(); }
    engine::Transform* rightEyeAnchor() override { return &centre->transform(); }
    engine::Transform* centerEyeAnchor() override { return &centre->transform(); }
    engine::Camera* UI_Camera() override { return nullptr; }
    void Recenter() override {}
    void ScreenFade(float, viewer::ScreenFadeMode, bool) override {}
    viewer::DeviceOrientation deviceOrientation() const override { return viewer::DeviceOrientation::LandscapeLeft; }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        ResetProcessState();
        auto& r = engine.CreateObject("Rig").AddComponent<HeadRig>();
        r.Build(engine);
        rig = &r;
    }
    ~UiTest() override { ResetProcessState(); }
    static void ResetProcessState() {
        ui::VR_Gui_GazeToggledDragMenu::isHidden = false;
        standalone::StandaloneViewUtils::ResetForTests();
    }
    void Frame(double dt = 0.02) {
        clock.Advance(dt);
        engine.Step();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // Declared before the engine, which is constructed from it, so the clock is built first and
    // destroyed last.
    engine::ManualClock clock;
    engine::Engine engine{clock};
    HeadRig* rig = nullptr;
};

// The yaw of an object's forward direction, [0, 360).
inline float Heading(const engine::Transform& t) {
    const float y = engine::YawOf(t.forward());
    // Adds one turn to a negative yaw: -90 becomes 270, while 0 stays 0.
    return y < 0.0f ? y + 360.0f : y;
}

}  // namespace uitest
