/*
 * Two detectors that compare a motion reading with the reference `rot` on each fixed step and
 * count the still steps. Reaching idleMax raises the idle event and clears stateIsActive; a
 * movement resets the count and, if the state was idle, raises the active event. The first
 * detector also weighs controller input, gaze hits, loading and an arming delay set by a
 * coroutine, while the second uses the head alone. In both, the reference moves only on a
 * movement.
 */
#include "device/VR_OVROnIdleEventCaller.h"

#include "device/VRGazeInputModule.h"
#include "device/VRTouchControls.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DeviceServices.h"
#include "platform/HeadsetRuntime.h"

namespace device {

using engine::Debug;

void VR_OVROnIdleEventCaller::Awake() {
    engine::Engine& e = engine();
    gim = e.FindObjectOfType<VRGazeInputModule>();
    tc = e.FindObjectOfType<VRTouchControls>();
    vreMaster = e.FindObjectOfType<ICatalogue>();
}

void VR_OVROnIdleEventCaller::Start() { StartCoroutine(Arm()); }

engine::Routine VR_OVROnIdleEventCaller::Arm() {
    co_await engine::WaitForSeconds(kArmingDelay);
    hasInitialized = true;
}

void VR_OVROnIdleEventCaller::FixedUpdate() {
    engine::Vector3 v;
    const platform::HeadsetRuntime* runtime = platform::DeviceServices::Current().headset;
    const platform::HeadsetController active =
        runtime ? runtime->activeController() : platform::HeadsetController::None;
    // An active controller takes precedence over the head. With neither a controller nor a rig
    // there is no reading, and the step leaves all state as it was.
    if (active != platform::HeadsetController::None) {
        v = runtime->LocalControllerAcceleration(active);
    } else if (const VR_SDKWrapper* rig = VR_CameraRig.get()) {
        v = engine::Quat::EulerAngles(rig->headPoseOrientation());
    } else {
        return;
    }
    // The distance is to the last movement, not to the previous step, so slow drift adds up: with
    // an active threshold of 0.2, drifting 0.06 a step counts as movement on the fourth step, at
    // 0.24.
    const float d = glm::length(rot - v);
    const float threshold = (stateIsActive ? 2.0f : 100.0f) * sensitivity;
    const float quietAfter = stateIsActive ? 3.0f : 1.0f;
    bool quiet = false;
    if (d < threshold) {
        const VRTouchControls* controls = tc.get();
        if (!controls) return;  // nothing tells how long the user has been around
        // A small distance alone isn't enough: until the elapsed time passes quietAfter, the step
        // is handled as movement and resets the count.
        quiet = controls->timeElapsedSinceInteraction > quietAfter;
    }
    if (quiet) {
        const VRGazeInputModule* module = gim.get();
        const ICatalogue* catalogue = vreMaster.get();
        if ((module && !module->raycastResults().empty()) || (catalogue && !catalogue->HasLoaded())) return;
        ++idleCounter;
    } else {
        if (!stateIsActive) Debug::Log("VR_OVROnIdleEventCaller: movement while idle");
        // The reference moves even before arming, so that the first armed step is measured against
        // a recent pose and not the initial zero.
        rot = v;
        if (!hasInitialized) return;
        idleCounter = 0;
        if (!stateIsActive) {
            Debug::Log("VR_OVROnIdleEventCaller: ACTIVE");
            onActiveEvent.Invoke();
        }
        stateIsActive = true;
    }
    // With 1000 steps of 0.02 s this takes 20 s of counted stillness. The count restarts from 0,
    // so a user who stays still gets the idle event again after every further idleMax counted
    // steps.
    if (idleCounter >= idleMax) {
        Debug::Log("VR_OVROnIdleEventCaller: IDLE");
        onIdleEvent.Invoke();
        idleCounter = 0;
        stateIsActive = false;
    }
}

void VR_OnIdleEventCaller::FixedUpdate() {
    if (isDebug) Debug::Log(std::to_string(idleCounter));
    const VR_SDKWrapper* rig = VR_CameraRig.get();
    if (!rig) return;
    const engine::Vector3 v = engine::Quat::EulerAngles(rig->headPoseOrientation());
    const float d = glm::length(rot - v);
    // One threshold serves both states here, and a distance equal to it already counts as
    // movement.
    if (d < sensitivity) {
        ++idleCounter;
    } else {
        rot = v;
        idleCounter = 0;
        if (!stateIsActive) onActiveEvent.Invoke();
        stateIsActive = true;
    }
    if (idleCounter >= idleMax) {
        onIdleEvent.Invoke();
        idleCounter = 0;
        stateIsActive = false;
    }
}

}  // namespace device
