#pragma once
// A head-driven UI scene for the input tests: the phone-viewer rig, an event
// system with the gaze module (dwell on), the ring and the reticle, and a
// world-space canvas 10 m ahead at eye height on which tests place rectangles
// (metres, x right and y up from the canvas centre). Look(x, y) turns the
// head towards a point of the canvas.
#include <cmath>
#include <string>

#include "DeviceTestSupport.h"
#include "device/CircularSlider.h"
#include "device/PhoneViewerRig.h"
#include "device/VRGazeInputModule.h"
#include "device/VR_TargetReticle.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/EventTrigger.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"

namespace devicetest {

class GazeTest : public DeviceTest {
protected:
    static constexpr float kCanvasDistance = 10.0f;

    device::PhoneViewerRig rig;
    engine::Canvas* canvas = nullptr;
    device::VRGazeInputModule* gim = nullptr;
    device::CircularSlider* ring = nullptr;
    engine::Image* ringImage = nullptr;
    device::VR_TargetReticle* reticle = nullptr;
    engine::Animator* reticleAnimator = nullptr;

    GazeTest() {
        auto& canvasObject = engine.CreateObject("Canvas");
        canvasObject.transform().SetPosition({0.0f, device::PhoneViewerRig::kEyeHeight, kCanvasDistance});
        canvas = &canvasObject.AddComponent<engine::Canvas>();
        canvasObject.AddComponent<engine::GraphicRaycaster>();
        engine::RectTransform::Ensure(canvasObject).sizeDelta = {40.0f, 20.0f};
        rig = device::PhoneViewerRig::Build(engine, {canvas});

        auto& events = engine.CreateObject("EventSystem");
        events.AddComponent<engine::EventSystem>();
        gim = &events.AddComponent<device::VRGazeInputModule>();
        gim->mode = device::VRGazeInputModule::Mode::Gaze;

        auto& cursor = engine.CreateObject("Cursor");
        auto& ringObject = engine.CreateObject("Ring", &cursor);
        ringImage = &ringObject.AddComponent<engine::Image>();
        ringImage->raycastTarget = false;
        ring = &cursor.AddComponent<device::CircularSlider>();
        ring->gim = *gim;
        ring->circularSlider = *ringImage;

        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddTrigger("OnHover").AddTrigger("OnHoverOff");
        controller->AddState("Idle").AddState("Hover");
        controller->AddTransition("Idle", "Hover").When("OnHover");
        controller->AddTransition("Hover", "Idle").When("OnHoverOff");
        auto& reticleObject = engine.CreateObject("Reticle", &cursor);
        reticleAnimator = &reticleObject.AddComponent<engine::Animator>(controller);
        reticle = &reticleObject.AddComponent<device::VR_TargetReticle>();
        reticle->gim = *gim;
    }

    // A rectangle on the canvas (or under `parent`, in the same plane).
    engine::Image& AddImage(const std::string& name, float x, float y, float w, float h,
                            engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = engine.CreateObject(name, parent ? parent : &canvas->gameObject());
        auto& image = o.AddComponent<engine::Image>();
        auto& rt = engine::RectTransform::Ensure(o);
        rt.sizeDelta = {w, h};
        o.transform().SetPosition(canvas->transform().position() + engine::Vector3(x, y, 0.0f));
        return image;
    }
    engine::Button& AddButton(const std::string& name, float x, float y, float w, float h,
                              engine::SceneObject* parent = nullptr) {
        engine::Image& image = AddImage(name, x, y, w, h, parent);
        return image.gameObject().AddComponent<engine::Button>();
    }

    // Turns the head so the centre of view crosses the canvas at (x, y).
    void Look(float x, float y) {
        const float yaw = std::atan2(x, kCanvasDistance) * engine::Mathf::Rad2Deg;
        const float pitch = -std::atan2(y, std::hypot(x, kCanvasDistance)) * engine::Mathf::Rad2Deg;
        xr.SetCenterEye(engine::Quat::Euler(pitch, yaw, 0.0f));
    }
    void LookAway() { xr.SetCenterEye(engine::Quat::Euler(0.0f, 120.0f, 0.0f)); }

    float fill() const { return ringImage->fillAmount(); }
    // Real time since start-up, as the dwell sees it.
    double now() const { return engine.RealtimeSinceStartup(); }
};

}  // namespace devicetest
