/*
 * Turns the head's gaze into hover and clicks. Process must keep its order: the ray is cast, the
 * hover is moved from its hits, and SelectionStep then looks for a click handler at the hovered
 * object. The state kept between updates is the current handler and its click time, which together
 * make a dwell click happen once per visit.
 */
#include "device/VRGazeInputModule.h"

#include "device/DeviceConfiguration.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "platform/DeviceServices.h"
#include "platform/HeadsetRuntime.h"

namespace device {

void VRGazeInputModule::Start() {
    if (eventCamera) return;
    // The rig fills UI_Camera in its Awake, so this lookup belongs in Start and not earlier.
    if (VR_SDKWrapper* rig = engine().FindObjectOfType<VR_SDKWrapper>()) eventCamera = rig->UI_Camera;
}

void VRGazeInputModule::Process() {
    CastPointer();
    ProcessMove();
    SelectionStep();
}

bool VRGazeInputModule::ControllerClicked() const {
    const platform::HeadsetRuntime* runtime = platform::DeviceServices::Current().headset;
    if (!runtime) return false;
    const platform::HeadsetController active = runtime->activeController();
    return runtime->GetDown(platform::HeadsetButton::PrimaryTouchpad, active) ||
           runtime->GetDown(platform::HeadsetButton::PrimaryIndexTrigger, active);
}

void VRGazeInputModule::SelectionStep() {
    engine::SceneObject* entered = pointer_.pointerEnter.get();
    engine::SceneObject* handler = engine::EventSystem::FindClickHandler(entered);
    if (!handler) {
        currentLookAtHandler.reset();
        currentLookAtHandlerClickTime = 0.0f;
        return;
    }
    const float now = static_cast<float>(engine().RealtimeSinceStartup());
    if (currentLookAtHandler.get() != handler) {
        currentLookAtHandler = engine::Handle<engine::SceneObject>(handler);
        // With the default times, a handler first seen at 10 s is due at 12.75 s. The test below
        // is strict, so the click comes on the first update after that.
        currentLookAtHandlerClickTime = now + GazeTimeInSeconds + GazeExecuteDelayInSeconds + GazeInitDelayInSeconds;
    }
    const VRControlType control = DeviceConfiguration::Current().controlType();
    const bool dwell =
        control == VRControlType::GAZE && mode == Mode::Gaze && now > currentLookAtHandlerClickTime;
    // A press ignores the click time, so the same handler can be clicked again and again by
    // button, unlike by dwell.
    const bool pressed = control == VRControlType::CONTROLLER && ControllerClicked();
    if (!dwell && !pressed) return;
    if (engine::EventSystem* es = eventSystem()) {
        pointer_.Reset();
        es->SendPointerClick(pointer_, *handler);
    }
    // No clock reading exceeds this value, so the dwell can't fire again until a new handler, or a
    // gap without one, sets the time anew.
    currentLookAtHandlerClickTime = kFired;
}

}  // namespace device
