#pragma once
// Decides that the user is idle when the head (or the active controller) has
// stayed still for idleMax fixed steps (0.02 s each), and active again when
// it moves. While the gaze rests on something, or no render has loaded, a
// still step neither counts nor resets the count. For the first 2 s after
// its first frame the detector is unarmed: movement only moves the
// reference. Active users must stay within 2 x sensitivity of the reference,
// idle ones must move 100 x sensitivity away from it to count as moving.
#include "device/Neighbours.h"
#include "device/SceneEvents.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace device {

class VR_SDKWrapper;
class VRGazeInputModule;
class VRTouchControls;

class VR_OVROnIdleEventCaller : public engine::Component {
public:
    static constexpr float kArmingDelay = 2.0f;

    engine::Handle<VR_SDKWrapper> VR_CameraRig;
    engine::Vector3 rot{0.0f};
    int idleCounter = 0;
    int idleMax = 1000;
    float sensitivity = 0.1f;
    bool isDebug = false;
    bool stateIsActive = true;
    VrDDOnIdleEvent onIdleEvent;
    VrDDOnActiveEvent onActiveEvent;
    // Found by type when the detector is created; each may be missing.
    engine::Handle<VRGazeInputModule> gim;
    engine::Handle<VRTouchControls> tc;
    engine::Handle<ICatalogue> vreMaster;
    bool hasInitialized = false;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    engine::Routine Arm();
};

// The head-only variant: no arming delay, no gaze, load or interaction test.
class VR_OnIdleEventCaller : public engine::Component {
public:
    engine::Handle<VR_SDKWrapper> VR_CameraRig;
    engine::Vector3 rot{0.0f};
    int idleCounter = 0;
    int idleMax = 1000;
    float sensitivity = 0.1f;
    bool isDebug = false;
    bool stateIsActive = true;
    VrOnIdleEvent onIdleEvent;
    VrOnActiveEvent onActiveEvent;

protected:
    void FixedUpdate() override;
};

}  // namespace device
